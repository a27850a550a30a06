/*
 * Turns an MP3 into float samples through libmpg123. One template opens the file, fixes the output
 * format and runs the read loop, while the mono and stereo entry points each pass a callback that
 * stores the frames their own way. Both clear their vectors first, and an error midway leaves what
 * was decoded so far in them, so the returned bool decides whether the output counts. A decode
 * that yields no samples is reported as a failure too.
 */
#include "AudioDecode.h"

#include <mpg123.h>

#include <memory>

namespace mapdesign {

namespace {

// Decodes the whole file, handing each block of interleaved float frames to `sink`.
template <typename Sink>
bool DecodeFrames(const std::string& path, int* sampleRate, std::string* error, Sink&& sink) {
    // The static belongs to one template instantiation, and each lambda passed in has its own
    // type, so the mono and stereo paths each hold their own flag.
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised) {
        *error = "mpg123: cannot initialise";
        return false;
    }
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, &err), mpg123_delete);
    if (!mh) {
        *error = std::string("mpg123: ") + mpg123_plain_strerror(err);
        return false;
    }
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // The format table is emptied and refilled with float output at every rate the library lists.
    // The file therefore keeps its own rate, and the byte buffer can be read as floats below.
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    size_t nrates = 0;
    mpg123_rates(&rates, &nrates);
    for (size_t i = 0; i < nrates; ++i)
        mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh.get(), path.c_str()) != MPG123_OK) {
        *error = "cannot open " + path + ": " + mpg123_strerror(mh.get());
        return false;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK || channels < 1) {
        *error = "not an MP3 stream: " + path;
        mpg123_close(mh.get());
        return false;
    }
    *sampleRate = static_cast<int>(rate);
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(mh.get(), buf.data(), buf.size(), &done);
        const float* f = reinterpret_cast<const float*>(buf.data());
        // The sink runs before the result is checked, because a read may return its last bytes
        // together with a status other than OK. `done` counts bytes: a full buffer of 65536 in
        // stereo is 16384 floats, or 8192 frames.
        sink(f, done / sizeof(float) / static_cast<size_t>(channels), channels);
        if (r == MPG123_DONE) break;
        if (r == MPG123_NEW_FORMAT) continue;
        if (r != MPG123_OK) {
            *error = "decoding " + path + " failed: " + mpg123_strerror(mh.get());
            mpg123_close(mh.get());
            return false;
        }
    }
    mpg123_close(mh.get());
    return true;
}

}  // namespace

bool DecodeMp3(const std::string& path, MonoAudio* out, std::string* error) {
    out->samples.clear();
    const bool ok = DecodeFrames(path, &out->sampleRate, error, [&](const float* f, size_t frames, int channels) {
        for (size_t i = 0; i < frames; ++i) {
            float s = 0;
            for (int c = 0; c < channels; ++c) s += f[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            out->samples.push_back(s / static_cast<float>(channels));
        }
    });
    if (!ok) return false;
    if (out->samples.empty()) {
        *error = "no audio in " + path;
        return false;
    }
    return true;
}

bool DecodeMp3Stereo(const std::string& path, StereoSamples* out, std::string* error) {
    out->left.clear();
    out->right.clear();
    const bool ok = DecodeFrames(path, &out->sampleRate, error, [&](const float* f, size_t frames, int channels) {
        const size_t ch = static_cast<size_t>(channels);
        for (size_t i = 0; i < frames; ++i) {
            out->left.push_back(f[i * ch]);
            out->right.push_back(f[i * ch + (ch > 1 ? 1 : 0)]);
        }
    });
    if (!ok) return false;
    if (out->left.empty()) {
        *error = "no audio in " + path;
        return false;
    }
    return true;
}

}  // namespace mapdesign
