// Long MP3s stay compressed and decode as they are read: a reader must give exactly the
// samples of a whole decode wherever it reads, and the mixer must sound the same from a
// streamed clip as from its decoded twin (seek, loop, pitch, end of the clip).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// A chord with a slow level sweep, so that every stretch of the song differs.
std::vector<float> Song(double seconds, int rate, int channels) {
    auto a = testaudio::Sine(220, seconds, rate, channels, 0.3f);
    const auto b = testaudio::Sine(331, seconds, rate, channels, 0.2f);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double t = static_cast<double>(i / static_cast<std::size_t>(channels)) / rate;
        a[i] = (a[i] + b[i]) * static_cast<float>(0.5 + 0.5 * std::sin(t));
    }
    return a;
}

struct Fixture {
    std::vector<unsigned char> mp3;
    std::shared_ptr<AudioClip> whole;  // decoded whole: the reference
};

const Fixture& Stereo() {
    static const Fixture f = [] {
        Fixture x;
        x.mp3 = testaudio::EncodeMp3(Song(12, 44100, 2), 2, 44100);
        x.whole = AudioClip::DecodeMp3(x.mp3.data(), x.mp3.size(), "whole", nullptr);
        return x;
    }();
    return f;
}

const Fixture& Mono() {
    static const Fixture f = [] {
        Fixture x;
        x.mp3 = testaudio::EncodeMp3(Song(9, 48000, 1), 1, 48000, 96);
        x.whole = AudioClip::DecodeMp3(x.mp3.data(), x.mp3.size(), "whole", nullptr);
        return x;
    }();
    return f;
}

// Largest difference between `count` frames read at `frame` and the reference.
float Diff(const AudioClip& ref, const std::vector<float>& got, std::int64_t frame, int count) {
    float worst = 0;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 2; ++c) {
            const std::int64_t f = frame + i;
            const float want = f < ref.samples() ? ref.Sample(f, c) : 0.0f;
            worst = std::max(worst, std::fabs(got[static_cast<std::size_t>(i * 2 + c)] - want));
        }
    return worst;
}

}  // namespace

TEST(ClipStream, LongMp3StaysCompressedWithTheWholeDecodesLength) {
    for (const Fixture* f : {&Stereo(), &Mono()}) {
        ASSERT_TRUE(f->whole);
        std::string error;
        auto clip = AudioClip::Decode(f->mp3, "song", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_TRUE(clip->streamed());
        EXPECT_EQ(clip->samples(), f->whole->samples());
        EXPECT_EQ(clip->frequency(), f->whole->frequency());
        EXPECT_EQ(clip->storageBytes(), f->mp3.size());
        EXPECT_LT(clip->storageBytes() * 5, f->whole->storageBytes());
        EXPECT_EQ(clip->pcm16(), nullptr);
    }
    // An effect under a few seconds is still decoded whole.
    auto shortClip = AudioClip::Decode(testaudio::SineMp3(1.0), "beep");
    ASSERT_TRUE(shortClip);
    EXPECT_FALSE(shortClip->streamed());

    // From a file, music streams from the file and holds none of it; an effect is decoded
    // whole as from bytes, and a file that is not audio is refused with the same reason.
    testaudio::TempDir dir;
    testaudio::WriteFile(dir.path() / "song.mp3", Stereo().mp3);
    testaudio::WriteFile(dir.path() / "beep.mp3", testaudio::SineMp3(1.0));
    testaudio::WriteFile(dir.path() / "junk.mp3", std::vector<unsigned char>(5000, 0x41));
    std::string error;
    auto song = AudioClip::DecodeFile((dir.path() / "song.mp3").string(), "song", &error);
    ASSERT_TRUE(song) << error;
    EXPECT_TRUE(song->streamed() && song->fromFile());
    EXPECT_EQ(song->storageBytes(), 0u);
    EXPECT_EQ(song->samples(), Stereo().whole->samples());
    auto beep = AudioClip::DecodeFile((dir.path() / "beep.mp3").string(), "beep", &error);
    ASSERT_TRUE(beep) << error;
    EXPECT_FALSE(beep->streamed());
    std::string fromBytes, fromFile;
    EXPECT_FALSE(AudioClip::Decode(std::vector<unsigned char>(5000, 0x41), "junk", &fromBytes));
    EXPECT_FALSE(AudioClip::DecodeFile((dir.path() / "junk.mp3").string(), "junk", &fromFile));
    EXPECT_EQ(fromFile, fromBytes);
    EXPECT_FALSE(AudioClip::DecodeFile((dir.path() / "none.mp3").string(), "none", &fromFile));
    EXPECT_NE(fromFile.find("cannot open"), std::string::npos) << fromFile;
}

// Reading on, jumping back and forth, across the end: every frame is the whole decode's
// (silence past the end), and reading on does not seek at every read.
TEST(ClipStream, ReaderGivesTheWholeDecodesSamplesWhereverItReads) {
    testaudio::TempDir dir;
    for (const Fixture* f : {&Stereo(), &Mono()})
        for (const bool file : {false, true}) {
            SCOPED_TRACE(file ? "streamed from a file" : "streamed from bytes");
            std::shared_ptr<AudioClip> clip;
            if (file) {
                testaudio::WriteFile(dir.path() / "song.mp3", f->mp3);
                clip = AudioClip::DecodeFile((dir.path() / "song.mp3").string(), "song", nullptr);
            } else {
                clip = AudioClip::StreamMp3(f->mp3, "song", nullptr);
            }
            ASSERT_TRUE(clip);
            const std::int64_t n = clip->samples();
            AudioClipReader reader(clip);
            std::vector<float> buf(2 * 8192);

            int reads = 0;
            for (std::int64_t at = 0; at + 1024 <= n / 2; at += 1024, ++reads) {
                reader.Read(at, 1024, buf.data());
                ASSERT_EQ(Diff(*f->whole, buf, at, 1024), 0.0f) << "reading on at frame " << at;
            }
            EXPECT_LE(reader.seeks(), 1) << "over " << reads << " reads";

            const struct {
                const char* what;
                std::int64_t frame;
                int count;
            } jumps[] = {
                {"back to the start", 0, 700},
                {"far ahead, not on an MP3 frame", n - 30000 + 17, 5000},
                {"back into the middle", n / 3 + 5, 8192},
                {"a little ahead of the last read", n / 3 + 8192 + 3000, 1000},
                {"a single frame", 12345, 1},
                {"across the end", n - 300, 1024},
                {"past the end", n + 10, 64},
            };
            for (const auto& j : jumps) {
                std::fill(buf.begin(), buf.end(), 1.0f);
                reader.Read(j.frame, j.count, buf.data());
                EXPECT_EQ(Diff(*f->whole, buf, j.frame, j.count), 0.0f) << j.what;
            }
            // MixInto adds at its gain; the clip's own reads (tools, tests) agree too.
            std::vector<float> mixed(2 * 512, 0.25f);
            reader.MixInto(n / 2, 512, 0.5f, mixed.data());
            for (int i = 0; i < 512; ++i)
                ASSERT_FLOAT_EQ(mixed[static_cast<std::size_t>(i * 2 + 1)],
                                0.25f + 0.5f * f->whole->Sample(n / 2 + i, 1));
            EXPECT_EQ(clip->Sample(n - 1, 0), f->whole->Sample(n - 1, 0));
        }
}

// Bytes damaged after the load (the check at load refuses a damaged file): reading logs
// once, gives silence where nothing decodes, never crashes, and the song goes on after the
// damage.
TEST(ClipStream, DamagedStretchMidSongIsSilentAndTheSongGoesOn) {
    const Fixture& f = Stereo();
    const struct {
        const char* what;
        std::size_t at, length;
        unsigned char fill;
    } damages[] = {
        {"zeroed", 2, 4000, 0x00},
        {"false sync words", 3, 3000, 0xFF},
        {"noise", 2, 6000, 0x5A},
    };
    for (const auto& d : damages) {
        std::vector<unsigned char> bytes = f.mp3;
        const std::size_t at = bytes.size() * d.at / 6;
        for (std::size_t i = 0; i < d.length; ++i)
            bytes[at + i] = d.fill == 0x5A ? static_cast<unsigned char>(i * 7919u >> 3) : d.fill;
        auto clip = std::make_shared<AudioClip>("damaged", 44100, f.whole->samples(), std::move(bytes));
        AudioClipReader reader(clip);
        LogCapture log;
        std::vector<float> buf(2 * 1024);
        const std::int64_t n = clip->samples();
        double lateEnergy = 0;
        for (std::int64_t at = 0; at < n; at += 1024) {
            const int count = static_cast<int>(std::min<std::int64_t>(1024, n - at));
            reader.Read(at, count, buf.data());
            for (int i = 0; i < count * 2; ++i) {
                ASSERT_TRUE(std::isfinite(buf[static_cast<std::size_t>(i)])) << d.what;
                ASSERT_LE(std::fabs(buf[static_cast<std::size_t>(i)]), 1.0f) << d.what;
            }
            if (at > n * 9 / 10)
                for (int i = 0; i < count * 2; ++i) lateEnergy += buf[static_cast<std::size_t>(i)] * buf[i];
        }
        EXPECT_GT(lateEnergy, 1.0) << d.what << ": the song did not resume after the damage";
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << d.what;
    }
}

// A decoder that cannot be positioned at all (the stream is gone) reads as silence, logged
// once.
TEST(ClipStream, UndecodableStreamReadsAsSilenceLoggedOnce) {
    std::vector<unsigned char> junk(200000, 0x00);
    auto clip = std::make_shared<AudioClip>("gone", 44100, 44100 * 4, std::move(junk));
    LogCapture log;
    AudioClipReader reader(clip);
    std::vector<float> buf(2 * 1024, 1.0f);
    for (int i = 0; i < 20; ++i) {
        reader.Read(i * 1024, 1024, buf.data());
        for (float v : buf) ASSERT_EQ(v, 0.0f);
    }
    int warnings = 0;
    for (const auto& l : log.Lines()) warnings += l.text.find("gone") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

namespace {

struct Heard {
    std::vector<std::vector<float>> outputs;  // the newest output after each step
    std::vector<double> times;
    bool playingAtEnd = true;
};

// Plays `clip` on the null device through seeks, pitch changes, a loop's wrap and the end,
// keeping what the output says after each step.
Heard PlayThrough(std::shared_ptr<AudioClip> clip) {
    Options o;
    o.headless = true;
    o.fps = 60;
    FrameLoop::Reset();
    FrameLoop::Configure(o);
    AudioSystem::Settings s;
    s.nullDevice = true;
    AudioSystem::Start(s);
    FrameLoop::Step();
    auto* src = GameObject::Create("Music")->AddComponent<AudioSource>();
    src->clip = std::move(clip);
    const struct {
        void (*action)(AudioSource*);
        int frames;
    } steps[] = {
        {[](AudioSource* a) { a->Play(); }, 30},        // from the start
        {[](AudioSource* a) { a->time = 7.25f; }, 20},  // a seek ahead
        {[](AudioSource* a) { a->time = 1.0f; }, 20},   // a seek back
        {[](AudioSource* a) { a->pitch = 1.5f; }, 40},  // faster
        {[](AudioSource* a) { a->pitch = 0.8f; }, 25},  // slower
        {[](AudioSource* a) {                           // across the loop's wrap
             a->pitch = 1.0f;
             a->loop = true;
             a->time = 11.9f;
         },
         12},
        {[](AudioSource* a) {  // to the end, not looping
             a->loop = false;
             a->time = 11.5f;
         },
         40},
    };
    Heard h;
    for (const auto& st : steps) {
        st.action(src);
        for (int i = 0; i < st.frames; ++i) FrameLoop::Step();
        std::vector<float> out(4096);
        AudioSystem::Get().GetOutputData(out.data(), 4096, 0);
        h.outputs.push_back(std::move(out));
        h.times.push_back(src->GetTime());
    }
    h.playingAtEnd = src->isPlaying;
    Scene::Get().Clear();
    AudioSystem::Stop();
    FrameLoop::Reset();
    return h;
}

}  // namespace

TEST(ClipStream, MixerSoundsTheSameAsFromTheDecodedClip) {
    const Heard streamed = PlayThrough(AudioClip::StreamMp3(Stereo().mp3, "song", nullptr));
    const Heard whole = PlayThrough(Stereo().whole);
    ASSERT_EQ(streamed.outputs.size(), whole.outputs.size());
    for (std::size_t s = 0; s < whole.outputs.size(); ++s) {
        EXPECT_EQ(streamed.times[s], whole.times[s]) << "step " << s;
        double energy = 0;
        for (std::size_t i = 0; i < whole.outputs[s].size(); ++i) {
            ASSERT_EQ(streamed.outputs[s][i], whole.outputs[s][i]) << "step " << s << " sample " << i;
            energy += whole.outputs[s][i] * whole.outputs[s][i];
        }
        if (s + 1 < whole.outputs.size()) {
            EXPECT_GT(energy, 1.0) << "step " << s << ": nothing sounded";
        }
    }
    EXPECT_FALSE(streamed.playingAtEnd);
    EXPECT_FALSE(whole.playingAtEnd);
}
