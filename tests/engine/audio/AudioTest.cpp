// The mixer on the null device: headless frames at 60 fps drive the clock, so every
// expectation here is exact and repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "TestAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class NullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        Options o;
        o.headless = true;
        o.fps = 60;
        FrameLoop::Reset();
        FrameLoop::Configure(o);
        AudioSystem::Settings s;
        s.nullDevice = true;
        AudioSystem::Start(s);
        FrameLoop::Step();  // the first frame has no time step
        source = GameObject::Create("Music")->AddComponent<AudioSource>();
    }
    void TearDown() override {
        Scene::Get().Clear();
        AudioSystem::Stop();
        FrameLoop::Reset();
    }
    // Simulated seconds of n headless frames, as the frame loop sums them (float steps).
    static double Secs(int n) { return n * static_cast<double>(FrameLoop::fixedDelta()); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::Step();
    }
    // A clip straight from samples (the decoder has its own tests).
    static std::shared_ptr<AudioClip> Clip(std::vector<float> stereo, int rate = 48000) {
        return std::make_shared<AudioClip>("test", rate, std::move(stereo));
    }
    AudioSource* source = nullptr;
};

TEST(AudioClip, Mp3DecodesGaplessToTheEncodedLength) {
    const struct {
        int rate, channels;
        double seconds;
    } cases[] = {{44100, 2, 1.0}, {48000, 1, 0.73}, {32000, 2, 2.5}};
    for (const auto& c : cases) {
        const auto pcm = testaudio::Sine(440, c.seconds, c.rate, c.channels);
        const auto mp3 = testaudio::EncodeMp3(pcm, c.channels, c.rate);
        std::string error;
        auto clip = AudioClip::Decode(mp3, "s", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->samples(), static_cast<std::int64_t>(pcm.size()) / c.channels) << c.rate << " Hz";
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_EQ(clip->channels(), 2);
        // The waveform survives: the decoded sine keeps its level (RMS of 0.5 amplitude = 0.354).
        double sum = 0;
        for (std::int64_t i = 0; i < clip->samples(); ++i) sum += double(clip->Sample(i, 0)) * clip->Sample(i, 0);
        EXPECT_NEAR(std::sqrt(sum / clip->samples()), 0.3536, 0.02);
    }
}

TEST(AudioClip, WavDecodesToStereoFloat) {
    const auto pcm = testaudio::Sine(1000, 0.25, 22050, 1, 0.25f);
    auto clip = AudioClip::Decode(testaudio::EncodeWav16(pcm, 1, 22050), "beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), static_cast<std::int64_t>(pcm.size()));
    EXPECT_EQ(clip->frequency(), 22050);
    for (std::size_t i : {10u, 100u, 5000u}) {
        EXPECT_NEAR(clip->Sample(static_cast<std::int64_t>(i), 0), pcm[i], 1e-4);
        EXPECT_EQ(clip->Sample(static_cast<std::int64_t>(i), 0), clip->Sample(static_cast<std::int64_t>(i), 1));
    }
}

namespace {
// A WAV file with a format chunk, optional chunks before the data, and the given data bytes.
std::vector<unsigned char> Wav(int format, int channels, int bits, const std::vector<unsigned char>& data,
                               bool extraChunk = false, std::size_t keepDataBytes = SIZE_MAX) {
    std::vector<unsigned char> out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&](int v) {
        out.push_back(static_cast<unsigned char>(v));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    u32(0);  // readers must not rely on the RIFF size
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(format);
    u16(channels);
    u32(8000);
    u32(static_cast<std::uint32_t>(8000 * channels * bits / 8));
    u16(channels * bits / 8);
    u16(bits);
    if (extraChunk) {
        tag("LIST");
        u32(3);  // odd size: padded to an even one
        out.insert(out.end(), {'a', 'b', 'c', 0});
    }
    tag("data");
    u32(static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(),
               data.begin() + static_cast<std::ptrdiff_t>(std::min(keepDataBytes, data.size())));
    return out;
}

std::vector<unsigned char> FloatBytes(std::initializer_list<float> v) {
    std::vector<unsigned char> out(v.size() * 4);
    std::memcpy(out.data(), std::data(v), out.size());
    return out;
}
}  // namespace

// Every sample layout the decoder takes, to the same values: first frame (left, right), and
// the number of whole frames (a cut-off data chunk keeps the frames that are there).
TEST(AudioClip, WavSampleLayoutsDecodeToTheSameValues) {
    const struct {
        const char* what;
        std::vector<unsigned char> file;
        float left, right;
        std::int64_t frames;
    } cases[] = {
        {"8-bit unsigned mono", Wav(1, 1, 8, {192, 64}), 0.5f, 0.5f, 2},
        {"16-bit stereo after a LIST chunk", Wav(1, 2, 16, {0x00, 0x40, 0x00, 0xC0}, true), 0.5f, -0.5f, 1},
        {"24-bit mono", Wav(1, 1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), 0.5f, 0.5f, 2},
        {"32-bit float stereo", Wav(3, 2, 32, FloatBytes({0.25f, -0.75f, 0.0f, 0.0f})), 0.25f, -0.75f, 2},
        {"16-bit stereo cut inside the second frame", Wav(1, 2, 16, {0x00, 0x20, 0x00, 0xE0, 0x00, 0x10}, false, 6),
         0.25f, -0.25f, 1},
    };
    for (const auto& c : cases) {
        std::string error;
        auto clip = AudioClip::Decode(c.file, "w", &error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->frequency(), 8000) << c.what;
        EXPECT_EQ(clip->samples(), c.frames) << c.what;
        EXPECT_FLOAT_EQ(clip->Sample(0, 0), c.left) << c.what;
        EXPECT_FLOAT_EQ(clip->Sample(0, 1), c.right) << c.what;
    }
    std::string error;
    EXPECT_FALSE(AudioClip::Decode(Wav(2, 1, 4, {0, 0}), "adpcm", &error));  // compressed formats are refused
    EXPECT_NE(error.find("unsupported WAV format"), std::string::npos) << error;
}

TEST(AudioClip, NonAudioIsRefusedWithAReason) {
    std::vector<unsigned char> random(20000);
    unsigned x = 12345;
    for (auto& b : random) b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
    const std::string html = "<html><body>404 page not found</body></html>";
    auto wav = testaudio::EncodeWav16(testaudio::Sine(440, 0.1, 8000, 1), 1, 8000);
    wav.resize(30);  // header cut short
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"html", std::vector<unsigned char>(html.begin(), html.end())},
        {"random", random},
        {"cut wav", wav},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AudioClip::Decode(c.bytes, "x", &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(AudioClip, WorkerThreadLoadDeliversTheClip) {
    testaudio::TempDir dir;
    testaudio::WriteFile(dir.path() / "a.mp3", testaudio::SineMp3(0.5));
    auto load = AudioClipLoad::FromFile((dir.path() / "a.mp3").string());
    load->Wait();
    ASSERT_TRUE(load->isDone());
    ASSERT_TRUE(load->clip()) << load->error();
    EXPECT_EQ(load->clip()->samples(), 22050);
    EXPECT_EQ(load->clip()->name(), "a");

    auto missing = AudioClipLoad::FromFile((dir.path() / "none.mp3").string());
    missing->Wait();
    EXPECT_FALSE(missing->clip());
    EXPECT_NE(missing->error().find("cannot open"), std::string::npos);
}

TEST_F(NullDevice, ClockIsSimulatedTimeTimesPitch) {
    for (float pitch : {1.0f, 1.2f, 0.5f, 3.0f}) {
        source->Stop();
        source->clip = Clip(std::vector<float>(48000 * 2 * 20, 0.0f));
        source->pitch = pitch;
        source->Play();
        EXPECT_EQ(static_cast<float>(source->time), 0.0f);
        Frames(90);
        EXPECT_NEAR(source->GetTime(), Secs(90) * pitch, 1e-9) << "pitch " << pitch;
        EXPECT_TRUE(source->isPlaying);
    }
}

TEST_F(NullDevice, PitchPlaysTheClipFasterAndTheMixFollowsTheClock) {
    // A 2 s ramp at 44.1 kHz: the clock, the end of the clip and the mixed samples must all
    // say 1.2x.
    const long frames = 88200;
    source->clip = Clip(testaudio::Ramp(frames, 2), 44100);
    source->pitch = 1.2f;
    source->Play();
    Frames(60);  // 1 s
    EXPECT_NEAR(source->GetTime(), 1.2, 1e-6);
    float last = 0;
    AudioSystem::Get().GetOutputData(&last, 1, 0);
    EXPECT_NEAR(last, 1.2 / 2.0, 0.002);  // the ramp's value at clip time 1.2 s
    // 2 s / 1.2 = 1.667 s: still playing at frame 99 (1.65 s), ended by frame 101.
    Frames(39);
    EXPECT_TRUE(source->isPlaying);
    Frames(2);
    EXPECT_FALSE(source->isPlaying);
    EXPECT_EQ(source->GetTime(), 0.0);
}

TEST_F(NullDevice, PauseKeepsThePosition) {
    source->clip = Clip(std::vector<float>(48000 * 2 * 10, 0.25f));
    source->Play();
    Frames(60);
    source->Pause();
    const double at = source->GetTime();
    EXPECT_NEAR(at, 1.0, 1e-6);
    Frames(120);
    EXPECT_EQ(source->GetTime(), at);
    EXPECT_FALSE(source->isPlaying);
    EXPECT_TRUE(source->IsPaused());
    float out[64];
    AudioSystem::Get().GetOutputData(out, 64, 0);
    for (float v : out) EXPECT_EQ(v, 0.0f);  // silent while paused
    source->Play();                          // continues from the pause
    Frames(30);
    EXPECT_NEAR(source->GetTime(), 1.5, 1e-6);
    source->Pause();
    source->UnPause();
    Frames(30);
    EXPECT_NEAR(source->GetTime(), 2.0, 1e-6);
    source->Stop();
    EXPECT_EQ(source->GetTime(), 0.0);
    source->Play();
    Frames(6);
    EXPECT_NEAR(source->GetTime(), 0.1, 1e-6);  // after Stop, Play starts over
}

TEST_F(NullDevice, SeekAndPitchChangeKeepTheClockContinuous) {
    source->clip = Clip(std::vector<float>(48000 * 2 * 30, 0.1f));
    source->time = 5.0f;  // before playing
    EXPECT_NEAR(source->GetTime(), 5.0, 1e-6);
    source->Play();
    Frames(60);
    EXPECT_NEAR(source->GetTime(), 6.0, 1e-6);
    source->time = 10.0f;  // while playing
    EXPECT_NEAR(source->GetTime(), 10.0, 1e-6);
    Frames(30);
    EXPECT_NEAR(source->GetTime(), 10.5, 1e-6);
    // A pitch change applies from the end of this frame on, without a jump.
    source->pitch = 2.0f;
    Frames(1);
    const double before = source->GetTime();
    EXPECT_NEAR(before, 10.5 + 1.0 / 60, 1e-6);
    double prev = before;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        const double t = source->GetTime();
        EXPECT_NEAR(t - prev, 2.0 / 60, 1e-6);
        prev = t;
    }
}

TEST_F(NullDevice, LoopWrapsAndNonLoopEnds) {
    source->clip = Clip(std::vector<float>(48000 * 2, 0.1f));  // 1 s
    source->loop = true;
    source->Play();
    Frames(90);
    EXPECT_NEAR(source->GetTime(), 0.5, 1e-6);
    EXPECT_TRUE(source->isPlaying);
    source->loop = false;
    Frames(1);  // the change reaches the mix at the end of that frame
    Frames(36);
    EXPECT_FALSE(source->isPlaying);
    EXPECT_EQ(source->GetTime(), 0.0);
}

TEST_F(NullDevice, OneShotsSoundOverTheSourceWithoutTouchingIt) {
    auto music = Clip(std::vector<float>(48000 * 2 * 10, 0.0f));
    auto beep = Clip(std::vector<float>(4800 * 2, 0.5f));  // 0.1 s of 0.5
    auto* shot = GameObject::Create("Shot")->AddComponent<AudioSource>();
    EXPECT_FALSE(shot->isPlaying);
    shot->volume = 0.5f;
    shot->PlayOneShot(beep, 0.8f);
    EXPECT_TRUE(shot->isPlaying);  // at once, before the mix
    EXPECT_TRUE(shot->clip == nullptr);
    Frames(3);
    float out[16];
    AudioSystem::Get().GetOutputData(out, 16, 1);
    for (float v : out) EXPECT_NEAR(v, 0.5f * 0.5f * 0.8f, 1e-6);
    Frames(4);
    EXPECT_FALSE(shot->isPlaying);

    source->clip = music;
    source->Play();
    Frames(6);
    source->PlayOneShot(beep, 1.0f);
    Frames(30);
    EXPECT_NEAR(source->GetTime(), 0.6, 1e-6);  // the clock is the clip's, one-shot or not
    source->PlayOneShot(beep);
    source->Stop();  // silences one-shots too
    EXPECT_FALSE(source->isPlaying);
}

TEST_F(NullDevice, SpectrumPeaksAtTheTone) {
    source->clip = Clip(testaudio::Sine(3000, 2.0, 48000, 2, 1.0f));
    source->Play();
    Frames(20);
    std::vector<float> bins(512);
    AudioSystem::Get().GetSpectrumData(bins.data(), 512, 0, FFTWindow::BlackmanHarris);
    const auto peak = std::max_element(bins.begin(), bins.end()) - bins.begin();
    EXPECT_EQ(peak, 64);  // 3000 Hz / (24000 Hz / 512 bins)
    EXPECT_NEAR(bins[64], 0.5f, 0.05f);
    EXPECT_LT(bins[200], 0.001f);
}

TEST_F(NullDevice, TwoRunsGiveTheSameOutput) {
    // Determinism: the same frames give the same samples, whatever the wall clock did.
    auto run = [this] {
        source->Stop();
        source->clip = Clip(testaudio::Sine(440, 3, 44100, 2), 44100);
        source->pitch = 1.37f;
        source->Play();
        Frames(45);
        std::vector<float> out(4096);
        AudioSystem::Get().GetOutputData(out.data(), 4096, 0);
        return out;
    };
    const auto a = run();
    const auto b = run();
    EXPECT_EQ(a, b);
}

// A reset loop (the next test world) rewinds the simulated clock and drops its subsystems:
// the mixer of the world before must not be found there still, out of the loop and ahead of
// the new clock, with every new voice frozen at its start.
TEST_F(NullDevice, TheMixerOfAWorldBeforeALoopResetDoesNotFreezeTheNextWorldsClock) {
    source->clip = Clip(std::vector<float>(48000 * 2 * 20, 0.0f));
    source->Play();
    Frames(600);
    ASSERT_NEAR(source->GetTime(), Secs(600), 1e-9);
    Scene::Get().Clear();
    FrameLoop::Reset();
    Options o;
    o.headless = true;
    o.fps = 60;
    FrameLoop::Configure(o);
    FrameLoop::Step();
    // The next world starts the mixer on first use, as the game does.
    auto* next = GameObject::Create("Music")->AddComponent<AudioSource>();
    next->clip = Clip(std::vector<float>(48000 * 2 * 20, 0.0f));
    next->Play();
    Frames(60);
    EXPECT_NEAR(next->GetTime(), Secs(60), 1e-9);
    EXPECT_TRUE(next->isPlaying);
}

}  // namespace

namespace {

// The SDL device (SDL's dummy driver in tests): mixing happens on SDL's audio thread. Only
// properties that hold whatever the machine's load are checked here; the clock's accuracy
// on this device is measured by bench_audio_clock.
TEST(SdlDevice, MixesOnTheAudioThreadAndTheClockNeverRunsBackwards) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card here
    Options o;
    o.headless = false;
    FrameLoop::Reset();
    FrameLoop::Configure(o);
    AudioSystem::Settings s;
    s.nullDevice = false;
    AudioSystem& sys = AudioSystem::Start(s);
    if (sys.isNullDevice()) GTEST_SKIP() << "no SDL audio device";
    EXPECT_GT(sys.outputLatency(), 0.0);
    auto* src = GameObject::Create("Music")->AddComponent<AudioSource>();
    src->clip = std::make_shared<AudioClip>("tone", 44100, testaudio::Sine(500, 10, 44100, 2, 0.5f));
    src->pitch = 1.3f;
    src->Play();
    double last = 0;
    bool backwards = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && src->GetTime() < 0.3) {
        FrameLoop::Step();
        const double t = src->GetTime();
        if (t < last) backwards = true;
        last = t;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(backwards);
    EXPECT_GE(last, 0.3);
    EXPECT_TRUE(src->isPlaying);
    float out[256];
    sys.GetOutputData(out, 256, 0);
    EXPECT_GT(*std::max_element(out, out + 256), 0.2f);  // the tone went through the mix
    src->Pause();
    const double held = src->GetTime();
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FrameLoop::Step();
    }
    EXPECT_EQ(src->GetTime(), held);
    Scene::Get().Clear();
    AudioSystem::Stop();
    FrameLoop::Reset();
}

}  // namespace

// A window's output device opens at the end of the first frame, with no sound asked for,
// so that it is ready before the first song without holding up the first picture.
TEST(DeferredStart, TheDeviceOpensAtTheEndOfTheFirstFrame) {
    Options o;
    o.headless = true;  // the null device: only when it starts matters here
    AudioSystem::Stop();
    FrameLoop::Reset();
    FrameLoop::Configure(o);
    AudioSystem::StartAfterFirstFrame();
    EXPECT_FALSE(AudioSystem::IsStarted());
    FrameLoop::Step();
    EXPECT_TRUE(AudioSystem::IsStarted());
    AudioSystem::Stop();
    FrameLoop::Reset();
}
