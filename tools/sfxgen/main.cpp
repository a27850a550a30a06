// sfxgen: synthesises the game's one-shot sounds.
//
//   sfxgen --out DIR [--plot]
//
// Writes DIR/<name>.wav (44.1 kHz, 16-bit, mono) for every sound below; with --plot also
// DIR/<name>.png, the waveform over a spectrogram. Everything is computed from the code
// alone (additive and FM voices with exponential envelopes, a small room reverb, a fixed
// noise generator), so two runs write the same bytes.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Deterministic white noise in [-1, 1].
struct Noise {
    std::uint32_t state = 0x2545F491u;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

Buffer Silence(double seconds) { return Buffer(static_cast<std::size_t>(seconds * kRate), 0.0); }

// A short linear attack, then an exponential fall with time constant `decay` seconds.
double Env(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// An FM bell voice: carrier at `freq`, modulator at `ratio` × freq whose index falls from
// `index` to nothing, which gives a bright strike that mellows into a pure tone.
void Bell(Buffer& out, double start, double freq, double amp, double decay, double ratio = 3.5, double index = 2.0,
          double glide = 0.0) {
    const std::size_t s0 = static_cast<std::size_t>(start * kRate);
    const std::size_t n = static_cast<std::size_t>(decay * 7.0 * kRate);
    double phaseC = 0, phaseM = 0;
    for (std::size_t i = 0; i < n && s0 + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = freq * (1.0 + glide * (1.0 - std::exp(-t / 0.03)));
        const double idx = index * std::exp(-t / (decay * 0.35));
        phaseM += 2 * kPi * f * ratio / kRate;
        phaseC += 2 * kPi * f / kRate;
        out[s0 + i] += amp * Env(t, 0.002, decay) * std::sin(phaseC + idx * std::sin(phaseM));
    }
}

// An additive voice: harmonics k = 1.. with amplitudes `partials[k-1]`, higher ones decaying
// faster; `bend` semitones of pitch change over the note (negative = falling).
void Tone(Buffer& out, double start, double freq, double amp, double attack, double decay, std::vector<double> partials,
          double bend = 0.0, double length = 0.0) {
    const std::size_t s0 = static_cast<std::size_t>(start * kRate);
    const double dur = length > 0 ? length : decay * 7.0;
    const std::size_t n = static_cast<std::size_t>(dur * kRate);
    std::vector<double> phase(partials.size(), 0.0);
    for (std::size_t i = 0; i < n && s0 + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = freq * std::pow(2.0, bend * (t / dur) / 12.0);
        double v = 0;
        for (std::size_t k = 0; k < partials.size(); ++k) {
            const double h = static_cast<double>(k + 1);
            if (f * h > 16000) break;
            phase[k] += 2 * kPi * f * h / kRate;
            v += partials[k] * std::exp(-t * (h - 1) * 3.0) * std::sin(phase[k]);
        }
        double e = Env(t, attack, decay);
        if (length > 0 && t > dur - 0.02) e *= (dur - t) / 0.02;  // release without a click
        out[s0 + i] += amp * e * v;
    }
}

// A band of filtered noise (one-pole high-pass into low-pass) for a soft "tick" or shimmer.
void Hiss(Buffer& out, double start, double length, double amp, double decay, double lowCut, double highCut,
          Noise& noise) {
    const std::size_t s0 = static_cast<std::size_t>(start * kRate);
    const std::size_t n = static_cast<std::size_t>(length * kRate);
    const double aHi = std::exp(-2 * kPi * lowCut / kRate), aLo = std::exp(-2 * kPi * highCut / kRate);
    double hp = 0, prev = 0, lp = 0;
    for (std::size_t i = 0; i < n && s0 + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = noise.Next();
        hp = aHi * (hp + x - prev);
        prev = x;
        lp = (1 - aLo) * hp + aLo * lp;
        out[s0 + i] += amp * Env(t, 0.001, decay) * lp;
    }
}

// A small room: four feedback combs into two all-passes (a classic Schroeder reverb), mixed in.
void Reverb(Buffer& buf, double wet, double feedback = 0.72) {
    const int combs[4] = {1557, 1617, 1491, 1422};
    const int alls[2] = {225, 556};
    Buffer tail(buf.size(), 0.0);
    for (int d : combs) {
        Buffer line(static_cast<std::size_t>(d), 0.0);
        std::size_t p = 0;
        double lp = 0;
        for (std::size_t i = 0; i < buf.size(); ++i) {
            const double y = line[p];
            lp = 0.7 * y + 0.3 * lp;  // darker repeats
            line[p] = buf[i] + lp * feedback;
            p = (p + 1) % line.size();
            tail[i] += y * 0.25;
        }
    }
    for (int d : alls) {
        Buffer line(static_cast<std::size_t>(d), 0.0);
        std::size_t p = 0;
        for (std::size_t i = 0; i < tail.size(); ++i) {
            const double y = line[p];
            const double x = tail[i];
            line[p] = x + y * 0.5;
            tail[i] = y - x * 0.5;
            p = (p + 1) % line.size();
        }
    }
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] += wet * tail[i];
}

// Peak to -1 dBFS, 5 ms fade-in guard, 30 ms fade-out, trailing near-silence trimmed.
void Finish(Buffer& buf) {
    double peak = 0;
    for (double v : buf) peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    const double gain = 0.891 / peak;
    for (double& v : buf) v *= gain;
    std::size_t end = buf.size();
    while (end > 0 && std::fabs(buf[end - 1]) < 0.0006) --end;
    end = std::min(buf.size(), end + kRate / 100);
    buf.resize(end);
    const std::size_t fade = std::min<std::size_t>(buf.size(), kRate * 3 / 100);
    for (std::size_t i = 0; i < fade; ++i)
        buf[buf.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
}

// ---------------------------------------------------------------- the sounds

// A button press: a soft, bright tick (short high bell plus a breath of noise).
Buffer Click() {
    Buffer b = Silence(0.12);
    Noise noise;
    Bell(b, 0.0, 2637.0, 0.5, 0.018, 2.0, 1.2);
    Tone(b, 0.0, 1318.5, 0.35, 0.001, 0.025, {1.0, 0.3});
    Hiss(b, 0.0, 0.03, 0.25, 0.006, 2500, 9000, noise);
    Finish(b);
    return b;
}

// A star collected on the track: two quick rising bell notes (E6, B6) with a shimmer.
Buffer Star() {
    Buffer b = Silence(0.9);
    Noise noise;
    Bell(b, 0.0, Midi(88), 0.6, 0.12, 3.0, 1.8);
    Bell(b, 0.07, Midi(95), 0.6, 0.18, 3.0, 1.8);
    Bell(b, 0.07, Midi(107), 0.12, 0.08, 2.0, 0.6);
    Hiss(b, 0.05, 0.3, 0.06, 0.1, 6000, 14000, noise);
    Reverb(b, 0.25);
    Finish(b);
    return b;
}

// A diamond taken: a glassy ping that slides up a little, with a sparkle an octave above.
Buffer Diamond() {
    Buffer b = Silence(0.6);
    Bell(b, 0.0, Midi(96), 0.55, 0.09, 4.0, 1.4, 0.06);
    Bell(b, 0.035, Midi(103), 0.35, 0.12, 4.0, 1.0, 0.04);
    Tone(b, 0.0, Midi(84), 0.2, 0.002, 0.05, {1.0, 0.4, 0.2});
    Reverb(b, 0.2);
    Finish(b);
    return b;
}

// An obstacle hit: a round metallic "ding" (inharmonic bell partials on A5).
Buffer Ding() {
    Buffer b = Silence(1.0);
    const double f0 = Midi(81);
    Bell(b, 0.0, f0, 0.55, 0.22, 1.41, 1.6);
    Bell(b, 0.0, f0 * 2.76, 0.18, 0.1, 1.0, 0.3);
    Bell(b, 0.0, f0 * 0.5, 0.25, 0.16, 2.0, 0.5);
    Reverb(b, 0.2);
    Finish(b);
    return b;
}

// Level cleared: a rising C major arpeggio landing on a shimmering chord.
Buffer Success() {
    Buffer b = Silence(1.8);
    Noise noise;
    const double notes[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const double t = i * 0.1;
        Tone(b, t, Midi(notes[i]), 0.28, 0.004, 0.16, {1.0, 0.0, 0.35, 0.0, 0.15});
        Bell(b, t, Midi(notes[i] + 12), 0.18, 0.12, 3.0, 1.0);
    }
    for (double n : {72.0, 76.0, 79.0, 84.0, 88.0}) Tone(b, 0.42, Midi(n), 0.16, 0.01, 0.35, {1.0, 0.25, 0.1});
    Bell(b, 0.42, Midi(96), 0.2, 0.25, 3.0, 1.5);
    Hiss(b, 0.42, 0.6, 0.05, 0.2, 7000, 15000, noise);
    Reverb(b, 0.3);
    Finish(b);
    return b;
}

// The desktop rewarded video's soundtrack: five seconds of a bright four-chord loop, a
// plucked arpeggio over a soft pad with a kick on each beat (120 bpm), ending on a chime.
Buffer AdClip() {
    Buffer b = Silence(5.6);
    Noise noise;
    const double chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        const double t0 = bar * 1.25;
        for (double n : chords[bar]) Tone(b, t0, Midi(n), 0.07, 0.08, 0.6, {1.0, 0.4, 0.2}, 0.0, 1.25);
        for (int k = 0; k < 8; ++k) {
            const double n = chords[bar][k % 3] + 12 * (k / 3 % 2 + 1);
            Tone(b, t0 + k * 0.15625, Midi(n), 0.12, 0.003, 0.09, {1.0, 0.0, 0.3, 0.0, 0.1});
        }
        for (int beat = 0; beat < 2; ++beat) {
            const double t = t0 + beat * 0.625;
            Tone(b, t, 55.0, 0.5, 0.002, 0.08, {1.0, 0.2}, -12.0, 0.18);
            Hiss(b, t + 0.3125, 0.08, 0.04, 0.03, 6000, 14000, noise);
        }
    }
    for (double n : {72.0, 76.0, 79.0, 84.0}) Bell(b, 5.0, Midi(n), 0.12, 0.3, 3.0, 1.2);
    Reverb(b, 0.25);
    Finish(b);
    return b;
}

// Level failed: a gentle falling minor figure on a soft triangle-like tone, sagging at the end.
Buffer Fail() {
    Buffer b = Silence(1.5);
    const double notes[3] = {67, 63, 60};
    for (int i = 0; i < 3; ++i) {
        const bool last = i == 2;
        Tone(b, i * 0.16, Midi(notes[i]), 0.35, 0.006, last ? 0.3 : 0.12, {1.0, 0.0, 0.11, 0.0, 0.04},
             last ? -1.5 : 0.0, last ? 0.8 : 0.0);
    }
    Tone(b, 0.32, Midi(48), 0.22, 0.01, 0.3, {1.0, 0.3}, -1.5, 0.8);
    Reverb(b, 0.25);
    Finish(b);
    return b;
}

// Results stars, one per star: bell chimes rising C6, E6, G6; the third adds a sparkle.
Buffer ResultStar(int k) {
    Buffer b = Silence(1.0);
    Noise noise;
    const double notes[3] = {84, 88, 91};
    const double n = notes[k - 1];
    Bell(b, 0.0, Midi(n), 0.55, 0.16, 3.0, 1.6);
    Bell(b, 0.0, Midi(n - 12), 0.25, 0.2, 2.0, 0.8);
    Tone(b, 0.0, Midi(n + 7), 0.1, 0.003, 0.1, {1.0});
    if (k == 3) {
        Bell(b, 0.06, Midi(n + 12), 0.3, 0.2, 3.0, 1.2);
        Bell(b, 0.12, Midi(n + 16), 0.2, 0.2, 3.0, 1.2);
        Hiss(b, 0.05, 0.5, 0.06, 0.15, 7000, 15000, noise);
    }
    Reverb(b, 0.28);
    Finish(b);
    return b;
}

// ---------------------------------------------------------------- output

bool WriteWav(const fs::path& file, const Buffer& buf) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    auto u32 = [&](std::uint32_t v) {
        const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
        out.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
        const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
        out.write(b, 2);
    };
    const std::uint32_t data = static_cast<std::uint32_t>(buf.size() * 2);
    out.write("RIFF", 4);
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data);
    for (double v : buf) {
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
    }
    return static_cast<bool>(out);
}

void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2 * kPi / static_cast<double>(len);
        const std::complex<double> w(std::cos(ang), std::sin(ang));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wn(1);
            for (std::size_t j = 0; j < len / 2; ++j) {
                const auto u = a[i + j], v = a[i + j + len / 2] * wn;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

// Waveform (top, 140 px) over a log-frequency spectrogram (100 Hz .. 20 kHz, 260 px).
bool WritePlot(const fs::path& file, const Buffer& buf) {
    const int W = 800, WH = 140, SH = 260, H = WH + SH;
    std::vector<unsigned char> img(static_cast<std::size_t>(W) * H * 3, 0);
    auto px = [&](int x, int y, int r, int g, int b) {
        unsigned char* p = &img[(static_cast<std::size_t>(y) * W + x) * 3];
        p[0] = static_cast<unsigned char>(r);
        p[1] = static_cast<unsigned char>(g);
        p[2] = static_cast<unsigned char>(b);
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) px(x, y, 11, 10, 26);
    const std::size_t n = buf.size();
    for (int x = 0; x < W; ++x) {
        const std::size_t a = n * x / W, e = std::max(a + 1, n * (x + 1) / W);
        double lo = 0, hi = 0;
        for (std::size_t i = a; i < e && i < n; ++i) {
            lo = std::min(lo, buf[i]);
            hi = std::max(hi, buf[i]);
        }
        const int y0 = static_cast<int>(WH / 2 - hi * (WH / 2 - 4)), y1 = static_cast<int>(WH / 2 - lo * (WH / 2 - 4));
        for (int y = y0; y <= y1; ++y) px(x, std::clamp(y, 0, WH - 1), 0, 229, 255);
    }
    const std::size_t N = 2048;
    std::vector<double> window(N);
    for (std::size_t i = 0; i < N; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / (N - 1));
    for (int x = 0; x < W; ++x) {
        const long centre = static_cast<long>(n * x / W);
        std::vector<std::complex<double>> a(N);
        for (std::size_t i = 0; i < N; ++i) {
            const long s = centre - static_cast<long>(N / 2) + static_cast<long>(i);
            a[i] = (s >= 0 && s < static_cast<long>(n)) ? buf[static_cast<std::size_t>(s)] * window[i] : 0.0;
        }
        Fft(a);
        for (int y = 0; y < SH; ++y) {
            const double frac = 1.0 - static_cast<double>(y) / (SH - 1);
            const double freq = 100.0 * std::pow(200.0, frac);
            const std::size_t bin = std::min<std::size_t>(N / 2 - 1, static_cast<std::size_t>(freq * N / kRate));
            const double db = 20 * std::log10(std::abs(a[bin]) / (N / 4) + 1e-9);
            const double v = std::clamp((db + 80.0) / 80.0, 0.0, 1.0);
            // night → violet → magenta → gold
            const int r = static_cast<int>(11 + v * 244), g = static_cast<int>(10 + std::pow(v, 2.2) * 190),
                      bl = static_cast<int>(26 + std::sin(v * kPi) * 200);
            px(x, WH + y, r, g, std::clamp(bl, 0, 255));
        }
    }
    // 1 kHz and 10 kHz guide ticks at the left edge.
    for (double f : {1000.0, 10000.0}) {
        const int y = WH + static_cast<int>((1.0 - std::log(f / 100.0) / std::log(200.0)) * (SH - 1));
        for (int x = 0; x < 12; ++x) px(x, y, 255, 255, 255);
    }
    return stbi_write_png(file.string().c_str(), W, H, 3, img.data(), W * 3) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    bool plot = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (a == "--plot") {
            plot = true;
        } else {
            std::fprintf(stderr, "sfxgen: unknown argument %s\nusage: sfxgen --out DIR [--plot]\n", a.c_str());
            return 1;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: sfxgen --out DIR [--plot]\n");
        return 1;
    }
    const std::vector<std::pair<std::string, std::function<Buffer()>>> sounds = {
        {"click", Click},
        {"star", Star},
        {"diamond", Diamond},
        {"ding", Ding},
        {"success", Success},
        {"fail", Fail},
        {"star_1", [] { return ResultStar(1); }},
        {"star_2", [] { return ResultStar(2); }},
        {"star_3", [] { return ResultStar(3); }},
        {"adclip", AdClip},
    };
    std::error_code ec;
    fs::create_directories(outDir, ec);
    for (const auto& [name, make] : sounds) {
        const Buffer buf = make();
        const fs::path wav = fs::path(outDir) / (name + ".wav");
        if (!WriteWav(wav, buf)) {
            std::fprintf(stderr, "sfxgen: cannot write %s\n", wav.string().c_str());
            return 1;
        }
        if (plot && !WritePlot(fs::path(outDir) / (name + ".png"), buf)) {
            std::fprintf(stderr, "sfxgen: cannot write the plot of %s\n", name.c_str());
            return 1;
        }
        std::printf("sfxgen: %-8s %.3f s\n", name.c_str(), static_cast<double>(buf.size()) / kRate);
    }
    return 0;
}
