/*
 * Measures a finished stereo signal: gated loudness, interpolated peak, left/right correlation,
 * loss when folded to mono, and a band spectrum. Loudness takes one path everywhere: samples are
 * filtered and summed into 100 ms power steps, and the gate then works on those steps alone. The
 * mastering loop calls the loudness and peak functions directly, while the full measurement reuses
 * the same helpers and adds its own passes. Filters start from zero in every call, so results
 * don't depend on call order; the only thing kept between calls is a constant interpolation table.
 */
#include "Measure.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace songgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Second-order filter with a0 already divided out. z1 and z2 carry the past of one signal, so each
// channel needs its own instance fed in sample order. Run must update z1 before z2, because z1
// takes the old z2.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double Run(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages (a high shelf for the head, a high pass below ~38 Hz) for
// any sample rate, from their analogue prototypes; at 48 kHz these are the published
// coefficients.
void KWeighting(int sampleRate, Biquad* shelf, Biquad* highPass) {
    {
        const double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(kPi * f0 / sampleRate);
        const double vh = std::pow(10.0, g / 20.0), vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1 + k / q + k * k;
        // These coefficients leave a constant signal at gain 1 and reach vh, about 1.585, at half
        // the sample rate.
        shelf->b0 = (vh + vb * k / q + k * k) / a0;
        shelf->b1 = 2 * (k * k - vh) / a0;
        shelf->b2 = (vh - vb * k / q + k * k) / a0;
        shelf->a1 = 2 * (k * k - 1) / a0;
        shelf->a2 = (1 - k / q + k * k) / a0;
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / sampleRate);
        const double a0 = 1 + k / q + k * k;
        // The numerator sums to zero, which removes any constant offset. It is not divided by a0,
        // so the pass band sits at a0, slightly above 1.
        highPass->b0 = 1;
        highPass->b1 = -2;
        highPass->b2 = 1;
        highPass->a1 = 2 * (k * k - 1) / a0;
        highPass->a2 = (1 - k / q + k * k) / a0;
    }
}

// Mean square of the K-weighted signal in steps of 100 ms (the gating blocks are sums
// of four steps); a second channel is optional.
std::vector<double> WeightedPowerSteps(const std::vector<float>& a, const std::vector<float>* b, int sampleRate) {
    // At 44100 Hz a step is 4410 samples. A tail shorter than one step is never pushed, so it does
    // not count.
    const size_t step = static_cast<size_t>(sampleRate / 10);
    std::vector<double> steps;
    Biquad s1, h1, s2, h2;
    KWeighting(sampleRate, &s1, &h1);
    KWeighting(sampleRate, &s2, &h2);
    double acc = 0;
    size_t inStep = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double x = h1.Run(s1.Run(a[i]));
        acc += x * x;
        // Channel powers are added, not averaged, so passing the same signal twice reads about 3
        // dB above passing it once. b must be at least as long as a.
        if (b) {
            const double y = h2.Run(s2.Run((*b)[i]));
            acc += y * y;
        }
        if (++inStep == step) {
            steps.push_back(acc / static_cast<double>(step));
            acc = 0;
            inStep = 0;
        }
    }
    return steps;
}

// Zero power has no logarithm; -200 stands in for it and falls below both gates.
double PowerToLufs(double p) { return p > 0 ? -0.691 + 10 * std::log10(p) : -200; }

// Gated integrated loudness from 100 ms power steps: 400 ms blocks, 75 % overlap,
// absolute gate at -70 LUFS and relative gate 10 LU under the ungated mean.
double GatedLoudness(const std::vector<double>& steps) {
    std::vector<double> blocks;
    // A block starts at every step, so 10 steps give 7 blocks. With fewer than 4 steps there are
    // none and the result is -70.
    for (size_t i = 0; i + 4 <= steps.size(); ++i)
        blocks.push_back((steps[i] + steps[i + 1] + steps[i + 2] + steps[i + 3]) / 4);
    double sum = 0;
    size_t n = 0;
    for (double p : blocks)
        if (PowerToLufs(p) > -70) sum += p, ++n;
    if (n == 0) return -70;
    // The mean is taken over power, not decibels. Blocks of power 1 and 0.01 average 0.505, or
    // -3.66 LUFS, so the gate is -13.66; the second block, at -20.69, drops out and the result is
    // -0.69.
    const double relGate = PowerToLufs(sum / static_cast<double>(n)) - 10;
    sum = 0;
    n = 0;
    for (double p : blocks)
        if (PowerToLufs(p) > -70 && PowerToLufs(p) > relGate) sum += p, ++n;
    return n ? PowerToLufs(sum / static_cast<double>(n)) : -70;
}

// Polyphase 4x interpolator: phases 1..3 of a 48-tap windowed sinc (phase 0 is the sample).
constexpr int kTaps = 12;  // per phase
struct Oversampler {
    float h[3][kTaps];
    Oversampler() {
        for (int p = 1; p <= 3; ++p) {
            double sum = 0;
            for (int k = 0; k < kTaps; ++k) {
                // Tap k sits at sample offset (k - kTaps/2 + 1), the phase at p/4 after sample 0.
                const double t = (k - kTaps / 2 + 1) - p / 4.0;
                const double x = kPi * t;
                const double sinc = std::abs(t) < 1e-9 ? 1.0 : std::sin(x) / x;
                const double w = 0.5 + 0.5 * std::cos(kPi * t / (kTaps / 2.0));  // Hann over the span
                h[p - 1][k] = static_cast<float>(sinc * w);
                sum += sinc * w;
            }
            // Scaling each phase to sum 1 makes a constant signal interpolate to itself; otherwise
            // the three points would read at slightly different levels.
            for (int k = 0; k < kTaps; ++k) h[p - 1][k] = static_cast<float>(h[p - 1][k] / sum);
        }
    }
    // Largest absolute value of the three points between x[i] and x[i+1].
    float Between(const float* x, size_t i, size_t n) const {
        float best = 0;
        float win[kTaps];
        for (int k = 0; k < kTaps; ++k) {
            // The index is signed because the window reaches before the start: for i = 0 it runs
            // from -5 to 6. Positions outside the signal count as silence.
            const long j = static_cast<long>(i) - (kTaps / 2 - 1) + k;
            win[k] = j >= 0 && static_cast<size_t>(j) < n ? x[j] : 0.f;
        }
        for (int p = 0; p < 3; ++p) {
            float acc = 0;
            for (int k = 0; k < kTaps; ++k) acc += h[p][k] * win[k];
            best = std::max(best, std::abs(acc));
        }
        return best;
    }
};

}  // namespace

double IntegratedLoudness(const std::vector<float>& left, const std::vector<float>& right, int sampleRate) {
    return GatedLoudness(WeightedPowerSteps(left, &right, sampleRate));
}

double TruePeak(const std::vector<float>& left, const std::vector<float>& right, std::vector<float>* envelope) {
    static const Oversampler os;
    const size_t n = left.size();
    if (envelope) envelope->assign(n, 0.f);
    float peak = 0;
    for (size_t i = 0; i < n; ++i) {
        const float here = std::max(std::abs(left[i]), std::abs(right[i]));
        // The last sample has no successor, so there is no gap to interpolate. right must be at
        // least as long as left.
        const float between = i + 1 < n ? std::max(os.Between(left.data(), i, n), os.Between(right.data(), i, n)) : 0.f;
        const float v = std::max(here, between);
        peak = std::max(peak, v);
        // A peak between two samples is charged to both neighbours, so a gain curve built from the
        // envelope reacts on either side of it. The maximum keeps what the previous round wrote
        // here.
        if (envelope) {
            (*envelope)[i] = std::max((*envelope)[i], v);
            if (i + 1 < n) (*envelope)[i + 1] = std::max((*envelope)[i + 1], between);
        }
    }
    return peak;
}

std::vector<double> BandCentres() {
    std::vector<double> c;
    for (int k = -15; k <= 12; ++k) c.push_back(1000.0 * std::pow(2.0, k / 3.0));  // 31.5 Hz .. 16 kHz
    c.erase(c.begin());                                                            // from 40 Hz
    return c;
}

SongMeasures Measure(const std::vector<float>& left, const std::vector<float>& right, int sampleRate) {
    SongMeasures m;
    const size_t n = std::min(left.size(), right.size());
    m.seconds = static_cast<double>(n) / sampleRate;
    std::vector<float> mono(n);
    for (size_t i = 0; i < n; ++i) mono[i] = 0.5f * (left[i] + right[i]);

    const auto steps = WeightedPowerSteps(left, &right, sampleRate);
    m.loudness = GatedLoudness(steps);
    // Mono is passed as both channels to match the summed power of the stereo reading. Identical
    // channels then lose 0 dB, and equally loud uncorrelated ones about 3 dB.
    m.monoLoudness = GatedLoudness(WeightedPowerSteps(mono, &mono, sampleRate));
    m.monoLoss = m.loudness - m.monoLoudness;

    // Short-term loudness (3 s = 30 steps) sampled at 64 even points of the song.
    const int points = 64;
    for (int k = 0; k < points; ++k) {
        const size_t centre =
            steps.empty() ? 0 : static_cast<size_t>((k + 0.5) / points * static_cast<double>(steps.size()));
        // The window shrinks at the ends and the sum is divided by its real size. With 900 steps
        // the first centre is 7, so steps 0 to 21 are averaged.
        const size_t a = centre >= 15 ? centre - 15 : 0, b = std::min(steps.size(), centre + 15);
        double s = 0;
        for (size_t i = a; i < b; ++i) s += steps[i];
        m.loudnessCurve.push_back(std::max(-70.0, PowerToLufs(b > a ? s / static_cast<double>(b - a) : 0)));
    }

    // Peaks.
    float sp = 0;
    // About 0.891, or 1 dB below full scale. Channels are counted separately, so one frame can add
    // two, and a clipped value counts in both totals.
    const float over = std::pow(10.f, -1.f / 20.f);
    for (size_t i = 0; i < n; ++i) {
        for (float v : {std::abs(left[i]), std::abs(right[i])}) {
            sp = std::max(sp, v);
            if (v >= over) ++m.samplesOver;
            if (v >= 1.f) ++m.clipped;
        }
    }
    m.samplePeakDb = sp > 0 ? 20 * std::log10(sp) : -200;
    const double tp = TruePeak(left, right);
    m.truePeakDb = tp > 0 ? 20 * std::log10(tp) : -200;

    // Correlation over the song and over one-second windows.
    double lr = 0, ll = 0, rr = 0;
    std::vector<double> windows;
    const size_t win = static_cast<size_t>(sampleRate);
    double wlr = 0, wll = 0, wrr = 0;
    for (size_t i = 0; i < n; ++i) {
        const double l = left[i], r = right[i];
        wlr += l * r, wll += l * l, wrr += r * r;
        // The last, possibly partial window closes here too, so the song totals include every
        // sample.
        if ((i + 1) % win == 0 || i + 1 == n) {
            lr += wlr, ll += wll, rr += wrr;
            // Near-silent windows are left out, as their correlation says little. The threshold is
            // set for a full second, so a short tail must carry as much energy to count. The tiny
            // addend avoids dividing by zero when one channel is silent.
            if (wll + wrr > 1e-4 * static_cast<double>(win)) windows.push_back(wlr / std::sqrt(wll * wrr + 1e-30));
            wlr = wll = wrr = 0;
        }
    }
    m.correlation = ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
    if (!windows.empty()) {
        std::sort(windows.begin(), windows.end());
        // The value about 5 % up from the lowest: index 4 of 90 windows. Under 20 windows it is
        // the minimum.
        m.correlationLow = windows[windows.size() / 20];
    }

    // Band spectrum of the stereo sum, and each band's loss when folded to mono.
    const int fftN = 4096;
    const auto centres = BandCentres();
    const size_t bands = centres.size();
    std::vector<double> pStereo(bands, 0), pMono(bands, 0);
    std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, void (*)(void*)> cfg(
        kiss_fftr_alloc(fftN, 0, nullptr, nullptr), kiss_fftr_free);
    std::vector<float> window(fftN), buf(fftN);
    for (int i = 0; i < fftN; ++i) window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / fftN));
    std::vector<kiss_fft_cpx> specL(fftN / 2 + 1), specR(fftN / 2 + 1);
    // -1 marks bins outside every band. Neighbouring bands meet at a sixth of an octave from their
    // centres and exclude the upper edge, so no bin is counted twice. At 48 kHz bins lie 11.7 Hz
    // apart and the lowest band holds just one.
    std::vector<int> binBand(fftN / 2 + 1, -1);
    for (int k = 1; k <= fftN / 2; ++k) {
        const double f = static_cast<double>(k) * sampleRate / fftN;
        for (size_t b = 0; b < bands; ++b)
            if (f >= centres[b] * std::pow(2.0, -1.0 / 6) && f < centres[b] * std::pow(2.0, 1.0 / 6))
                binBand[k] = static_cast<int>(b);
    }
    size_t frames = 0;
    // Frames don't overlap and an incomplete last one is skipped. A signal under 4096 samples
    // gives no frames, and every band then reads -200.
    for (size_t start = 0; start + fftN <= n; start += fftN) {
        for (int i = 0; i < fftN; ++i) buf[i] = left[start + i] * window[i];
        kiss_fftr(cfg.get(), buf.data(), specL.data());
        for (int i = 0; i < fftN; ++i) buf[i] = right[start + i] * window[i];
        kiss_fftr(cfg.get(), buf.data(), specR.data());
        for (int k = 1; k <= fftN / 2; ++k) {
            if (binBand[k] < 0) continue;
            const double lre = specL[k].r, lim = specL[k].i, rre = specR[k].r, rim = specR[k].i;
            const double stereo = lre * lre + lim * lim + rre * rre + rim * rim;
            // The transform is linear, so the mono spectrum is the average of the two and needs no
            // third transform. The factor 2 below puts mono on the stereo sum's scale, giving
            // identical channels no loss.
            const double mre = 0.5 * (lre + rre), mim = 0.5 * (lim + rim);
            pStereo[static_cast<size_t>(binBand[k])] += stereo;
            pMono[static_cast<size_t>(binBand[k])] += 2 * (mre * mre + mim * mim);
        }
        ++frames;
    }
    double loudest = 0;
    for (size_t b = 0; b < bands; ++b) loudest = std::max(loudest, pStereo[b]);
    for (size_t b = 0; b < bands; ++b) {
        const double p = frames ? pStereo[b] / static_cast<double>(frames) / (static_cast<double>(fftN) * fftN) : 0;
        m.spectrum.push_back(p > 1e-20 ? 10 * std::log10(p) : -200);
        // Only bands within 30 dB of the loudest, from 100 Hz to 8 kHz, count for the worst loss.
        if (centres[b] >= 100 && centres[b] <= 8000 && pStereo[b] > loudest * 1e-3) {
            // The floor under the mono power caps the loss at 100 dB when a band cancels
            // completely.
            const double loss = 10 * std::log10(pStereo[b] / std::max(pMono[b], pStereo[b] * 1e-10));
            if (loss > m.worstBandLoss) m.worstBandLoss = loss, m.worstBandHz = centres[b];
        }
    }
    return m;
}

// Correlation of two curves over their common length, from -1 to 1. Offset and positive scale drop
// out: 1, 2, 3 against 12, 14, 16 gives 1.
double Similarity(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    if (n < 2) return 0;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= static_cast<double>(n), mb /= static_cast<double>(n);
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // Flat curves have no variance to divide by: two flat ones count as alike, one flat against
    // one moving as unrelated.
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : (saa == sbb ? 1 : 0);
}

std::string FormatMeasures(const std::string& name, const SongMeasures& m) {
    char buf[512];
    // Output is cut at 511 characters, so a very long name costs the last fields.
    std::snprintf(
        buf, sizeof buf,
        "%s: seconds=%.2f loudness=%.2f mono_loudness=%.2f mono_loss=%.2f worst_band_loss=%.2f worst_band_hz=%.0f "
        "correlation=%.3f correlation_p5=%.3f sample_peak=%.2f true_peak=%.2f samples_over=%zu clipped=%zu",
        name.c_str(), m.seconds, m.loudness, m.monoLoudness, m.monoLoss, m.worstBandLoss, m.worstBandHz, m.correlation,
        m.correlationLow, m.samplePeakDb, m.truePeakDb, m.samplesOver, m.clipped);
    return buf;
}

}  // namespace songgen
