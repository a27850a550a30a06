// The mixer on a real sound server: a private PulseAudio server with a null sink, started
// by the test. The null sink plays at the pace of its own timer, so the clock is checked
// against what the server says it has played, with bounds that hold on a loaded machine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "PulseServer.h"
#include "TestAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

using Steady = std::chrono::steady_clock;
double Now() { return std::chrono::duration<double>(Steady::now().time_since_epoch()).count(); }

class RealTimeOutput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.running()) GTEST_SKIP() << server.error();
        savedDriver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
        server.UseInThisProcess();
        Options o;
        o.headless = false;
        FrameLoop::Reset();
        FrameLoop::Configure(o);
        AudioSystem::Settings s;
        s.device = AudioSystem::Device::Pulse;
        sys = &AudioSystem::Start(s);
        ASSERT_EQ(sys->driverName(), "pulseaudio");
        source = GameObject::Create("Music")->AddComponent<AudioSource>();
        source->clip = std::make_shared<AudioClip>("tone", 48000, testaudio::Sine(440, 30, 48000, 2, 0.3f));
    }
    void TearDown() override {
        Scene::Get().Clear();
        AudioSystem::Stop();
        FrameLoop::Reset();
        unsetenv("PULSE_SERVER");
        if (!savedDriver.empty()) setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    }
    // Frames at about 200 per second for `seconds`, calling `each` after every one.
    template <class F>
    void RunFor(double seconds, F each) {
        const double end = Now() + seconds;
        while (Now() < end) {
            FrameLoop::Step();
            each();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    testaudio::PulseServer server;
    std::string savedDriver;
    AudioSystem* sys = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(RealTimeOutput, ClockHoldsUntilTheSinkPlaysThenFollowsItWithoutPassingTheAudioHandedOver) {
    // A sink that is slow to start: nothing is heard, so the music's time stays at its start.
    ASSERT_TRUE(server.SuspendSink(true));
    source->time = 2.0;
    source->Play();
    bool heardEarly = false;
    double maxWhileHeld = 0;
    RunFor(0.6, [&] {
        heardEarly = heardEarly || sys->Heard(*source);
        maxWhileHeld = std::max(maxWhileHeld, source->GetTime());
    });
    EXPECT_FALSE(heardEarly);
    EXPECT_DOUBLE_EQ(maxWhileHeld, 2.0);

    ASSERT_TRUE(server.SuspendSink(false));
    RunFor(3.0, [&] {});  // bounded wait; the checks below need it heard
    ASSERT_TRUE(sys->Heard(*source));
    const double t0 = source->GetTime(), w0 = Now();
    double last = t0;
    bool backwards = false, pastHandedOut = false;
    RunFor(1.5, [&] {
        const double t = source->GetTime();
        backwards = backwards || t < last;
        last = t;
        pastHandedOut = pastHandedOut || sys->clockFrames() > static_cast<double>(sys->framesHandedOut());
    });
    EXPECT_FALSE(backwards);
    EXPECT_FALSE(pastHandedOut);
    // The sink's timer and the steady clock agree to well under a percent; a loaded machine
    // only delays frames, which the interpolated clock absorbs.
    const double rate = (last - t0) / (Now() - w0);
    EXPECT_NEAR(rate, 1.0, 0.05);
    // What was handed over but not heard yet is the output latency, as the server measured it.
    const double queued = (static_cast<double>(sys->framesHandedOut()) - sys->clockFrames()) / sys->sampleRate();
    EXPECT_GT(sys->outputLatency(), 0.005);
    EXPECT_LT(sys->outputLatency(), 0.5);
    EXPECT_GT(queued, 0.0);
    EXPECT_LT(queued, 0.5);
}

TEST_F(RealTimeOutput, AnAudioThreadThatRunsLateIsCountedAsAnUnderrunAndTheClockStaysMonotonic) {
    source->Play();
    RunFor(3.0, [&] {
        if (sys->Heard(*source)) return;
    });
    ASSERT_TRUE(sys->Heard(*source));
    RunFor(0.5, [] {});
    EXPECT_EQ(sys->underruns(), 0);
    // Far longer than the ~40 ms queued: the sink runs dry.
    sys->DebugStallMix(0.25);
    double last = source->GetTime();
    bool backwards = false, pastHandedOut = false;
    RunFor(1.5, [&] {
        const double t = source->GetTime();
        backwards = backwards || t < last;
        last = t;
        pastHandedOut = pastHandedOut || sys->clockFrames() > static_cast<double>(sys->framesHandedOut());
    });
    EXPECT_GE(sys->underruns(), 1);
    EXPECT_FALSE(backwards);
    EXPECT_FALSE(pastHandedOut);
    // The clock goes on after the gap.
    const double t0 = source->GetTime(), w0 = Now();
    RunFor(1.0, [] {});
    EXPECT_NEAR((source->GetTime() - t0) / (Now() - w0), 1.0, 0.05);
}

}  // namespace
