// The measures against signals whose answers are known, and the master stage on material
// that would fail a phone speaker: out-of-phase sides, peaks far over the ceiling, a mix
// far from the target loudness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Master.h"
#include "Measure.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

std::vector<float> Sine(double hz, double amp, double seconds, double phase = 0) {
    std::vector<float> v(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(amp * std::sin(2 * kPi * hz * static_cast<double>(i) / kRate + phase));
    return v;
}

std::vector<float> Noise(uint64_t seed, double amp, size_t n) {
    std::vector<float> v(n);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (float& s : v) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        s = static_cast<float>(amp * ((static_cast<double>(x >> 11) / 9007199254740992.0) * 2 - 1));
    }
    return v;
}

}  // namespace

// Loudness of tones whose level BS.1770 fixes: a full-scale 1 kHz sine on both channels
// reads 0 LUFS, on one channel -3 LUFS; gating ignores silence around a tone.
TEST(SongMeasures, LoudnessOfReferenceTones) {
    const auto full = Sine(1000, 1.0, 4), quiet = Sine(1000, 0.1, 4), none = std::vector<float>(full.size(), 0.f);
    const struct {
        const std::vector<float>& l;
        const std::vector<float>& r;
        double lufs;
    } cases[] = {{full, full, 0.0}, {quiet, quiet, -20.0}, {full, none, -3.01}};
    for (const auto& c : cases) EXPECT_NEAR(songgen::IntegratedLoudness(c.l, c.r, kRate), c.lufs, 0.1);

    // Four seconds of tone in twelve: ungated it would read 4.8 LU lower; only the blocks
    // straddling its edges may count.
    std::vector<float> gapped(static_cast<size_t>(12 * kRate), 0.f);
    std::copy(quiet.begin(), quiet.end(), gapped.begin() + 4 * kRate);
    EXPECT_NEAR(songgen::IntegratedLoudness(gapped, gapped, kRate), -20.0, 0.5);
    EXPECT_LE(songgen::IntegratedLoudness(none, none, kRate), -70);
}

// A quarter-rate sine sampled 45 degrees off its crests: every sample is at 0.707 while the
// waveform between them reaches 1.
TEST(SongMeasures, TruePeakFindsPeaksBetweenSamples) {
    const auto x = Sine(kRate / 4.0, 1.0, 1, kPi / 4);
    const songgen::SongMeasures m = songgen::Measure(x, x, kRate);
    EXPECT_NEAR(m.samplePeakDb, -3.01, 0.05);
    EXPECT_NEAR(m.truePeakDb, 0.0, 0.2);
    EXPECT_EQ(m.samplesOver, 0u);  // no sample shows it
    EXPECT_EQ(m.clipped, 0u);
}

// Correlation and mono loss: identical sides lose nothing, unrelated sides about 3 dB,
// opposite sides cancel entirely.
TEST(SongMeasures, CorrelationAndMonoLoss) {
    const size_t n = 4 * kRate;
    const auto a = Noise(1, 0.3, n), b = Noise(2, 0.3, n);
    std::vector<float> inv(a);
    for (float& s : inv) s = -s;
    const struct {
        const std::vector<float>& l;
        const std::vector<float>& r;
        double corr, loss;
    } cases[] = {{a, a, 1.0, 0.0}, {a, b, 0.0, 3.01}};
    for (const auto& c : cases) {
        const songgen::SongMeasures m = songgen::Measure(c.l, c.r, kRate);
        EXPECT_NEAR(m.correlation, c.corr, 0.02);
        EXPECT_NEAR(m.monoLoss, c.loss, 0.15);
    }
    const songgen::SongMeasures opposite = songgen::Measure(a, inv, kRate);
    EXPECT_NEAR(opposite.correlation, -1.0, 1e-6);
    EXPECT_LE(opposite.monoLoudness, -70);
    EXPECT_GT(opposite.worstBandLoss, 20);
}

// The limiter's gain never lets a peak through, reaches each reduction before the peak,
// and leaves material under the ceiling alone.
TEST(SongMaster, LimiterGainHoldsEveryPeak) {
    std::vector<float> env(20000, 0.2f);
    const size_t spikes[] = {0, 500, 501, 505, 9000, 9100, 19999};
    for (size_t i : spikes) env[i] = 1.5f + 0.1f * static_cast<float>(i % 7);
    std::vector<float> g;
    const double ceiling = 0.8;
    songgen::LimiterGain(env, 1.0, ceiling, 110, 5000, &g);
    ASSERT_EQ(g.size(), env.size());
    for (size_t i = 0; i < env.size(); ++i) ASSERT_LE(env[i] * g[i], ceiling * 1.0001) << "sample " << i;
    for (size_t i = 0; i < env.size(); ++i) ASSERT_LE(g[i], 1.f);
    // The gain ramps down over the look-ahead rather than stepping at the peak.
    EXPECT_LT(g[9000 - 50], 1.f);
    EXPECT_GT(g[9000 - 50], g[9000]);
    // Far from any peak there is no reduction.
    std::vector<float> calm(5000, 0.5f);
    songgen::LimiterGain(calm, 1.0, ceiling, 110, 5000, &g);
    EXPECT_FLOAT_EQ(*std::min_element(g.begin(), g.end()), 1.f);
}

// A mix with out-of-phase sides, spikes far over full scale and a low level comes out of
// the master at the target loudness, under the ceiling, with sides that survive mono.
TEST(SongMaster, MastersAHostileMixToTheTargets) {
    songgen::StereoAudio mix;
    const size_t n = 20 * kRate;
    const auto body = Noise(3, 0.01, n), wide = Noise(4, 0.05, n);
    mix.left.resize(n);
    mix.right.resize(n);
    for (size_t i = 0; i < n; ++i) {
        mix.left[i] = body[i] + wide[i];
        mix.right[i] = body[i] - wide[i];                       // mostly opposite
        if (i % 22050 == 0) mix.left[i] = mix.right[i] = 1.5f;  // drum-like spikes over full scale
    }
    ASSERT_LT(songgen::Measure(mix.left, mix.right, kRate).correlation, -0.5);

    for (double target : {-14.0, -18.0}) {
        songgen::MasterOptions o;
        o.targetLufs = target;
        songgen::StereoAudio out;
        songgen::MasterReport r;
        songgen::MasterSong(mix, o, &out, &r);
        const songgen::SongMeasures m = songgen::Measure(out.left, out.right, kRate);
        EXPECT_NEAR(m.loudness, target, 0.1);
        EXPECT_LE(m.truePeakDb, o.ceilingDbtp);
        EXPECT_GE(m.correlation, o.minCorrelation - 0.01);
        EXPECT_LE(m.monoLoss, 1.5);
        EXPECT_LT(r.sideGain, 1);
        EXPECT_GT(r.maxReductionDb, 3);
    }
    // The master keeps its input: mastering again gives the same result.
    songgen::StereoAudio a, b;
    songgen::MasterSong(mix, {}, &a, nullptr);
    songgen::MasterSong(mix, {}, &b, nullptr);
    EXPECT_EQ(a.left, b.left);
}

// Narrowing scales only the side: the mono sum is untouched and a mix already correlated
// enough is left as it is.
TEST(SongMaster, NarrowingKeepsTheMonoSum) {
    songgen::StereoAudio a;
    const size_t n = 2 * kRate;
    const auto m = Noise(5, 0.1, n), s = Noise(6, 0.2, n);
    for (size_t i = 0; i < n; ++i) a.left.push_back(m[i] + s[i]), a.right.push_back(m[i] - s[i]);
    const songgen::StereoAudio before = a;
    const double w = songgen::NarrowToCorrelation(&a, 0.6);
    EXPECT_GT(w, 0);
    EXPECT_LT(w, 1);
    EXPECT_NEAR(songgen::Measure(a.left, a.right, kRate).correlation, 0.6, 0.01);
    for (size_t i = 0; i < n; i += 997) EXPECT_NEAR(a.left[i] + a.right[i], before.left[i] + before.right[i], 1e-5);
    EXPECT_DOUBLE_EQ(songgen::NarrowToCorrelation(&a, 0.5), 1.0);
}
