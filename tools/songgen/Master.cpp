#include "Master.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "Measure.h"

namespace songgen {
namespace {

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

constexpr double kLookaheadS = 0.0025;  // the limiter starts reducing 2.5 ms before a peak
constexpr double kReleaseS = 0.12;
constexpr double kMarginDb = 0.1;  // the interpolated peaks move a little with the gain curve

double Correlation(const StereoAudio& a) {
    double lr = 0, ll = 0, rr = 0;
    for (size_t i = 0; i < a.Frames(); ++i)
        lr += a.left[i] * a.right[i], ll += a.left[i] * a.left[i], rr += a.right[i] * a.right[i];
    return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
}

}  // namespace

std::string MasterReport::Summary() const {
    char buf[256];
    std::snprintf(
        buf, sizeof buf,
        "master: in %.1f LUFS corr %.2f; side x%.2f, gain %+.1f dB, limiter up to %.1f dB; out %.2f LUFS corr %.2f",
        inputLufs, inputCorrelation, sideGain, gainDb, maxReductionDb, outputLufs, outputCorrelation);
    return buf;
}

// Scales the side of `a` by `w`.
static void ScaleSide(StereoAudio* a, float w) {
    for (size_t i = 0; i < a->Frames(); ++i) {
        const float m = 0.5f * (a->left[i] + a->right[i]), s = 0.5f * (a->left[i] - a->right[i]);
        a->left[i] = m + w * s;
        a->right[i] = m - w * s;
    }
}

double NarrowToCorrelation(StereoAudio* audio, double minCorrelation) {
    double mm = 0, ss = 0, ms = 0;
    const size_t n = audio->Frames();
    for (size_t i = 0; i < n; ++i) {
        const double m = 0.5 * (audio->left[i] + audio->right[i]), s = 0.5 * (audio->left[i] - audio->right[i]);
        mm += m * m, ss += s * s, ms += m * s;
    }
    // With L = m + w s and R = m - w s the correlation is a function of w alone.
    auto corr = [&](double w) {
        const double lr = mm - w * w * ss, ll = mm + 2 * w * ms + w * w * ss, rr = mm - 2 * w * ms + w * w * ss;
        return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1.0;
    };
    if (mm <= 0 || corr(1) >= minCorrelation) return 1;
    double lo = 0, hi = 1;  // corr(lo) >= min > corr(hi)
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        (corr(mid) >= minCorrelation ? lo : hi) = mid;
    }
    ScaleSide(audio, static_cast<float>(lo));
    return lo;
}

void LimiterGain(const std::vector<float>& envelope, double gain, double ceiling, int lookahead, double release,
                 std::vector<float>* out) {
    const size_t n = envelope.size();
    const size_t a = static_cast<size_t>(std::max(1, lookahead));
    // Needed gain per sample, then its minimum over the next `a` samples (a sliding
    // minimum), so the reduction is complete before the peak arrives.
    std::vector<float> need(n);
    for (size_t i = 0; i < n; ++i) {
        const double peak = gain * envelope[i];
        need[i] = peak > ceiling ? static_cast<float>(ceiling / peak) : 1.f;
    }
    std::vector<float> ahead(n);
    std::deque<size_t> q;  // indices with increasing need
    for (size_t i = n; i-- > 0;) {
        while (!q.empty() && need[q.back()] >= need[i]) q.pop_back();
        q.push_back(i);
        while (q.front() >= i + a) q.pop_front();
        ahead[i] = need[q.front()];
    }
    // Release: the gain recovers toward 1 no faster than the time constant allows.
    const float rc = static_cast<float>(1.0 - std::exp(-1.0 / std::max(1.0, release)));
    float g = 1.f;
    for (size_t i = 0; i < n; ++i) {
        g = std::min(ahead[i], g + (1.f - g) * rc);
        ahead[i] = g;
    }
    // A moving average over the look-ahead turns steps into ramps; at every sample it
    // averages values that are each at most the gain that sample needs.
    out->assign(n, 1.f);
    double acc = 0;
    for (size_t i = 0; i < n; ++i) {
        acc += ahead[i];
        if (i >= a) acc -= ahead[i - a];
        const size_t count = std::min(i + 1, a);
        // Before the window is full the missing values count as the first one.
        const double sum = acc + static_cast<double>(a - count) * ahead[0];
        (*out)[i] = static_cast<float>(sum / static_cast<double>(a));
    }
}

void MasterSong(const StereoAudio& mix, const MasterOptions& options, StereoAudio* out, MasterReport* report) {
    MasterReport r;
    StereoAudio wide = mix;
    r.inputCorrelation = Correlation(wide);
    r.inputLufs = IntegratedLoudness(wide.left, wide.right, wide.sampleRate);
    r.sideGain = NarrowToCorrelation(&wide, options.minCorrelation);

    const double ceiling = DbToGain(options.ceilingDbtp - kMarginDb);
    const int lookahead = static_cast<int>(std::lround(kLookaheadS * wide.sampleRate));
    const double release = kReleaseS * wide.sampleRate;
    out->sampleRate = wide.sampleRate;
    out->left.resize(wide.Frames());
    out->right.resize(wide.Frames());
    std::vector<float> envelope, curve;
    // The limiter weighs loud moments down, and with them their share of the correlation,
    // so the width is checked again on the limited result (and narrowed once more).
    for (int pass = 0; pass < 3; ++pass) {
        TruePeak(wide.left, wide.right, &envelope);
        const double loud = IntegratedLoudness(wide.left, wide.right, wide.sampleRate);
        double gainDb = loud > -70 ? options.targetLufs - loud : 0;
        // Limiting lowers the loudness a little; the make-up gain is corrected until the
        // limited result meets the target.
        for (int iter = 0; iter < 6; ++iter) {
            const double g = DbToGain(gainDb);
            LimiterGain(envelope, g, ceiling, lookahead, release, &curve);
            float minGain = 1.f;
            for (size_t i = 0; i < wide.Frames(); ++i) {
                const float k = static_cast<float>(g) * curve[i];
                out->left[i] = wide.left[i] * k;
                out->right[i] = wide.right[i] * k;
                minGain = std::min(minGain, curve[i]);
            }
            r.maxReductionDb = -20 * std::log10(std::max(1e-6f, minGain));
            r.gainDb = gainDb;
            r.outputLufs = IntegratedLoudness(out->left, out->right, out->sampleRate);
            if (r.outputLufs <= -70 || std::abs(options.targetLufs - r.outputLufs) < 0.05) break;
            gainDb += options.targetLufs - r.outputLufs;
        }
        StereoAudio probe = *out;
        const double w = NarrowToCorrelation(&probe, options.minCorrelation + 0.02);
        if (w >= 0.999 || pass == 2) break;
        ScaleSide(&wide, static_cast<float>(w));
        r.sideGain *= w;
    }
    r.outputCorrelation = Correlation(*out);
    if (report) *report = r;
}

}  // namespace songgen
