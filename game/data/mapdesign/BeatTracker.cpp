#include "data/mapdesign/BeatTracker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "data/mapdesign/AubioLibrary.h"

namespace mapdesign {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct OnsetFunction {
    std::vector<float> odf;   // aubio's spectral-flux descriptor per hop
    std::vector<float> rms;   // signal level per hop
    std::vector<float> bass;  // rise of the low band (kick, bass) per hop
    double frameRate = 0;
};

// Moves an onset found on the hop grid to the start of its attack in the signal: from
// the loudest millisecond near it, back to where the level was still low.
double RefineOnset(const std::vector<double>& prefix, int sr, double t) {
    const long n = static_cast<long>(prefix.size()) - 1;
    const long w = std::max(8L, static_cast<long>(sr * 0.001));  // 1 ms level windows
    const long step = std::max(1L, w / 4);
    auto level = [&](long i) {
        if (i < 0 || i + w > n) return 0.0;
        return std::sqrt((prefix[static_cast<size_t>(i + w)] - prefix[static_cast<size_t>(i)]) /
                         static_cast<double>(w));
    };
    const long c = static_cast<long>(t * sr);
    const long lo = c - static_cast<long>(sr * 0.025), hi = c + static_cast<long>(sr * 0.025);
    long peakAt = c;
    double peak = 0;
    for (long i = lo; i <= hi; i += step)
        if (level(i) > peak) peak = level(i), peakAt = i;
    double floor = peak;
    for (long i = peakAt - static_cast<long>(sr * 0.035); i <= peakAt; i += step) floor = std::min(floor, level(i));
    if (peak <= floor * 1.5 || peak <= 1e-6) return t;
    const double threshold = floor + 0.2 * (peak - floor);
    long i = peakAt;
    while (i > lo - static_cast<long>(sr * 0.01) && level(i - step) >= threshold) i -= step;
    return static_cast<double>(i) / sr;
}

double Quantile(std::vector<float> v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// Autocorrelation tempo with a comb over multiples of the period and a broad prior
// centred on moderate tempi.
double EstimateBpm(const OnsetFunction& f, const TrackerOptions& opt) {
    const size_t n = f.odf.size();
    std::vector<double> x(n);
    // Remove the local mean (one second) and keep the rises.
    const size_t half = static_cast<size_t>(f.frameRate * 0.5);
    std::vector<double> prefix(n + 1, 0);
    for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + f.odf[i];
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i > half ? i - half : 0, b = std::min(n, i + half);
        const double mean = (prefix[b] - prefix[a]) / static_cast<double>(b - a);
        x[i] = std::max(0.0, f.odf[i] - mean);
    }
    const size_t maxLag = static_cast<size_t>(f.frameRate * 60.0 / opt.minBpm * 4) + 2;
    std::vector<double> ac(maxLag + 1, 0);
    for (size_t lag = 0; lag <= maxLag && lag < n; ++lag) {
        double s = 0;
        for (size_t i = lag; i < n; ++i) s += x[i] * x[i - lag];
        ac[lag] = s / static_cast<double>(n - lag);
    }
    auto at = [&](double lag) {
        const size_t i = static_cast<size_t>(lag);
        if (i + 1 >= ac.size()) return 0.0;
        const double fr = lag - static_cast<double>(i);
        return ac[i] * (1 - fr) + ac[i + 1] * fr;
    };
    double bestBpm = 120, bestScore = -1;
    for (double bpm = opt.minBpm; bpm <= opt.maxBpm; bpm += 0.05) {
        const double lag = f.frameRate * 60.0 / bpm;
        const double comb = at(lag) + 0.5 * at(2 * lag) + 0.33 * at(3 * lag) + 0.25 * at(4 * lag);
        const double l = std::log2(bpm / 125.0);
        const double prior = std::exp(-0.5 * (l / 1.4) * (l / 1.4));
        const double score = comb * prior;
        if (score > bestScore) bestScore = score, bestBpm = bpm;
    }
    return bestBpm;
}

struct Grid {
    double phase = 0, period = 0.5;
    double At(double k) const { return phase + k * period; }
};

// Weighted least squares of onset time against beat number over the onsets near the grid.
bool FitGrid(const std::vector<Onset>& on, Grid* g, double window, double centre, double span, double* rmsMs) {
    double sw = 0, sk = 0, st = 0, skk = 0, skt = 0, se = 0;
    int matched = 0;
    for (const Onset& o : on) {
        if (std::abs(o.time - centre) > span) continue;
        const double k = std::round((o.time - g->phase) / g->period);
        const double d = o.time - g->At(k);
        if (std::abs(d) > window) continue;
        const double w = o.strength;
        sw += w, sk += w * k, st += w * o.time, skk += w * k * k, skt += w * k * o.time;
        se += w * d * d;
        ++matched;
    }
    if (matched < 8) return false;
    const double den = sw * skk - sk * sk;
    if (std::abs(den) < 1e-9) return false;
    const double period = (sw * skt - sk * st) / den;
    const double phase = (st - period * sk) / sw;
    if (!(period > 0)) return false;
    g->period = period;
    g->phase = phase;
    *rmsMs = std::sqrt(se / sw) * 1000;
    return true;
}

SectionKind KindFor(float e, bool beforeFirstDrop, bool afterLastDrop) {
    if (e >= 0.78f) return SectionKind::Drop;
    if (e < 0.5f) return beforeFirstDrop ? SectionKind::Intro : afterLastDrop ? SectionKind::Outro : SectionKind::Break;
    return SectionKind::Verse;
}

}  // namespace

bool AnalyseBeats(const MonoAudio& audio, const TrackerOptions& opt, BeatAnalysis* out, std::string* error) {
    const int sr = audio.sampleRate;
    const uint_t hop = 256, win = 1024;
    if (audio.Seconds() < 4) {
        *error = "the recording is too short to find a tempo (under 4 s)";
        return false;
    }
    const AubioLibrary* aubio = AubioLibrary::Get(error);
    if (!aubio) return false;
    aubio_onset_t* onset = aubio->newOnset("specflux", win, hop, static_cast<uint_t>(sr));
    if (!onset) {
        *error = "aubio: cannot create the onset detector";
        return false;
    }
    aubio->setThreshold(onset, 0.2f);
    aubio->setMinioiMs(onset, 40.f);
    aubio->setSilence(onset, -60.f);
    fvec_t* in = aubio->newFvec(hop);
    fvec_t* res = aubio->newFvec(1);
    OnsetFunction f;
    f.frameRate = static_cast<double>(sr) / hop;
    std::vector<double> rawOnsets;
    std::vector<float> rawStrength;
    const size_t frames = audio.samples.size() / hop;
    // Two one-pole low-passes at about 200 Hz isolate kick, snare body and bass.
    const float lpA = static_cast<float>(1.0 - std::exp(-2 * kPi * 200.0 / sr));
    float lp1 = 0, lp2 = 0, prevBass = 0;
    const size_t progressStep = std::max<size_t>(1, frames / 20);
    for (size_t k = 0; k < frames; ++k) {
        if (opt.progress && k % progressStep == 0 &&
            !opt.progress(static_cast<double>(k) / static_cast<double>(frames))) {
            aubio->delFvec(in);
            aubio->delFvec(res);
            aubio->delOnset(onset);
            *error = "cancelled";
            return false;
        }
        double e = 0, eb = 0;
        for (uint_t i = 0; i < hop; ++i) {
            const float s = audio.samples[k * hop + i];
            in->data[i] = s;
            e += s * s;
            lp1 += lpA * (s - lp1);
            lp2 += lpA * (lp1 - lp2);
            eb += lp2 * lp2;
        }
        const float bassLevel = static_cast<float>(std::sqrt(eb / hop));
        f.bass.push_back(std::max(0.f, bassLevel - prevBass));
        prevBass = bassLevel;
        aubio->onsetDo(onset, in, res);
        f.odf.push_back(aubio->getDescriptor(onset));
        f.rms.push_back(static_cast<float>(std::sqrt(e / hop)));
        if (res->data[0] > 0) {
            rawOnsets.push_back(aubio->getLastS(onset));
            rawStrength.push_back(0);
        }
    }
    aubio->delFvec(in);
    aubio->delFvec(res);
    aubio->delOnset(onset);
    if (rawOnsets.size() < 16) {
        *error = "too few onsets (" + std::to_string(rawOnsets.size()) + ") to find a beat";
        return false;
    }

    // Onset strength: the largest descriptor value near the onset; time refined on samples.
    std::vector<double> prefix(audio.samples.size() + 1, 0);
    for (size_t i = 0; i < audio.samples.size(); ++i)
        prefix[i + 1] = prefix[i] + static_cast<double>(audio.samples[i]) * audio.samples[i];
    std::vector<Onset> onsets;
    for (size_t i = 0; i < rawOnsets.size(); ++i) {
        const long c = static_cast<long>(rawOnsets[i] * f.frameRate);
        float peak = 0;
        for (long j = c - 2; j <= c + 6; ++j)
            if (j >= 0 && j < static_cast<long>(f.odf.size())) peak = std::max(peak, f.odf[static_cast<size_t>(j)]);
        onsets.push_back({RefineOnset(prefix, sr, rawOnsets[i]), peak});
    }
    std::vector<float> strengths;
    for (const Onset& o : onsets) strengths.push_back(o.strength);
    const float loud = static_cast<float>(std::max(1e-9, Quantile(strengths, 0.9)));
    for (Onset& o : onsets) o.strength = std::min(1.f, o.strength / loud);

    // Tempo, then the grid: phase by the tightest onset cluster, least squares after.
    const double bpm0 = EstimateBpm(f, opt);
    // The autocorrelation's period is kept (phase coherence over the whole song has
    // side lobes that wander); least squares below refine it.
    Grid g;
    g.period = 60.0 / bpm0;
    g.phase = 0;
    // The phase: the grid on which the onsets cluster most tightly (a narrow kernel, so
    // swung off-beats and bright hats do not drag it), with the low band (kick, snare
    // body, bass) counting extra because it marks the beats.
    std::vector<float> low(onsets.size(), 0.f);
    {
        std::vector<float> lows;
        for (size_t i = 0; i < onsets.size(); ++i) {
            const long c = static_cast<long>(onsets[i].time * f.frameRate);
            for (long j = c - 1; j <= c + 5; ++j)
                if (j >= 0 && j < static_cast<long>(f.bass.size()))
                    low[i] = std::max(low[i], f.bass[static_cast<size_t>(j)]);
            lows.push_back(low[i]);
        }
        const float top = static_cast<float>(std::max(1e-9, Quantile(lows, 0.9)));
        for (float& v : low) v = std::min(1.f, v / top);
    }
    // The phase is found in a stretch around an anchor (where a small period error
    // cannot smear it), then the fit grows outward from there.
    const double anchor = 0.5 * (onsets.front().time + onsets.back().time);
    auto kernelScore = [&](const Grid& grid, double offset) {
        double sc = 0;
        for (size_t i = 0; i < onsets.size(); ++i) {
            if (std::abs(onsets[i].time - anchor) > 10.0) continue;
            const double x = (onsets[i].time - grid.phase - offset) / grid.period;
            const double d = (x - std::round(x)) * grid.period;
            sc += (onsets[i].strength + 2.0 * low[i]) * std::exp(-0.5 * (d / 0.012) * (d / 0.012));
        }
        return sc;
    };
    {
        double bestOff = 0, best = -1;
        for (double off = 0; off < g.period; off += 0.001) {
            const double sc = kernelScore(g, off);
            if (sc > best) best = sc, bestOff = off;
        }
        g.phase += bestOff;
    }
    // Half or double: at fast tempi a four-on-the-floor kick can look like a slow beat.
    // When the half beats carry nearly as much low-band weight as the beats (a kick on
    // every one of them), the tempo is twice as fast. A half-time backbeat (kick and
    // snare alternating) stays at the slower reading: its beats are still true beats.
    if (2 * 60.0 / g.period <= opt.maxBpm) {
        auto lowAt = [&](double offset) {
            double sc = 0;
            for (size_t i = 0; i < onsets.size(); ++i) {
                const double x = (onsets[i].time - g.phase - offset) / g.period;
                const double d = (x - std::round(x)) * g.period;
                if (std::abs(d) < 0.03) sc += low[i];
            }
            return sc;
        };
        const double onBeat = lowAt(0), half = lowAt(0.5 * g.period);
        if (onBeat > 0 && half > 0.8 * onBeat) g.period *= 0.5;
    }
    double rms = 0;
    // Least squares from the anchor outward: each pass matches more onsets as the
    // period settles, then the window narrows to the tight cluster of each beat.
    for (double span : {10.0, 15.0, 22.0, 33.0, 50.0, 75.0, 110.0, 165.0, 250.0, 1e9}) {
        Grid trial = g;
        if (FitGrid(onsets, &trial, std::min(0.05, 0.2 * g.period), anchor, span, &rms)) g = trial;
    }
    for (double window : {0.04, 0.03, 0.025}) {
        Grid trial = g;
        if (FitGrid(onsets, &trial, std::min(window, 0.2 * g.period), anchor, 1e9, &rms)) g = trial;
    }

    // Beat times over the span that has music.
    // (Quiet onsets in a reverb tail or a fade do not extend it.)
    double first = onsets.front().time, last = onsets.back().time;
    for (const Onset& o : onsets)
        if (o.strength >= 0.2f) {
            first = o.time;
            break;
        }
    for (auto it = onsets.rbegin(); it != onsets.rend(); ++it)
        if (it->strength >= 0.2f) {
            last = it->time;
            break;
        }
    const double k0 = std::ceil((first - 0.05 - g.phase) / g.period);
    const double k1 = std::floor((last + 0.05 - g.phase) / g.period);
    std::vector<double> beats;
    for (double k = k0; k <= k1; ++k) beats.push_back(g.At(k));

    // Where the recording drifts (a live player), bend the grid: a local linear fit of
    // the residuals of nearby onsets, repeated as the grid follows.
    double globalRms = rms;
    bool bent = false;
    if (globalRms > 8.0 && beats.size() > 32) {
        std::vector<double> local = beats;
        for (int pass = 0; pass < 3; ++pass) {
            std::vector<double> next = local;
            for (size_t b = 0; b < local.size(); ++b) {
                double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
                const size_t lo = b >= 8 ? b - 8 : 0, hi = std::min(local.size() - 1, b + 8);
                for (const Onset& o : onsets) {
                    if (o.time < local[lo] - 0.1 || o.time > local[hi] + 0.1) continue;
                    auto it = std::lower_bound(local.begin(), local.end(), o.time);
                    size_t j = static_cast<size_t>(it - local.begin());
                    if (j > 0 && (j == local.size() || o.time - local[j - 1] < local[j] - o.time)) --j;
                    const double d = o.time - local[j];
                    if (std::abs(d) > 0.15 * g.period) continue;
                    const double x = static_cast<double>(j) - static_cast<double>(b);
                    const double w = o.strength;
                    sw += w, sx += w * x, sy += w * d, sxx += w * x * x, sxy += w * x * d;
                }
                if (sw < 2.0) continue;
                const double den = sw * sxx - sx * sx;
                const double shift = std::abs(den) > 1e-9 ? (sy * sxx - sx * sxy) / den : sy / sw;
                next[b] = local[b] + std::clamp(shift, -0.1 * g.period, 0.1 * g.period);
            }
            for (size_t b = 1; b < next.size(); ++b)
                if (next[b] <= next[b - 1] + 0.5 * g.period) next[b] = next[b - 1] + 0.5 * g.period;
            local = next;
        }
        // Keep the bent grid only if it fits the onsets clearly better.
        auto residual = [&](const std::vector<double>& grid) {
            double se = 0, sw = 0;
            for (const Onset& o : onsets) {
                auto it = std::lower_bound(grid.begin(), grid.end(), o.time);
                double d = 1e9;
                if (it != grid.end()) d = std::min(d, std::abs(*it - o.time));
                if (it != grid.begin()) d = std::min(d, std::abs(*(it - 1) - o.time));
                if (d > 0.15 * g.period) continue;
                se += o.strength * d * d, sw += o.strength;
            }
            return sw > 0 ? std::sqrt(se / sw) * 1000 : 1e9;
        };
        const double localRms = residual(local), gridRms = residual(beats);
        if (localRms < 0.75 * gridRms) {
            beats = local;
            rms = localRms;
            bent = true;
        }
    }
    const double bpm = beats.size() > 1 ? 60.0 * static_cast<double>(beats.size() - 1) / (beats.back() - beats.front())
                                        : 60.0 / g.period;

    // Downbeat: the beat phase (of four) with the strongest onsets.
    double phaseScore[4] = {0, 0, 0, 0};
    for (const Onset& o : onsets) {
        auto it = std::lower_bound(beats.begin(), beats.end(), o.time - 0.03);
        if (it == beats.end() || std::abs(*it - o.time) > 0.03) continue;
        phaseScore[static_cast<size_t>(it - beats.begin()) % 4] += o.strength * o.strength;
    }
    const int down = static_cast<int>(std::max_element(phaseScore, phaseScore + 4) - phaseScore);

    Music& m = out->music;
    m = Music{};
    m.bpm = bpm;
    m.length = audio.Seconds();
    for (size_t i = 0; i < beats.size(); ++i) {
        const int rel = static_cast<int>(i) - down;
        const int bar = rel >= 0 ? rel / 4 : -((-rel + 3) / 4);
        m.beats.push_back({beats[i], bar, ((rel % 4) + 4) % 4});
    }

    // Sections from the loudness of each bar.
    std::vector<double> barStart;
    for (const Beat& b : m.beats)
        if (b.beatInBar == 0) barStart.push_back(b.time);
    if (barStart.empty() || barStart.front() > m.beats.front().time + 1e-6)
        barStart.insert(barStart.begin(), m.beats.front().time);
    std::vector<float> barEnergy;
    for (size_t i = 0; i < barStart.size(); ++i) {
        const double a = barStart[i], b = i + 1 < barStart.size() ? barStart[i + 1] : m.length;
        const size_t fa = static_cast<size_t>(a * f.frameRate),
                     fb = std::min(f.rms.size(), static_cast<size_t>(b * f.frameRate));
        double s = 0;
        for (size_t k = fa; k < fb; ++k) s += f.rms[k] * f.rms[k];
        barEnergy.push_back(fb > fa ? static_cast<float>(std::sqrt(s / static_cast<double>(fb - fa))) : 0.f);
    }
    const float top = static_cast<float>(std::max(1e-9, Quantile(barEnergy, 0.9)));
    std::vector<float> e(barEnergy.size());
    for (size_t i = 0; i < e.size(); ++i) {
        const float prev = barEnergy[i > 0 ? i - 1 : i], next = barEnergy[i + 1 < e.size() ? i + 1 : i];
        e[i] = std::min(1.f, (0.25f * prev + 0.5f * barEnergy[i] + 0.25f * next) / top);
    }
    size_t firstDrop = e.size(), lastDrop = 0;
    for (size_t i = 0; i < e.size(); ++i)
        if (e[i] >= 0.78f) firstDrop = std::min(firstDrop, i), lastDrop = i;
    std::vector<SectionKind> kind(e.size());
    for (size_t i = 0; i < e.size(); ++i) kind[i] = KindFor(e[i], i<firstDrop, i> lastDrop && lastDrop > 0);
    // The bars rising into a drop are its build.
    for (size_t i = 1; i < e.size(); ++i) {
        if (kind[i] == SectionKind::Drop && kind[i - 1] != SectionKind::Drop) {
            for (size_t j = i - 1, n = 0; n < 4 && j < e.size() && kind[j] != SectionKind::Drop; --j, ++n) {
                if (j + 1 < e.size() && e[j] > e[j + 1] + 0.02f) break;
                kind[j] = SectionKind::Build;
                if (j == 0) break;
            }
        }
    }
    for (size_t i = 0; i < e.size();) {
        size_t j = i;
        double sum = 0;
        while (j < e.size() && kind[j] == kind[i]) sum += e[j], ++j;
        Section s;
        s.start = i == 0 ? 0.0 : barStart[i];
        s.end = j < barStart.size() ? barStart[j] : m.length;
        s.kind = kind[i];
        s.energy = static_cast<float>(sum / static_cast<double>(j - i));
        m.sections.push_back(s);
        i = j;
    }

    // Cues: every onset, snapped to the half-beat grid when close; strongest are accents;
    // an onset followed by a sustained, onset-free stretch counts as a held note.
    const float accentLevel = static_cast<float>(Quantile(strengths, 0.97) / loud);
    for (size_t i = 0; i < onsets.size(); ++i) {
        Cue c;
        c.time = onsets[i].time;
        c.strength = onsets[i].strength;
        auto it = std::lower_bound(beats.begin(), beats.end(), c.time);
        const size_t j = static_cast<size_t>(it - beats.begin());
        bool snapped = false;
        for (size_t b = j > 0 ? j - 1 : 0; b <= j && b + 1 < beats.size(); ++b) {
            const double mid = 0.5 * (beats[b] + beats[b + 1]);
            for (double p : {beats[b], mid, beats[b + 1]})
                if (std::abs(p - c.time) < 0.035) c.time = p, snapped = true;
        }
        // Tiles go on the beat grid and its half beats; other onsets (ornaments, echoes,
        // sixteenths) carry no tile.
        if (!snapped) continue;
        c.accent = c.strength >= std::min(0.99f, accentLevel);
        double nextStrong = m.length;
        for (size_t k = i + 1; k < onsets.size(); ++k)
            if (onsets[k].strength >= 0.3f) {
                nextStrong = onsets[k].time;
                break;
            }
        const size_t fa = static_cast<size_t>(c.time * f.frameRate),
                     fb = std::min(f.rms.size(), static_cast<size_t>(nextStrong * f.frameRate));
        bool sustained = fb > fa + 4;
        const float ref = fa < f.rms.size() ? f.rms[std::min(f.rms.size() - 1, fa + 4)] : 0.f;
        for (size_t k = fa + 4; k < fb && sustained; ++k)
            if (f.rms[k] < 0.5f * ref) sustained = false;
        c.hold = sustained ? nextStrong - c.time : 0;
        m.cues.push_back(c);
    }
    std::stable_sort(m.cues.begin(), m.cues.end(), [](const Cue& a, const Cue& b) { return a.time < b.time; });

    out->bpm = bpm;
    out->beats = beats;
    out->onsets = onsets;
    out->fitResidualMs = rms;
    out->bent = bent;
    return true;
}

BeatSteadiness MeasureSteadiness(const BeatAnalysis& analysis) {
    BeatSteadiness st;
    if (analysis.beats.empty() || analysis.onsets.empty()) return st;
    // Onsets are in time order: one pass with a moving start.
    size_t from = 0, covered = 0;
    double sq = 0;
    for (double b : analysis.beats) {
        while (from < analysis.onsets.size() && analysis.onsets[from].time < b - 0.04) ++from;
        double best = 1;
        for (size_t i = from; i < analysis.onsets.size() && analysis.onsets[i].time <= b + 0.04; ++i)
            if (analysis.onsets[i].strength >= 0.1f) best = std::min(best, std::abs(analysis.onsets[i].time - b));
        if (best <= 0.04) {
            ++covered;
            sq += best * best;
        }
    }
    st.coverage = static_cast<double>(covered) / static_cast<double>(analysis.beats.size());
    st.residualMs = covered ? 1000.0 * std::sqrt(sq / static_cast<double>(covered)) : 0;
    return st;
}

}  // namespace mapdesign
