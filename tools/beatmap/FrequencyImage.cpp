/*
 * Paints one 1600 by 620 RGB image in memory and writes it as a PNG. Each pixel column stands for
 * an equal slice of the song: it gets a windowed Fourier transform for the spectrogram, the sample
 * extremes for the waveform, and a plain background for the tile strip. The entries are drawn
 * last, over the finished columns, with their times scaled by the same song length so that they
 * line up with the sound.
 */
#include "FrequencyImage.h"

#include <algorithm>
#include <cmath>
#include <complex>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace mapdesign {
namespace {

// In-place radix-2 transform; the size must be a power of two. The result is not divided by the
// size, so magnitudes grow with the window length, and the decibel range used for colouring
// depends on that.
void Fft(std::vector<std::complex<float>>& a) {
    const size_t n = a.size();
    // Puts the elements in bit-reversed order by counting `j` upwards from its top bit. For eight
    // elements `j` runs 4, 2, 6, 1, 5, 3, 7, and the `i < j` test swaps each pair once instead of
    // swapping it back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const float ang = -2.0f * 3.14159265f / static_cast<float>(len);
        const std::complex<float> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<float> w(1, 0);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Dark blue through violet and magenta to warm yellow, on the game's night palette.
void Heat(float v, unsigned char* px) {
    v = std::clamp(v, 0.f, 1.f);
    const float stops[5][3] = {{11, 10, 26}, {60, 20, 120}, {180, 40, 140}, {255, 120, 60}, {255, 235, 140}};
    const float x = v * 4;
    // The cap at 3 keeps `i + 1` inside the table: v = 1 gives x = 4, so i = 3 and f = 1, which is
    // exactly the last stop.
    const int i = std::min(3, static_cast<int>(x));
    const float f = x - static_cast<float>(i);
    for (int c = 0; c < 3; ++c) px[c] = static_cast<unsigned char>(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f);
}

// The second character of a two-character type picks the colour, '1' being the first row. The
// clamp keeps other characters inside the table, and types of another length get the first colour.
void KindColour(const std::string& type, unsigned char* px) {
    static const unsigned char colours[8][3] = {{0, 229, 255}, {255, 61, 139}, {255, 200, 61}, {124, 77, 255},
                                                {255, 90, 40}, {255, 90, 40},  {255, 90, 40},  {127, 232, 255}};
    const int k = type.size() == 2 ? std::clamp(type[1] - '1', 0, 7) : 0;
    px[0] = colours[k][0], px[1] = colours[k][1], px[2] = colours[k][2];
}

}  // namespace

bool WriteSpectrogramPng(const std::vector<float>& mono, int sampleRate, const std::vector<Entry>& entries,
                         const std::string& path, std::string* error) {
    const int W = 1600, specH = 420, waveH = 110, tileH = 90, H = specH + waveH + tileH;
    std::vector<unsigned char> img(static_cast<size_t>(W * H * 3), 0);
    const double seconds = static_cast<double>(mono.size()) / sampleRate;
    if (seconds <= 0) {
        *error = "no audio to draw";
        return false;
    }
    const size_t N = 4096;
    std::vector<float> window(N);
    // A Hann window fades each block to zero at both ends, so the cut edges don't smear energy
    // across the spectrum.
    for (size_t i = 0; i < N; ++i)
        window[i] = 0.5f - 0.5f * std::cos(2 * 3.14159265f * static_cast<float>(i) / (N - 1));
    std::vector<std::complex<float>> buf(N);
    const double fLo = 30, fHi = std::min(16000.0, sampleRate / 2.0);
    for (int x = 0; x < W; ++x) {
        const long centre = static_cast<long>((x + 0.5) / W * static_cast<double>(mono.size()));
        for (size_t i = 0; i < N; ++i) {
            // The block is centred on the column's middle sample. Near the start and end of the
            // song it reaches past the audio, and those positions count as silence.
            const long s = centre - static_cast<long>(N / 2) + static_cast<long>(i);
            buf[i] = (s >= 0 && s < static_cast<long>(mono.size())) ? mono[static_cast<size_t>(s)] * window[i] : 0.f;
        }
        Fft(buf);
        for (int y = 0; y < specH; ++y) {
            // Rows are spaced evenly in pitch, with the highest frequency at the top. With limits
            // of 30 and 16000 Hz, halfway down is their geometric mean, about 693 Hz.
            const double f = fLo * std::pow(fHi / fLo, 1.0 - (y + 0.5) / specH);
            const double bin = f * N / sampleRate;
            const size_t b = std::min(N / 2 - 1, static_cast<size_t>(bin));
            float mag = std::abs(buf[b]);
            // At 44100 Hz a bin is about 10.8 Hz wide, so many low rows share one. Taking the
            // louder of two neighbours keeps a peak that falls between them visible.
            if (b + 1 < N / 2) mag = std::max(mag, std::abs(buf[b + 1]));
            const float db = 20 * std::log10(mag + 1e-9f);
            // Maps -30 dB to the darkest colour and +45 dB to the brightest. The tiny offset above
            // keeps the logarithm finite for silence.
            Heat((db + 30) / 75, &img[static_cast<size_t>((y * W + x) * 3)]);
        }
        // Waveform envelope below.
        const size_t s0 = static_cast<size_t>(static_cast<double>(x) / W * static_cast<double>(mono.size()));
        // One column's end is the next one's start, so no sample is skipped or counted twice.
        const size_t s1 = static_cast<size_t>(static_cast<double>(x + 1) / W * static_cast<double>(mono.size()));
        float lo = 0, hi = 0;
        for (size_t s = s0; s < s1 && s < mono.size(); ++s) lo = std::min(lo, mono[s]), hi = std::max(hi, mono[s]);
        const int mid = specH + waveH / 2;
        // Loud positive peaks go up, towards smaller y. At full scale the trace reaches 51 rows
        // either side of row 475, which stays inside the strip.
        const int y0 = mid - static_cast<int>(hi * (waveH / 2 - 4)), y1 = mid - static_cast<int>(lo * (waveH / 2 - 4));
        for (int y = specH; y < specH + waveH; ++y) {
            unsigned char* px = &img[static_cast<size_t>((y * W + x) * 3)];
            if (y >= y0 && y <= y1)
                px[0] = 0, px[1] = 229, px[2] = 255;
            else
                px[0] = 16, px[1] = 14, px[2] = 36;
        }
        for (int y = specH + waveH; y < H; ++y) {
            unsigned char* px = &img[static_cast<size_t>((y * W + x) * 3)];
            px[0] = 11, px[1] = 10, px[2] = 26;
        }
    }
    // Tiles: a tick per entry, its height the lateral position, diamonds as dots above.
    for (const Entry& e : entries) {
        const int x = static_cast<int>(e.time / seconds * W);
        // Entries before the start or past the end of the audio are skipped, as their column would
        // lie outside the image.
        if (x < 0 || x >= W) continue;
        unsigned char c[3];
        KindColour(e.type, c);
        const int top = specH + waveH + 8, bottom = H - 6;
        // A `posX` from -3 to 3 spans the strip from top to bottom, so 0 lands on row 576, midway
        // between 538 and 614.
        const int yPos = top + static_cast<int>((e.posX + 3) / 6 * (bottom - top));
        for (int y = top; y < bottom; ++y) {
            unsigned char* px = &img[static_cast<size_t>((y * W + x) * 3)];
            const bool mark = std::abs(y - yPos) <= 3;
            const float k = mark ? 1.f : 0.25f;
            px[0] = static_cast<unsigned char>(c[0] * k), px[1] = static_cast<unsigned char>(c[1] * k),
            px[2] = static_cast<unsigned char>(c[2] * k);
        }
        if (e.other == 1)
            for (int y = 0; y < specH; y += 3) {
                unsigned char* px = &img[static_cast<size_t>((y * W + x) * 3)];
                px[0] = 255, px[1] = 255, px[2] = 255;
            }
    }
    if (!stbi_write_png(path.c_str(), W, H, 3, img.data(), W * 3)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace mapdesign
