/*
 * Builds audio signals as float samples, encodes them to MP3 or WAV bytes in memory, and writes
 * bytes to disk on request. The drum generators mix hits into one mono buffer through `AddHit` and
 * clamp the sum at the end. They use no outside randomness: the noise generator's state starts
 * from a constant or the caller's seed and is handed from hit to hit, so equal arguments repeat
 * the same track.
 */
#include "TestAudio.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>

namespace testaudio {

std::vector<float> Sine(double hz, double seconds, int rate, int channels, float amplitude) {
    // Rounded rather than cut, so a product that lands just under a whole number does not lose a
    // frame: 0.1 s at 44100 Hz gives 4410.
    const long frames = std::lround(seconds * rate);
    std::vector<float> out(static_cast<std::size_t>(frames * channels));
    for (long i = 0; i < frames; ++i) {
        const float v = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
        for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(i * channels + c)] = v;
    }
    return out;
}

// The value rises by 1/frames with each frame and is the same in all channels, so it stays below
// 1. Ramp(4, 2) gives 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75; multiplying a value by `frames`
// gives back its position.
std::vector<float> Ramp(long frames, int channels) {
    std::vector<float> out(static_cast<std::size_t>(frames * channels));
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[static_cast<std::size_t>(i * channels + c)] = static_cast<float>(i) / static_cast<float>(frames);
    return out;
}

// Encodes in three steps whose order matters: the samples, then the flush that drains what the
// encoder still holds, then the tag frame, whose totals are known only after the flush. `pcm` is
// interleaved, and `channels` must be 1 or 2.
std::vector<unsigned char> EncodeMp3(const std::vector<float>& pcm, int channels, int rate, int kbps) {
    lame_t gf = lame_init();
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, 1);  // the LAME tag carries encoder delay and padding: gapless
    // An ID3 tag written at the front would move the first frame away from offset 0, where the
    // finished tag is copied below.
    lame_set_write_id3tag_automatic(gf, 0);
    lame_init_params(gf);
    const int frames = static_cast<int>(pcm.size() / static_cast<std::size_t>(channels));
    // LAME's worst case is 1.25 bytes per sample plus 7200; the rest leaves room for the flushed
    // tail. For 44100 frames this is 55125 + 7200 + 16384 = 78709 bytes, cut to the used size
    // later.
    std::vector<unsigned char> out(static_cast<std::size_t>(1.25 * frames + 7200 + 16384));
    int n = 0;
    if (channels == 2) {
        n = lame_encode_buffer_interleaved_ieee_float(gf, pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    } else {
        // A mono encoder ignores the right channel, so the same buffer serves for both arguments.
        n = lame_encode_buffer_ieee_float(gf, pcm.data(), pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    }
    if (n < 0) n = 0;
    std::size_t used = static_cast<std::size_t>(n);
    unsigned char tail[16384];
    const int f = lame_encode_flush(gf, tail, sizeof tail);
    if (f > 0) {
        out.resize(std::max(out.size(), used + static_cast<std::size_t>(f)));
        std::memcpy(out.data() + used, tail, static_cast<std::size_t>(f));
        used += static_cast<std::size_t>(f);
    }
    out.resize(used);
    unsigned char tag[4096];
    // With the tag enabled, LAME reserves the first frame of the stream for it. The finished frame
    // has the same size and replaces that one in place, so no audio moves.
    const std::size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= out.size()) std::memcpy(out.data(), tag, tagSize);
    lame_close(gf);
    return out;
}

// Writes the fields byte by byte, lowest byte first, so the result does not depend on the
// machine's byte order. The header takes 44 bytes, and the size after "RIFF" leaves out the first
// 8, hence 36 + dataBytes.
std::vector<unsigned char> EncodeWav16(const std::vector<float>& pcm, int channels, int rate) {
    std::vector<unsigned char> out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<unsigned char>(v));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(t[i]));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.reserve(44 + dataBytes);
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame in the next field: 48000 Hz stereo gives 192000 and
    // 4.
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    tag("data");
    u32(dataBytes);
    for (float s : pcm) {
        // Clamping comes first because a value beyond 1 would not fit in 16 bits. 1.0 becomes
        // 32767, -1.0 becomes -32767 and 0.5 becomes 16384.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        u16(static_cast<std::uint16_t>(v));
    }
    return out;
}

std::vector<unsigned char> SineMp3(double seconds, double hz, int rate, int channels) {
    return EncodeMp3(Sine(hz, seconds, rate, channels), channels, rate);
}

bool WriteFile(const std::filesystem::path& p, const std::vector<unsigned char>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zimvora-test-XXXXXX").string();
    // `mkdtemp` creates the folder and replaces the X characters in `tmpl` itself, so the string
    // must be writable and is read only afterwards.
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path_, ec);
}

namespace {

// Adds one drum hit at sample `at`: 0 kick (falling sine), 1 snare (noise and tone),
// 2 hat (short bright noise).
void AddHit(std::vector<float>& out, long at, int rate, int kind, unsigned& noise) {
    const double len = kind == 0 ? 0.18 : kind == 1 ? 0.14 : 0.04;
    const long n = static_cast<long>(len * rate);
    // The phase is summed step by step because the kick's pitch changes: it falls from 160 Hz
    // towards 50 Hz, and computing sin(2*pi*f*t) from the current pitch would bend the wave
    // wrongly.
    double phase = 0;
    for (long i = 0; i < n && at + i < static_cast<long>(out.size()); ++i) {
        if (at + i < 0) continue;
        const double t = static_cast<double>(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23, less 1, give a value from -1 up to just below 1. The
        // low bits are dropped because they are the least random in this kind of generator.
        const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        double v = 0;
        if (kind == 0) {
            phase += 2 * 3.14159265358979 * (50 + 110 * std::exp(-t * 30)) / rate;
            v = 0.9 * std::sin(phase) * std::exp(-t * 18);
        } else if (kind == 1) {
            phase += 2 * 3.14159265358979 * 190.0 / rate;
            v = (0.45 * white + 0.3 * std::sin(phase)) * std::exp(-t * 28);
        } else {
            v = 0.18 * white * std::exp(-t * 110);
        }
        // Adds instead of assigning, so hits may overlap each other and the pad.
        out[static_cast<size_t>(at + i)] += static_cast<float>(v);
    }
}

}  // namespace

std::vector<float> BeatTrack(double bpm, double seconds, int rate, std::vector<double>* beats) {
    std::vector<float> out(static_cast<size_t>(seconds * rate), 0.f);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0.04f * static_cast<float>(std::sin(2 * 3.14159265358979 * 220.0 * static_cast<double>(i) / rate));
    unsigned noise = 12345;
    const double period = 60.0 / bpm;
    const double first = 0.5;
    if (beats) beats->clear();
    for (int k = 0;; ++k) {
        // Computed from `k`, not by repeated adding, so rounding errors do not build up. At 120
        // bpm and 10 s the beats run from 0.5 to 9.5 in steps of 0.5, 19 in all. A track shorter
        // than 1 s gets none.
        const double t = first + k * period;
        if (t > seconds - 0.5) break;
        if (beats) beats->push_back(t);
        const long at = static_cast<long>(std::lround(t * rate));
        AddHit(out, at, rate, 0, noise);
        // `k` counts from 0, so odd values are beats 2 and 4 of each bar.
        if (k % 2 == 1) AddHit(out, at, rate, 1, noise);
        AddHit(out, at + static_cast<long>(std::lround(period * 0.5 * rate)), rate, 2, noise);
    }
    for (float& v : out) v = std::clamp(v, -1.f, 1.f);
    return out;
}

std::vector<float> RandomHits(double seconds, int rate, unsigned seed) {
    std::vector<float> out(static_cast<size_t>(seconds * rate), 0.f);
    unsigned noise = seed * 2654435761u + 1;
    double t = 0.3;
    while (t < seconds - 0.5) {
        // The top two bits modulo 2 choose kind 0 or 1, so no hat occurs here.
        AddHit(out, static_cast<long>(t * rate), rate, static_cast<int>(noise >> 30) % 2, noise);
        noise = noise * 1664525u + 1013904223u;
        // The fraction lies in [0, 1), so the gap is at least 0.15 s and below 1.1 s. A fraction
        // of 0.5 gives 0.625 s.
        t += 0.15 + 0.95 * static_cast<double>(noise >> 8) / 16777216.0;
    }
    for (float& v : out) v = std::clamp(v, -1.f, 1.f);
    return out;
}

}  // namespace testaudio
