// How good is the music clock? Plays a long clip and compares, frame by frame, the clock a
// game reads (AudioSource time) with the position the device has actually consumed:
//   - on an SDL device (SDL's dummy driver here, so no sound card is needed): the truth is
//     the device frame count at each callback, interpolated linearly between callbacks;
//   - on the null device (headless): the truth is read from the mixed output itself (the
//     clip is a ramp, so the mean of the last mixed samples tells the position played).
// Counters: maxErrMs / rmsErrMs (clock minus truth), maxStepMs (largest advance of the
// clock between two frames), backSteps (frames where the clock went backwards), endErrMs
// (error at the end) and driftMs (mean error of the last 10 s minus that of the first 10 s).
// Also: the decode speed of a 3-minute MP3.
//
// ZIMVORA_CLOCK_SECONDS shortens the device runs (default: 180 s, in real time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "TestAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

double ClockSeconds(double fallback) {
    if (const char* s = std::getenv("ZIMVORA_CLOCK_SECONDS")) return std::max(1.0, std::atof(s));
    return fallback;
}

struct Sample {
    double t;      // when the clock was sampled (steady seconds, or frame index headless)
    double clock;  // what the game read (clip seconds)
    double truth;  // what was really played (clip seconds)
};

void Report(benchmark::State& state, const std::vector<Sample>& s) {
    if (s.size() < 3) {
        state.SkipWithError("too few frames");
        return;
    }
    double maxErr = 0, sumSq = 0, maxStep = 0, maxJump = 0;
    int back = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double e = s[i].clock - s[i].truth;
        maxErr = std::max(maxErr, std::abs(e));
        sumSq += e * e;
        if (i > 0) {
            const double step = s[i].clock - s[i - 1].clock;
            maxStep = std::max(maxStep, step);
            // How far a step strays from what really played in that frame.
            maxJump = std::max(maxJump, std::abs(step - (s[i].truth - s[i - 1].truth)));
            if (step < 0) ++back;
        }
    }
    auto meanErr = [&](std::size_t from, std::size_t to) {
        double m = 0;
        for (std::size_t i = from; i < to; ++i) m += s[i].clock - s[i].truth;
        return m / static_cast<double>(to - from);
    };
    const std::size_t tenth = std::max<std::size_t>(1, std::min<std::size_t>(600, s.size() / 4));
    state.counters["frames"] = static_cast<double>(s.size());
    state.counters["maxErrMs"] = maxErr * 1000;
    state.counters["rmsErrMs"] = std::sqrt(sumSq / static_cast<double>(s.size())) * 1000;
    state.counters["maxStepMs"] = maxStep * 1000;
    state.counters["backSteps"] = back;
    state.counters["maxStepErrMs"] = maxJump * 1000;
    state.counters["endErrMs"] = (s.back().clock - s.back().truth) * 1000;
    state.counters["driftMs"] = (meanErr(s.size() - tenth, s.size()) - meanErr(0, tenth)) * 1000;
}

void BM_ClockSdlDevice(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const float pitch = static_cast<float>(state.range(0)) / 100.0f;
    const double seconds = ClockSeconds(static_cast<double>(state.range(1)));
    for (auto _ : state) {
        FrameLoop::Reset();
        Options o;
        o.headless = false;
        FrameLoop::Configure(o);
        AudioSystem::Settings settings;
        settings.nullDevice = false;
        if (const char* w = std::getenv("ZIMVORA_CLOCK_FIT")) settings.clockFitWindow = std::atof(w);
        if (const char* d = std::getenv("ZIMVORA_CLOCK_DAMP")) settings.clockDamping = std::atof(d);
        if (const char* k = std::getenv("ZIMVORA_CLOCK_PHASE")) settings.clockPhaseCallbacks = std::atoi(k);
        AudioSystem& sys = AudioSystem::Start(settings);
        if (sys.isNullDevice()) {
            state.SkipWithError("no SDL audio device");
            return;
        }
        const int rate = sys.sampleRate();
        auto clip = std::make_shared<AudioClip>(
            "long", 44100, std::vector<float>(static_cast<std::size_t>((seconds * pitch + 2) * 44100) * 2, 0.0f));
        auto* src = GameObject::Create("Music")->AddComponent<AudioSource>();
        src->clip = clip;
        src->pitch = pitch;
        sys.RecordCallbacks(true);
        using clk = std::chrono::steady_clock;
        auto next = clk::now();
        const auto frame = std::chrono::microseconds(16667);
        for (int i = 0; i < 30; ++i) {  // let the device settle
            FrameLoop::Step();
            std::this_thread::sleep_until(next += frame);
        }
        src->Play();
        std::vector<std::pair<double, double>> reads;  // (sample time, clock)
        while (true) {
            FrameLoop::Step();
            if (!src->IsPlaying()) break;
            const double c = src->GetTime();
            const auto seg = sys.DebugSegment(*src);
            if (!seg.pending) reads.emplace_back(sys.clockSampleTime(), c);
            if (c >= seconds * pitch) break;
            std::this_thread::sleep_until(next += frame);
        }
        const auto stamps = sys.TakeCallbacks();
        const auto seg = sys.DebugSegment(*src);
        // Truth: device frames consumed, linear between callbacks.
        std::vector<Sample> samples;
        std::size_t k = 0;
        for (const auto& [t, c] : reads) {
            while (k + 1 < stamps.size() && stamps[k + 1].steadySeconds <= t) ++k;
            if (k + 1 >= stamps.size() || stamps[k].steadySeconds > t) continue;
            const auto& a = stamps[k];
            const auto& b = stamps[k + 1];
            const double f = static_cast<double>(a.frame) + (t - a.steadySeconds) /
                                                                (b.steadySeconds - a.steadySeconds) *
                                                                static_cast<double>(b.frame - a.frame);
            const double truth = seg.position + (f - seg.frame) / rate * seg.pitch;
            if (f >= seg.frame) samples.push_back({t, c, truth});
        }
        if (stamps.size() > 2) {
            const double span = stamps.back().steadySeconds - stamps.front().steadySeconds;
            state.counters["deviceSpeed"] =
                static_cast<double>(stamps.back().frame - stamps.front().frame) / span / rate;
        }
        state.counters["latencyMs"] = sys.outputLatency() * 1000;
        // How irregular the callbacks themselves are: RMS distance of each callback from a
        // line fitted through the callbacks of the surrounding second.
        double jitterSq = 0;
        int jitterN = 0;
        for (std::size_t i = 50; i + 50 < stamps.size(); ++i) {
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            const double x0 = stamps[i].steadySeconds;
            const double y0 = static_cast<double>(stamps[i].frame);
            for (std::size_t j = i - 50; j <= i + 50; ++j) {
                const double x = stamps[j].steadySeconds - x0, y = static_cast<double>(stamps[j].frame) - y0;
                sx += x, sy += y, sxx += x * x, sxy += x * y;
            }
            const double n = 101, slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), icpt = (sy - slope * sx) / n;
            jitterSq += (icpt / rate) * (icpt / rate);
            ++jitterN;
        }
        if (jitterN) state.counters["callbackJitterMs"] = std::sqrt(jitterSq / jitterN) * 1000;
        Report(state, samples);
        Scene::Get().Clear();
        AudioSystem::Stop();
    }
}
BENCHMARK(BM_ClockSdlDevice)->Args({100, 180})->Args({150, 30})->Iterations(1)->Unit(benchmark::kSecond);

void BM_ClockNullDevice(benchmark::State& state) {
    const float pitch = static_cast<float>(state.range(0)) / 100.0f;
    const int clipRate = static_cast<int>(state.range(1));
    const double seconds = 180;
    for (auto _ : state) {
        FrameLoop::Reset();
        Options o;
        o.headless = true;
        o.fps = 60;
        FrameLoop::Configure(o);
        AudioSystem::Settings settings;
        settings.nullDevice = true;
        AudioSystem& sys = AudioSystem::Start(settings);
        FrameLoop::Step();
        const long frames = static_cast<long>((seconds * pitch + 1) * clipRate);
        // A sawtooth that climbs from 0 to 1 every kPeriod clip frames: a 16-bit clip
        // resolves it to a fraction of a frame (one ramp over the whole song would be
        // hundreds of frames a step). The mixed value gives the position within a tooth;
        // the clock, surely within half a tooth of the truth, says which tooth.
        constexpr long kPeriod = 16384;
        std::vector<float> saw(static_cast<std::size_t>(frames) * 2);
        for (long i = 0; i < frames; ++i)
            saw[static_cast<std::size_t>(i) * 2] = saw[static_cast<std::size_t>(i) * 2 + 1] =
                static_cast<float>(i % kPeriod) / static_cast<float>(kPeriod);
        auto clip = std::make_shared<AudioClip>("saw", clipRate, saw);
        auto* src = GameObject::Create("Music")->AddComponent<AudioSource>();
        src->clip = clip;
        src->pitch = pitch;
        src->Play();
        std::vector<Sample> samples;
        for (int i = 1; i <= static_cast<int>(seconds * 60); ++i) {
            FrameLoop::Step();
            // The mean of the last 256 mixed samples is the clip position 128.5 device
            // frames before the clock's (averaging beats the resampler's noise); windows
            // across a tooth's drop are skipped.
            float last[256];
            sys.GetOutputData(last, 256, 0);
            double mean = 0;
            for (float v : last) mean += v;
            mean /= 256;
            if (*std::max_element(last, last + 256) - *std::min_element(last, last + 256) > 0.5f) continue;
            const double lead =
                (sys.clockFrames() - std::floor(sys.clockFrames() + 1e-6) + 128.5) * pitch / sys.sampleRate();
            const double within = mean * kPeriod;
            const double approx = (src->GetTime() - lead) * clipRate;
            const double tooth = std::round((approx - within) / kPeriod);
            samples.push_back({static_cast<double>(i), src->GetTime(), (tooth * kPeriod + within) / clipRate + lead});
        }
        if (std::getenv("ZIMVORA_CLOCK_TRACE"))
            for (std::size_t i = 0; i < samples.size(); i += 600)
                std::fprintf(stderr, "%6.1f s  err %.4f ms\n", samples[i].clock,
                             (samples[i].clock - samples[i].truth) * 1000);
        Report(state, samples);
        Scene::Get().Clear();
        AudioSystem::Stop();
    }
}
BENCHMARK(BM_ClockNullDevice)->Args({100, 48000})->Args({120, 44100})->Iterations(1)->Unit(benchmark::kMillisecond);

const std::vector<unsigned char>& LongMp3() {
    static const std::vector<unsigned char> mp3 = [] {
        // A chord rather than a pure tone, so the encoder does real work.
        const int rate = 44100;
        auto a = testaudio::Sine(220, 180, rate, 2, 0.3f);
        const auto b = testaudio::Sine(277.2, 180, rate, 2, 0.2f);
        const auto c = testaudio::Sine(329.6, 180, rate, 2, 0.2f);
        for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i] + c[i];
        return testaudio::EncodeMp3(a, 2, rate, 192);
    }();
    return mp3;
}

void BM_DecodeMp3ThreeMinutes(benchmark::State& state) {
    const auto& mp3 = LongMp3();
    std::int64_t samples = 0;
    for (auto _ : state) {
        auto clip = AudioClip::Decode(mp3, "long");
        if (!clip) {
            state.SkipWithError("decode failed");
            return;
        }
        samples = clip->samples();
        benchmark::DoNotOptimize(clip->pcm16());
    }
    state.counters["clipSeconds"] = static_cast<double>(samples) / 44100.0;
    state.counters["realtimeX"] =
        benchmark::Counter(180.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["mp3MB"] = static_cast<double>(mp3.size()) / 1e6;
}
BENCHMARK(BM_DecodeMp3ThreeMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
