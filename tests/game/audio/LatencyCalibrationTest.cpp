// Latency calibration end to end on the null device at 1000 frames a second: the output
// reaches a listening bot later than the device says (an artificial output delay the game
// cannot see); the bot taps through the input layer when it hears a click; the calibrated
// offset then makes the run clock judge those taps on the beat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestAudio.h"
#include "audio/LatencyCalibration.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"

using namespace engine;

namespace {

class Calibration : public ::testing::Test {
protected:
    void Start(double hiddenDelay) {
        Scene::Get().Clear();
        AudioSystem::Stop();
        Options o;
        o.headless = true;
        o.fps = 1000;
        o.dataDir = data.str();
        FrameLoop::Reset();
        FrameLoop::Configure(o);
        Device::Init(o, "/nonexistent/bin/zimvora");
        Input::Reset();
        Input::Start();
        AudioSystem::Settings s;
        s.nullDevice = true;
        s.extraOutputDelay = hiddenDelay;
        AudioSystem::Start(s);
        FrameLoop::Step();
        LatencyCalibration::ForgetCache();
        music = GameObject::Create("Music")->AddComponent<AudioSource>();
    }
    void TearDown() override {
        Scene::Get().Clear();
        AudioSystem::Stop();
        FrameLoop::Reset();
        Input::Reset();
        LatencyCalibration::ForgetCache();
    }

    // One frame; the bot listens to what came out of the speaker in it and presses when a
    // click starts. Returns whether it pressed.
    bool FrameWithEar() {
        FrameLoop::Step();
        float heard[48];
        AudioSystem::Get().GetOutputData(heard, 48, -1);
        float peak = 0;
        for (float v : heard) peak = std::max(peak, std::abs(v));
        const bool onset = peak > 0.2f && quiet;
        quiet = peak < 0.05f;
        if (onset) {
            Input::InjectPointerDown(360, 800);
            Input::InjectPointerUp(360, 800);
        }
        return onset;
    }

    // A whole calibration with the listening bot; its result.
    std::optional<double> Calibrate() {
        auto* session = music->gameObject()->AddComponent<CalibrationSession>();
        std::optional<double> result;
        bool done = false;
        session->Begin(music, [&](std::optional<double> r) {
            result = r;
            done = true;
        });
        for (int i = 0; i < 15000 && !done; ++i) FrameWithEar();
        EXPECT_TRUE(done);
        return result;
    }

    testaudio::TempDir data;
    AudioSource* music = nullptr;
    bool quiet = true;
};

TEST_F(Calibration, TheMedianTapOffsetMeasuresAHiddenOutputDelay) {
    // The bot's own reaction (a frame and the click's place in it) is the same at every
    // delay, so the differences are the delays themselves.
    Start(0.0);
    const auto base = Calibrate();
    ASSERT_TRUE(base);
    EXPECT_GE(*base, 0.0);
    EXPECT_LT(*base, 0.003);
    for (double delay : {0.045, 0.120, 0.250}) {
        Start(delay);
        const auto r = Calibrate();
        ASSERT_TRUE(r) << delay;
        EXPECT_NEAR(*r - *base, delay, 0.0011) << delay;
        EXPECT_NEAR(LatencyCalibration::SavedOffset(), std::round(*r * 1000) / 1000, 1e-9) << "saved, to the ms";
    }
}

TEST_F(Calibration, TheCalibratedRunClockJudgesTapsAsHeardOnTheBeat) {
    Start(0.090);
    ASSERT_TRUE(Calibrate());
    // A fresh start reads the offset back from the store.
    LatencyCalibration::ForgetCache();
    ASSERT_NEAR(LatencyCalibration::SavedOffset(), 0.091, 0.0015);

    // Play the metronome again and judge each tap by the run clock, as a landing is.
    music->Stop();
    music->clip = LatencyCalibration::MetronomeClip();
    music->time = 0;
    music->Play();
    std::vector<double> raw, judged;
    bool pressed = false;
    for (int i = 0; i < 12500; ++i) {
        if (pressed) {  // the press reaches the game on the next frame, as a real one would
            const double t = music->GetTime();
            raw.push_back(LatencyCalibration::OffsetFromClick(t));
            judged.push_back(LatencyCalibration::OffsetFromClick(LatencyCalibration::RunClock(t)));
        }
        pressed = FrameWithEar();
    }
    ASSERT_GE(judged.size(), 14u);
    for (std::size_t i = 0; i < judged.size(); ++i) {
        EXPECT_GT(raw[i], 0.085) << "uncorrected, the tap is late by the hidden delay";
        EXPECT_NEAR(judged[i], 0.0, 0.0025) << "tap " << i;
    }
}

TEST(LatencyCalibrationTaps, LeadInStrayAndTooFewTapsAreLeftOut) {
    LatencyCalibration c;
    c.Begin();
    EXPECT_FALSE(c.Tap(LatencyCalibration::ClickTime(1) + 0.03)) << "lead-in";
    EXPECT_FALSE(c.Tap(LatencyCalibration::ClickTime(6) + 0.37)) << "between two clicks";
    EXPECT_FALSE(c.Tap(LatencyCalibration::ClickTime(LatencyCalibration::kClicks) + 0.01)) << "after the last click";
    const double offsets[] = {0.031, 0.029, 0.035, -0.100, 0.030, 0.033};  // one wild tap
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(c.Tap(LatencyCalibration::ClickTime(5 + i) + offsets[i]));
    EXPECT_FALSE(c.Result()) << "five taps are too few";
    EXPECT_TRUE(c.Tap(LatencyCalibration::ClickTime(10) + offsets[5]));
    ASSERT_TRUE(c.Result());
    EXPECT_NEAR(*c.Result(), 0.0305, 1e-9) << "the median shrugs off the wild tap";
    // Early tappers get a negative offset.
    LatencyCalibration early;
    for (int i = 0; i < 8; ++i) early.Tap(LatencyCalibration::ClickTime(4 + i) - 0.012);
    EXPECT_NEAR(*early.Result(), -0.012, 1e-9);
}

TEST(LatencyCalibrationStore, NudgeStepsFiveMillisecondsWithinTheLimitAndPersists) {
    testaudio::TempDir data;
    Options o;
    o.dataDir = data.str();
    Device::Init(o, "/nonexistent/bin/zimvora");
    LatencyCalibration::ForgetCache();
    EXPECT_EQ(LatencyCalibration::SavedOffset(), 0.0) << "nothing saved: no offset";
    EXPECT_NEAR(LatencyCalibration::SaveOffset(0.0424), 0.042, 1e-12);
    EXPECT_NEAR(LatencyCalibration::Nudge(+1), 0.047, 1e-12);
    EXPECT_NEAR(LatencyCalibration::Nudge(-3), 0.032, 1e-12);
    EXPECT_NEAR(LatencyCalibration::SaveOffset(2.0), LatencyCalibration::kLimit, 1e-12);
    EXPECT_NEAR(LatencyCalibration::Nudge(+1), LatencyCalibration::kLimit, 1e-12);
    LatencyCalibration::ForgetCache();
    EXPECT_NEAR(LatencyCalibration::SavedOffset(), LatencyCalibration::kLimit, 1e-12) << "read back from the store";
    EXPECT_NEAR(LatencyCalibration::RunClock(10.0), 10.0 - LatencyCalibration::kLimit, 1e-12);
    // A value written by hand beyond the limit is held to it.
    KeyValueStore::Shared().SetInt(LatencyCalibration::kStoreKey, -5000);
    LatencyCalibration::ForgetCache();
    EXPECT_NEAR(LatencyCalibration::SavedOffset(), -LatencyCalibration::kLimit, 1e-12);
    LatencyCalibration::ForgetCache();
}

}  // namespace
