/*
 * Turns an MP3 file into float samples held wholly in memory, with two read loops over one shared
 * decoder setup. The lenient loop hands blocks to a callback, and the mono and stereo decoders
 * differ in what that callback stores. The checked loop opens the decoder in strict mode, mixes to
 * mono itself, reads the tags once the audio is through and sorts failures into a DecodeProblem. A
 * failure can leave partial samples in the output, so callers must go by the returned bool.
 */
#include "data/mapdesign/AudioDecode.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace mapdesign {

namespace {

using Handle = std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)>;

void CloseAndDelete(mpg123_handle* h) {
    if (!h) return;
    mpg123_close(h);
    mpg123_delete(h);
}

// A decoder for `path` giving float samples at the file's own rate. `strict` turns off
// resynchronisation, so damaged bytes are an error instead of a silent skip.
Handle OpenDecoder(const std::string& path, bool strict, std::string* error, bool* opened) {
    // Runs once per process, and its result is remembered: if it fails, later calls fail too.
    static const bool initialised = mpg123_init() == MPG123_OK;
    *opened = false;
    if (!initialised) {
        *error = "mpg123: cannot initialise";
        return Handle(nullptr, CloseAndDelete);
    }
    int err = MPG123_OK;
    Handle mh(mpg123_new(nullptr, &err), CloseAndDelete);
    if (!mh) {
        *error = std::string("mpg123: ") + mpg123_plain_strerror(err);
        return mh;
    }
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | (strict ? MPG123_NO_RESYNC : 0), 0);
    // Clears the accepted formats, then allows float alone at each rate the library lists. The
    // read loops rely on this when they treat the byte buffer as floats.
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    size_t nrates = 0;
    mpg123_rates(&rates, &nrates);
    for (size_t i = 0; i < nrates; ++i)
        mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh.get(), path.c_str()) != MPG123_OK) {
        *error = "cannot open " + path + ": " + mpg123_strerror(mh.get());
        // The message is built while mh is still alive. An empty handle is returned because
        // callers test the handle, and mh is not null here.
        return Handle(nullptr, CloseAndDelete);
    }
    *opened = true;
    return mh;
}

// Decodes the whole file, handing each block of interleaved float frames to `sink`.
template <typename Sink>
bool DecodeFrames(const std::string& path, int* sampleRate, std::string* error, Sink&& sink) {
    bool opened = false;
    Handle mh = OpenDecoder(path, false, error, &opened);
    if (!mh) return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK || channels < 1) {
        *error = "not an MP3 stream: " + path;
        return false;
    }
    *sampleRate = static_cast<int>(rate);
    // 65536 bytes hold 16384 floats, which is 8192 stereo frames or 16384 mono ones per read.
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(mh.get(), buf.data(), buf.size(), &done);
        const float* f = reinterpret_cast<const float*>(buf.data());
        // Handed on before r is examined, since a read that reports the end or an error may still
        // have delivered bytes. With done at 0 the sink gets zero frames.
        sink(f, done / sizeof(float) / static_cast<size_t>(channels), channels);
        if (r == MPG123_DONE) break;
        if (r == MPG123_NEW_FORMAT) continue;
        if (r != MPG123_OK) {
            *error = "decoding " + path + " failed: " + mpg123_strerror(mh.get());
            return false;
        }
    }
    return true;
}

// ID3v1 fields are Latin-1, padded with NULs or blanks.
std::string Latin1ToUtf8(const char* field, size_t size) {
    std::string out;
    // The size bound matters because a field filled to its last byte has no closing NUL.
    for (size_t i = 0; i < size && field[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Latin-1 codes equal Unicode code points, so two UTF-8 bytes are enough: 0xE9 becomes
            // 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string TagText(const mpg123_string* s) {
    if (!s || !s->p || s->fill == 0) return {};
    // Stops at the first NUL, so a terminator counted in fill stays out of the text, and never
    // reads past fill.
    return std::string(s->p, strnlen(s->p, s->fill));
}

void ReadTags(mpg123_handle* mh, Mp3Facts* facts) {
    mpg123_id3v1* v1 = nullptr;
    mpg123_id3v2* v2 = nullptr;
    if (mpg123_id3(mh, &v1, &v2) != MPG123_OK) return;
    if (v2) {
        facts->title = TagText(v2->title);
        facts->artist = TagText(v2->artist);
    }
    if (v1) {
        // The fallback works per field: a title from ID3v2 can stand beside an artist from ID3v1.
        if (facts->title.empty()) facts->title = Latin1ToUtf8(v1->title, sizeof v1->title);
        if (facts->artist.empty()) facts->artist = Latin1ToUtf8(v1->artist, sizeof v1->artist);
    }
}

}  // namespace

// An empty `progress` is allowed. The declared length is stored before decoding and the tags after
// it, so a Corrupt result has no title or artist, while a Truncated one keeps whatever tags were
// found.
bool DecodeMp3Checked(const std::string& path, MonoAudio* out, Mp3Facts* facts, const DecodeProgress& progress,
                      DecodeProblem* problem, std::string* error) {
    out->samples.clear();
    *facts = Mp3Facts{};
    *problem = DecodeProblem::None;
    bool opened = false;
    Handle mh = OpenDecoder(path, true, error, &opened);
    if (!mh) {
        *problem = DecodeProblem::Unreadable;
        return false;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK || channels < 1 || rate <= 0) {
        *problem = DecodeProblem::NotMp3;
        *error = "not an MP3 stream";
        return false;
    }
    out->sampleRate = static_cast<int>(rate);
    // With a Xing/LAME header the length is the header's frame count (exact, and what a
    // cut file no longer holds); without one it is estimated from the file's size.
    const off_t declared = mpg123_length(mh.get());
    long flags = 0;
    double dummy = 0;
    mpg123_getstate(mh.get(), MPG123_ACCURATE, &flags, &dummy);
    // Only an exact length can prove a file truncated. An estimate still sizes the buffer and
    // drives the progress share.
    const bool exactLength = flags != 0;
    if (declared > 0) facts->declaredSeconds = static_cast<double>(declared) / static_cast<double>(rate);
    out->samples.reserve(declared > 0 ? static_cast<size_t>(declared) : 0);
    std::vector<unsigned char> buf(1 << 16);
    const size_t ch = static_cast<size_t>(channels);
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(mh.get(), buf.data(), buf.size(), &done);
        const float* f = reinterpret_cast<const float*>(buf.data());
        const size_t frames = done / sizeof(float) / ch;
        for (size_t i = 0; i < frames; ++i) {
            float sum = 0;
            for (size_t c = 0; c < ch; ++c) sum += f[i * ch + c];
            // Averaging keeps the mix within the range of its channels: 0.5 and -0.25 give 0.125.
            out->samples.push_back(sum / static_cast<float>(channels));
        }
        if (r == MPG123_DONE) break;
        if (r == MPG123_NEW_FORMAT) {
            long r2 = 0;
            int c2 = 0, e2 = 0;
            mpg123_getformat(mh.get(), &r2, &c2, &e2);
            // A notice that repeats the same rate and channel count is let through. A real change
            // is refused, because one sampleRate has to describe all the samples.
            if (r2 != rate || c2 != channels) {
                *problem = DecodeProblem::Corrupt;
                *error = "the stream changes its format midway";
                return false;
            }
            continue;
        }
        if (r != MPG123_OK) {
            *problem = DecodeProblem::Corrupt;
            *error = std::string("the stream is damaged: ") + mpg123_strerror(mh.get());
            return false;
        }
        // Asked once per buffer. The share is capped because an estimated length can be too low,
        // and with no known length the callback is first asked after the loop.
        if (progress && declared > 0 &&
            !progress(std::min(1.0, static_cast<double>(out->samples.size()) / static_cast<double>(declared)))) {
            *problem = DecodeProblem::Cancelled;
            *error = "cancelled";
            return false;
        }
    }
    ReadTags(mh.get(), facts);
    if (out->samples.empty()) {
        *problem = DecodeProblem::NotMp3;
        *error = "no audio in the file";
        return false;
    }
    // Two frames of slack: a last frame cut midway is dropped by the decoder.
    const off_t slack = 2 * 1152;
    // With 1000000 declared frames and a slack of 2304, 997696 samples pass and 997695 are
    // Truncated.
    if (exactLength && declared > 0 && static_cast<off_t>(out->samples.size()) + slack < declared) {
        *problem = DecodeProblem::Truncated;
        *error = "the file ends early: " + std::to_string(out->samples.size() * 100 / static_cast<size_t>(declared)) +
                 "% of its declared length";
        return false;
    }
    // A successful decode with a callback always ends on 1.0, and a refusal here still cancels the
    // finished result.
    if (progress && !progress(1.0)) {
        *problem = DecodeProblem::Cancelled;
        *error = "cancelled";
        return false;
    }
    return true;
}

// Lenient: damaged stretches are skipped and the length is not compared with the header, so a cut
// file still succeeds with what it holds.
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
            // For stereo, frame 3 takes f[6] and f[7]. For mono the offset is 0, so both sides
            // read the same sample.
            out->right.push_back(f[i * ch + (ch > 1 ? 1 : 0)]);
        }
    });
    if (!ok) return false;
    // Checking one side is enough, since each frame adds a sample to both.
    if (out->left.empty()) {
        *error = "no audio in " + path;
        return false;
    }
    return true;
}

}  // namespace mapdesign
