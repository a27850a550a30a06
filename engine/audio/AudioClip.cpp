/*
 * Turns WAV and MP3 data into clips of 16-bit stereo and serves their samples as floats. WAV files
 * and short MP3s are decoded whole into data_; an MP3 whose decoded size passes kStreamAboveBytes
 * keeps its compressed bytes or open file and is decoded while it is read. A streamed read goes
 * through a reader's Frames, which answers from the decoder's window and seeks or decodes on when
 * the window falls short. Readers borrow decoders from the clip's idle pool and hand them back on
 * Reset. AudioClipLoad runs the same decoding on a worker thread.
 */
#include "engine/audio/AudioClip.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {

// A null `error` means the caller does not want the reason.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// libmpg123 reads through these so that a clip decodes with seeking, which gapless decoding
// and the exact-length scan need: from memory, or from an open file (fd >= 0, each decoder
// with its own position).
struct MemorySource {
    // Not owned: the bytes must outlive the decoder. Null when the source is a file.
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
    int fd = -1;
};

mpg123_ssize_t MemRead(void* handle, void* buf, size_t count) {
    auto* m = static_cast<MemorySource*>(handle);
    // Clipped to what is left, so at the end of the source the read returns 0, which libmpg123
    // takes as end of file.
    const std::size_t n = std::min(count, m->size - m->pos);
    if (m->fd >= 0) {
        std::size_t got = 0;
        while (got < n) {
            // pread takes its own offset and leaves the descriptor's position alone, so several
            // decoders can share one fd without moving each other.
            const ssize_t r = ::pread(m->fd, static_cast<char*>(buf) + got, n - got, static_cast<off_t>(m->pos + got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return -1;
            // The file is shorter than the size taken when it was opened; the bytes read so far
            // are returned as a short read.
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        m->pos += got;
        return static_cast<mpg123_ssize_t>(got);
    }
    std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

// Same contract as lseek: returns the new position, or -1 and leaves `pos` where it was. SEEK_SET
// keeps the base of 0.
off_t MemSeek(void* handle, off_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(handle);
    long long base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<long long>(m->pos);
    else if (whence == SEEK_END)
        base = static_cast<long long>(m->size);
    const long long target = base + offset;
    // The end itself is a legal position. Keeping `pos` within 0..size is what stops `size - pos`
    // in MemRead from wrapping round.
    if (target < 0 || target > static_cast<long long>(m->size)) return -1;
    m->pos = static_cast<std::size_t>(target);
    return static_cast<off_t>(target);
}

// Bytes 4 to 7 hold the RIFF size and are not checked, hence the 12 bytes needed.
bool LooksLikeWav(const unsigned char* b, std::size_t n) {
    return n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0;
}

// Several worker threads may open their first decoder at the same moment; the flag lets one of
// them run mpg123_init while the others wait.
std::once_flag mpg123Once;

// Longest read a reader serves from its window at once, and the window's size: reads on
// decode ahead until the window is full, so a stream decodes in batches of MP3 frames.
constexpr int kReadFrames = 4096;
// 12288 frames. After a full window, three reads of 4096 in a row are served from a single
// decoding batch.
constexpr int kWindowFrames = 3 * kReadFrames;
// A read this far past the decoded position decodes on to it rather than seeking.
constexpr std::int64_t kDecodeOnFrames = 4 * 1152;
// Idle decoders a streamed clip keeps for its next readers.
constexpr std::size_t kIdleDecoders = 3;

}  // namespace

// libmpg123 on a clip's compressed bytes, with the window of decoded stereo frames a
// reader serves from.
struct Mp3Decoder {
    mpg123_handle* mh = nullptr;
    // The handle keeps a pointer to this field, so it must not move while the stream is open. That
    // is why a decoder lives on the heap and cannot be copied.
    MemorySource src{};
    long rate = 0;
    int channels = 2;
    // Left empty until the first read through Frames, so a decoder that just runs DecodeAll does
    // not pay for it.
    std::vector<std::int16_t> window;  // interleaved stereo
    std::vector<std::int16_t> mono;    // a mono file's samples before they are doubled
    std::int64_t winStart = 0;         // clip frame of window[0]
    std::int64_t winFrames = 0;        // frames in the window; the decoder is at their end
    bool positioned = false;           // false: the next read seeks
    bool warned = false;               // a damaged stretch has been logged

    Mp3Decoder() = default;
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;
    ~Mp3Decoder() {
        if (mh) {
            mpg123_close(mh);
            mpg123_delete(mh);
        }
    }

    // Opens the stream (16-bit output at its own rate) and scans it, which gives the exact
    // length and the frame index that seeks go through. nullptr with the reason on failure.
    static std::unique_ptr<Mp3Decoder> Open(const unsigned char* bytes, std::size_t size, std::string* error) {
        return Open(MemorySource{bytes, size, 0}, error);
    }
    static std::unique_ptr<Mp3Decoder> Open(MemorySource source, std::string* error) {
        // Must come before mpg123_new, which older libmpg123 releases refuse without it.
        std::call_once(mpg123Once, [] { mpg123_init(); });
        auto d = std::make_unique<Mp3Decoder>();
        int err = MPG123_OK;
        d->mh = mpg123_new(nullptr, &err);
        if (!d->mh) {
            SetError(error, std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(err));
            return nullptr;
        }
        mpg123_handle* mh = d->mh;
        // Quiet: a broken download must not spray the console; the caller logs one line.
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
        // Clears the default output formats, then allows 16-bit mono and stereo at each rate the
        // library knows. The decoder then keeps the file's own rate and channel count, and
        // `channels` is 1 or 2.
        mpg123_format_none(mh);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // Copied into the decoder before opening, because the handle reads through this address
        // for as long as it lives.
        d->src = source;
        mpg123_replace_reader_handle(mh, MemRead, MemSeek, nullptr);
        if (mpg123_open_handle(mh, &d->src) != MPG123_OK) {
            SetError(error, std::string("not MPEG audio: ") + mpg123_strerror(mh));
            return nullptr;
        }
        int encoding = 0;
        if (mpg123_getformat(mh, &d->rate, &d->channels, &encoding) != MPG123_OK || d->rate <= 0 || d->channels < 1) {
            SetError(error, std::string("not MPEG audio: ") + mpg123_strerror(mh));
            return nullptr;
        }
        mpg123_scan(mh);
        return d;
    }

    // Decodes the whole stream from the start, handing each piece of interleaved samples (in
    // the file's channel count) to `sink`. False with the reason when the stream is broken,
    // changes format or the decode is cancelled.
    template <class Sink>
    bool DecodeAll(Sink&& sink, std::string* error, const std::atomic<bool>* cancel) {
        std::vector<std::int16_t> buf(8192);
        for (;;) {
            // Checked before each piece of 8192 samples, so a cancel takes effect after one piece
            // at most. Relaxed order is enough, as no other data depends on the flag.
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                SetError(error, "decode cancelled");
                return false;
            }
            size_t got = 0;
            const int r = mpg123_read(mh, buf.data(), buf.size() * sizeof(std::int16_t), &got);
            // Called before the result is looked at, since the last piece can arrive together with
            // MPG123_DONE. `got` may be 0.
            sink(buf.data(), got / sizeof(std::int16_t));
            if (r == MPG123_DONE) return true;
            // libmpg123 also reports a "new" format that equals the old one, for example at the
            // start of a stream. Just a real change of rate or channels is refused, because a clip
            // has a single rate and layout.
            if (r == MPG123_NEW_FORMAT) {
                long r2 = 0;
                int c2 = 0, e2 = 0;
                mpg123_getformat(mh, &r2, &c2, &e2);
                if (r2 != rate || c2 != channels) {
                    SetError(error, "MPEG audio changes format midway");
                    return false;
                }
                continue;
            }
            if (r != MPG123_OK) {
                SetError(error, std::string("broken MPEG audio: ") + mpg123_strerror(mh));
                return false;
            }
        }
    }

    // Decodes on at the end of the window, at most `frames` stereo frames (fewer at the
    // end of the stream). Returns the frames added, or -1 on a decode error.
    std::int64_t DecodeOn(std::int64_t frames) {
        // Room left behind the valid frames. The caller drops used frames from the front first;
        // with a full window this is 0 and nothing is decoded.
        const std::size_t room = window.size() / 2 - static_cast<std::size_t>(winFrames);
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(frames, static_cast<std::int64_t>(room)));
        std::int16_t* at = window.data() + winFrames * 2;
        std::int16_t* into = at;
        std::size_t bytes = want * 2 * sizeof(std::int16_t);
        // Mono goes through a side buffer and is doubled afterwards, so `bytes` counts one sample
        // a frame here and two in the stereo case.
        if (channels == 1) {
            mono.resize(want);
            into = mono.data();
            bytes = want * sizeof(std::int16_t);
        }
        std::size_t total = 0;
        int r = MPG123_OK;
        while (total < bytes) {
            size_t got = 0;
            r = mpg123_read(mh, reinterpret_cast<unsigned char*>(into) + total, bytes - total, &got);
            total += got;
            if (r == MPG123_NEW_FORMAT) continue;  // the load refused format changes
            if (r != MPG123_OK) break;
        }
        // `total` is in bytes: 4608 bytes are 1152 stereo frames or 2304 mono ones.
        const std::size_t n = total / sizeof(std::int16_t) / static_cast<std::size_t>(channels);
        if (channels == 1)
            for (std::size_t i = 0; i < n; ++i) at[i * 2] = at[i * 2 + 1] = mono[i];
        // Frames decoded before an error are counted too, so the caller can still play them
        // although it gets -1.
        winFrames += static_cast<std::int64_t>(n);
        if (r != MPG123_OK && r != MPG123_DONE && r != MPG123_NEW_FORMAT) return -1;
        return static_cast<std::int64_t>(n);
    }
};

// The inner clamp keeps infinities and huge values inside what lround can return; the outer one
// fits the result to 16 bits. 0.5 gives 16384, 1.0 gives 32768 and is cut to 32767, and -1.0 gives
// -32768 exactly.
std::int16_t AudioClip::ToPcm16(float v) {
    if (!(v == v)) return 0;  // NaN
    return static_cast<std::int16_t>(std::clamp(std::lround(std::clamp(v, -2.0f, 2.0f) * 32768.0f), -32768L, 32767L));
}

AudioClip::AudioClip(std::string name, int frequency, const std::vector<float>& stereoSamples)
    : name_(std::move(name)),
      frequency_(frequency > 0 ? frequency : 44100),
      frames_(static_cast<std::int64_t>(stereoSamples.size() / kChannels)) {
    // Sized from whole frames, so a left-over sample that does not fill a frame is dropped.
    data_.resize(static_cast<std::size_t>(frames_) * kChannels);
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i] = ToPcm16(stereoSamples[i]);
}

// Members are initialised in the order the class declares them, so frames_ must be declared ahead
// of data_: it takes the vector's size before data_ moves the vector away.
AudioClip::AudioClip(std::string name, int frequency, std::vector<std::int16_t> stereoPcm16)
    : name_(std::move(name)),
      frequency_(frequency > 0 ? frequency : 44100),
      frames_(static_cast<std::int64_t>(stereoPcm16.size() / kChannels)),
      data_(std::move(stereoPcm16)) {
    data_.resize(static_cast<std::size_t>(frames_) * kChannels);
}

// The length cannot be derived from compressed bytes, so the caller passes the count it got by
// decoding the stream once.
AudioClip::AudioClip(std::string name, int frequency, std::int64_t frames, std::vector<unsigned char> mp3)
    : name_(std::move(name)),
      frequency_(frequency > 0 ? frequency : 44100),
      frames_(std::max<std::int64_t>(frames, 0)),
      mp3_(std::move(mp3)) {}

AudioClip::AudioClip(std::string name, int frequency, std::int64_t frames, std::shared_ptr<const StreamFile> file)
    : name_(std::move(name)),
      frequency_(frequency > 0 ? frequency : 44100),
      frames_(std::max<std::int64_t>(frames, 0)),
      file_(std::move(file)) {}

// The clip shares ownership of this object, so the descriptor closes with its last holder, after a
// failed load as well as at the end of a clip. A negative fd was never opened.
AudioClip::StreamFile::~StreamFile() {
    if (fd >= 0) ::close(fd);
}

AudioClip::~AudioClip() {
    shared_.reset();  // hands its decoder back to idle_ before that goes
}

// The in-memory path indexes data_ directly, so the range must lie inside the clip. The streamed
// path goes through one shared reader, under a lock held while it decodes: callers wait for one
// another, and callers at distant positions make it seek back and forth. An AudioClipReader of
// one's own avoids both.
void AudioClip::Read(std::int64_t frame, int count, float* out) const {
    if (streamed()) {
        std::lock_guard lock(sharedMutex_);
        if (!shared_) shared_ = std::make_unique<AudioClipReader>();
        // A raw pointer on purpose: the clip owns this reader, and a shared_ptr back to the clip
        // would keep it alive for ever.
        shared_->clip_raw_ = this;
        shared_->Read(frame, count, out);
        return;
    }
    const std::int16_t* s = data_.data() + frame * kChannels;
    for (int i = 0; i < count * kChannels; ++i) out[i] = static_cast<float>(s[i]) * kToFloat;
}

void AudioClip::MixInto(std::int64_t frame, int count, float gain, float* out) const {
    if (streamed()) {
        std::lock_guard lock(sharedMutex_);
        if (!shared_) shared_ = std::make_unique<AudioClipReader>();
        shared_->clip_raw_ = this;
        shared_->MixInto(frame, count, gain, out);
        return;
    }
    const std::int16_t* s = data_.data() + frame * kChannels;
    // Gain and the 16-bit scale are folded into one factor, which saves a multiplication per
    // sample.
    const float g = gain * kToFloat;
    for (int i = 0; i < count * kChannels; ++i) out[i] += static_cast<float>(s[i]) * g;
}

// Reads one frame through the shared reader. The mask maps the channel to 0 or 1, so channel 2
// gives the left sample again; outside the stream the result is 0.
float AudioClip::SampleStreamed(std::int64_t frame, int channel) const {
    float two[2] = {0, 0};
    Read(frame, 1, two);
    return two[channel & 1];
}

// Gives the most recently returned idle decoder, or opens a new one. The lock covers the pool
// alone, because opening scans the whole stream and would hold up other readers. A null result has
// already been logged.
std::unique_ptr<Mp3Decoder> AudioClip::TakeDecoder() const {
    {
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            auto d = std::move(idle_.back());
            idle_.pop_back();
            return d;
        }
    }
    std::string error;
    auto d = file_ ? Mp3Decoder::Open(MemorySource{nullptr, file_->size, 0, file_->fd}, &error)
                   : Mp3Decoder::Open(mp3_.data(), mp3_.size(), &error);
    if (!d) Log::Warning("audio: cannot reopen the stream of " + name_ + ": " + error);
    return d;
}

// A returned decoder keeps its window and position, so a next reader that starts nearby goes on
// without a seek. When the pool is full the decoder is closed instead.
void AudioClip::ReturnDecoder(std::unique_ptr<Mp3Decoder> d) const {
    if (!d) return;
    std::lock_guard lock(poolMutex_);
    if (idle_.size() < kIdleDecoders) idle_.push_back(std::move(d));
}

// ---- readers ----

AudioClipReader::AudioClipReader() = default;
AudioClipReader::AudioClipReader(std::shared_ptr<const AudioClip> clip) { Reset(std::move(clip)); }
AudioClipReader::~AudioClipReader() { Reset(nullptr); }

// Switches the reader to another clip, or to none. Giving it the clip it already has keeps the
// decoder and its position.
void AudioClipReader::Reset(std::shared_ptr<const AudioClip> clip) {
    if (clip.get() == target()) {
        clip_ = std::move(clip);
        return;
    }
    // Must happen while the old clip is still held: the decoder reads that clip's bytes or file
    // and belongs in its pool, and replacing clip_ may destroy the clip.
    if (dec_ && target()) target()->ReturnDecoder(std::move(dec_));
    dec_.reset();
    // Lets the new clip try to open a decoder even if the old one could not.
    noDecoder_ = false;
    clip_ = std::move(clip);
    clip_raw_ = nullptr;
}

// Splits the request into blocks that Frames can serve: 10000 frames become 4096, 4096 and 1808. A
// block that Frames cannot give is written as silence; without a clip `out` is left as it was.
void AudioClipReader::Read(std::int64_t frame, int count, float* out) {
    const AudioClip* c = target();
    while (c && count > 0) {
        const int n = std::min(count, kReadFrames);
        if (const std::int16_t* s = Frames(frame, n))
            for (int i = 0; i < n * 2; ++i) out[i] = static_cast<float>(s[i]) * AudioClip::kToFloat;
        else
            std::fill(out, out + n * 2, 0.0f);
        frame += n;
        count -= n;
        out += n * 2;
    }
}

// Works in blocks like Read, but adds to `out`, so a block without data needs no work at all.
void AudioClipReader::MixInto(std::int64_t frame, int count, float gain, float* out) {
    const AudioClip* c = target();
    const float g = gain * AudioClip::kToFloat;
    while (c && count > 0) {
        const int n = std::min(count, kReadFrames);
        if (const std::int16_t* s = Frames(frame, n))
            for (int i = 0; i < n * 2; ++i) out[i] += static_cast<float>(s[i]) * g;
        frame += n;
        count -= n;
        out += n * 2;
    }
}

// Empties the window and moves the decoder to `frame` or a little before it. Landing later is
// refused, as the skipped frames could not be made up by decoding on. Failures are logged once per
// decoder.
bool AudioClipReader::Seek(std::int64_t frame) {
    Mp3Decoder& d = *dec_;
    ++seeks_;
    d.winStart = frame;
    d.winFrames = 0;
    const off_t at = mpg123_seek(d.mh, static_cast<off_t>(frame), SEEK_SET);
    if (at < 0 || at > frame) {
        if (!d.warned)
            Log::Warning("audio: " + target()->name() + ": cannot seek to " +
                         std::to_string(static_cast<double>(frame) / target()->frequency()) + " s (" +
                         mpg123_strerror(d.mh) + "); silence there");
        d.warned = true;
        return false;
    }
    d.winStart = at;  // before `frame` at worst: Frames decodes on to it
    d.positioned = true;
    return true;
}

// Returns `count` interleaved stereo frames starting at `frame`, or nullptr for silence. For a
// streamed clip the pointer goes into the window and holds until the next call, and `count` must
// fit the window; Read and MixInto stay within kReadFrames. An in-memory clip gives nullptr for a
// range that crosses its end, while a streamed one pads the tail with zeros.
const std::int16_t* AudioClipReader::Frames(std::int64_t frame, int count) {
    const AudioClip* c = target();
    if (!c->streamed()) {
        if (frame < 0 || frame + count > c->samples()) return nullptr;
        return c->data_.data() + frame * AudioClip::kChannels;
    }
    if (frame < 0 || frame >= c->samples()) return nullptr;
    if (!dec_ && !noDecoder_) {
        dec_ = c->TakeDecoder();
        // Remembers the failure, so that a broken stream is not reopened, scanned and logged again
        // on every read.
        noDecoder_ = !dec_;
    }
    if (!dec_) return nullptr;
    Mp3Decoder& d = *dec_;
    if (d.window.empty()) d.window.assign(static_cast<std::size_t>(kWindowFrames) * 2, 0);
    const std::int64_t end = frame + count;
    // The usual case: the range is already decoded.
    if (d.positioned && frame >= d.winStart && end <= d.winStart + d.winFrames)
        return d.window.data() + (frame - d.winStart) * 2;
    // With a window of frames 0 to 12288, a read at 15000 decodes on, while one at 17000 lies past
    // 12288 + 4608 = 16896 and seeks. A read before the window has to seek, since the decoder just
    // runs forward.
    if (!d.positioned || frame < d.winStart || frame > d.winStart + d.winFrames + kDecodeOnFrames) {
        if (!Seek(frame)) return nullptr;
    }
    // Drop what lies before `frame`, then decode on until the window holds the whole read.
    for (;;) {
        // Say the window holds 0 to 12288 and the read is 10000 to 14096: 10000 frames go, 2288
        // move to the front, and up to 10000 new ones fill the space behind them. Straight after a
        // seek the window is empty and nothing is dropped.
        const std::int64_t drop = std::min(frame - d.winStart, d.winFrames);
        if (drop > 0) {
            std::copy(d.window.begin() + drop * 2, d.window.begin() + d.winFrames * 2, d.window.begin());
            d.winStart += drop;
            d.winFrames -= drop;
        }
        if (d.winStart + d.winFrames >= end) break;
        // Reading on fills the whole window (the lead); skipping ahead decodes only to `frame`.
        const std::int64_t got = d.DecodeOn(kWindowFrames);
        if (got < 0) {
            if (!d.warned)
                Log::Warning("audio: " + c->name() + ": damaged MPEG data near " +
                             std::to_string(static_cast<double>(d.winStart + d.winFrames) / c->frequency()) + " s (" +
                             mpg123_strerror(d.mh) + "); silence there");
            d.warned = true;
            break;
        }
        // Without this the loop would spin for ever at the end of the stream.
        if (got == 0) break;  // the stream ended early
    }
    if (d.winStart > frame || d.winStart + d.winFrames < end) {
        // A damaged stretch or an early end: what is missing reads as silence, and the next
        // read seeks afresh (past the damage).
        d.positioned = false;
        // None of the wanted frames was decoded.
        if (d.winStart > frame || d.winStart + d.winFrames <= frame) return nullptr;
        // The start of the read is real audio and the rest becomes zeros. The padded window is not
        // taken for decoded data later, because `positioned` is now false and the next read seeks
        // first.
        std::fill(d.window.begin() + d.winFrames * 2, d.window.begin() + (end - d.winStart) * 2, 0);
        d.winFrames = end - d.winStart;
    }
    return d.window.data() + (frame - d.winStart) * 2;
}

std::shared_ptr<AudioClip> AudioClip::DecodeMp3(const unsigned char* bytes, std::size_t size, std::string name,
                                                std::string* error, const std::atomic<bool>* cancel) {
    auto d = Mp3Decoder::Open(bytes, size, error);
    if (!d) return nullptr;
    // The exact length (encoder delay and padding removed) lets us reserve once.
    const off_t announced = mpg123_length(d->mh);
    std::vector<std::int16_t> out;
    // Just a hint: when the length is unknown or wrong, the vector grows as usual.
    if (announced > 0) out.reserve(static_cast<std::size_t>(announced) * kChannels);
    const bool mono = d->channels == 1;
    const bool ok = d->DecodeAll(
        [&](const std::int16_t* s, std::size_t n) {
            if (mono) {
                // Clips are stored as stereo, so each mono sample is written to both channels.
                for (std::size_t i = 0; i < n; ++i) {
                    out.push_back(s[i]);
                    out.push_back(s[i]);
                }
            } else {
                out.insert(out.end(), s, s + n);
            }
        },
        error, cancel);
    if (!ok) return nullptr;
    // A stream can open and end without an error and still hold no audio.
    if (out.empty()) {
        SetError(error, "not MPEG audio: no samples decoded");
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), static_cast<int>(d->rate), std::move(out));
}

namespace {
// Decodes the whole stream once (checking it) and returns its length in frames; 0 with the
// reason when it is broken or empty.
std::int64_t CountFrames(Mp3Decoder& d, std::string* error, const std::atomic<bool>* cancel) {
    std::int64_t samples = 0;
    // The samples themselves are thrown away; the pass is made for the exact count and to find
    // damage or a format change before the clip is accepted.
    if (!d.DecodeAll([&](const std::int16_t*, std::size_t n) { samples += static_cast<std::int64_t>(n); }, error,
                     cancel))
        return 0;
    if (samples / d.channels == 0) SetError(error, "not MPEG audio: no samples decoded");
    // `samples` counts over all channels: 96000 samples are 48000 stereo frames.
    return samples / d.channels;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::StreamMp3(std::vector<unsigned char> bytes, std::string name, std::string* error,
                                                const std::atomic<bool>* cancel) {
    auto d = Mp3Decoder::Open(bytes.data(), bytes.size(), error);
    if (!d) return nullptr;
    const std::int64_t frames = CountFrames(*d, error, cancel);
    if (frames == 0) return nullptr;
    const int rate = static_cast<int>(d->rate);
    // The bytes move into the clip; the vector's buffer stays where it is, so the checked
    // decoder (pointing into it) becomes the clip's first idle one.
    const unsigned char* before = bytes.data();
    auto clip = std::make_shared<AudioClip>(std::move(name), rate, frames, std::move(bytes));
    // The comparison guards the decoder's pointer into the buffer; if the buffer had moved, the
    // decoder is dropped and a reader opens a new one. The decoder stands at the end of the stream
    // after counting, but `positioned` is still false, so its first read seeks.
    if (clip->mp3_.data() == before) clip->ReturnDecoder(std::move(d));
    return clip;
}

namespace {
// Little-endian, highest byte first into the result: 44 AC 00 00 in hex gives 0xAC44, which is
// 44100. At most 4 bytes fit.
std::uint32_t ReadLE(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// One sample of a PCM or IEEE-float WAV at `p` as a float in -1..1.
float WavSample(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 64) {
            double d;
            // memcpy because samples in a file need not be aligned.
            std::memcpy(&d, p, 8);
            return static_cast<float>(d);
        }
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    switch (bits) {
        case 8:
            // 8-bit WAV is unsigned with its middle at 128: 0 gives -1 and 128 gives 0. The wider
            // formats are signed.
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16:
            return static_cast<float>(static_cast<std::int16_t>(ReadLE(p, 2))) / 32768.0f;
        case 24: {
            // Moves the sign bit of the 24-bit value to the top and shifts back to spread it: FF
            // FF FF becomes 0xFFFFFF00 and then -1.
            std::int32_t v = static_cast<std::int32_t>(ReadLE(p, 3) << 8) >> 8;
            return static_cast<float>(v) / 8388608.0f;
        }
        default:
            return static_cast<float>(static_cast<std::int32_t>(ReadLE(p, 4))) / 2147483648.0f;
    }
}
}  // namespace

// RIFF/WAVE with PCM (8, 16, 24, 32 bit) or float (32, 64 bit) samples, any channel count;
// mono is spread over both channels, more than two channels keep the first two.
std::shared_ptr<AudioClip> AudioClip::DecodeWav(const unsigned char* bytes, std::size_t size, std::string name,
                                                std::string* error) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        SetError(error, "not a readable WAV file: no RIFF/WAVE header");
        return nullptr;
    }
    int format = 0, channels = 0, bits = 0, rate = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    // Walks the chunks after the 12-byte header; each has a 4-byte tag and a 4-byte size ahead of
    // its body. The walk stops at the data chunk, so the format chunk has to come first.
    for (std::size_t at = 12; at + 8 <= size;) {
        const std::size_t chunk = ReadLE(bytes + at + 4, 4);
        const unsigned char* body = bytes + at + 8;
        const std::size_t avail = size - at - 8;
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && chunk >= 16 && avail >= 16) {
            format = static_cast<int>(ReadLE(body, 2));
            channels = static_cast<int>(ReadLE(body + 2, 2));
            rate = static_cast<int>(ReadLE(body + 4, 4));
            bits = static_cast<int>(ReadLE(body + 14, 2));
            // 0xFFFE marks the extensible layout, where the real format code is in the first two
            // bytes of the sub-format at offset 24.
            if (format == 0xFFFE && chunk >= 26 && avail >= 26) format = static_cast<int>(ReadLE(body + 24, 2));
        } else if (std::memcmp(bytes + at, "data", 4) == 0) {
            data = body;
            dataSize = std::min(chunk, avail);  // a cut-off file keeps what is there
            break;
        }
        // The next chunk would start past the end; stopping here also keeps `at` in range.
        if (chunk > avail) break;
        // Chunks are padded to an even length: a 5-byte body moves on by 8 + 5 + 1 = 14.
        at += 8 + chunk + (chunk & 1);
    }
    if (!data || format == 0) {
        SetError(error, "not a readable WAV file: no format or data chunk");
        return nullptr;
    }
    const bool isFloat = format == 3;
    const bool supported = (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                           (isFloat && (bits == 32 || bits == 64));
    // Also ensures that frameBytes below is not 0. A rate too large for an int shows up as
    // negative and is refused here.
    if (!supported || channels < 1 || rate <= 0) {
        SetError(error, "unsupported WAV format: format " + std::to_string(format) + ", " + std::to_string(bits) +
                            " bits, " + std::to_string(channels) + " channels");
        return nullptr;
    }
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
    // Whole frames only: with 6 bytes a frame, 1000 bytes give 166 frames and the last 4 bytes are
    // ignored.
    const std::size_t frames = dataSize / frameBytes;
    if (frames == 0) {
        SetError(error, "WAV file without samples");
        return nullptr;
    }
    std::vector<std::int16_t> pcm(frames * kChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        const unsigned char* f = data + i * frameBytes;
        const float l = WavSample(f, bits, isFloat);
        const float r = channels > 1 ? WavSample(f + bits / 8, bits, isFloat) : l;
        pcm[i * 2] = ToPcm16(l);
        pcm[i * 2 + 1] = ToPcm16(r);
    }
    return std::make_shared<AudioClip>(std::move(name), rate, std::move(pcm));
}

// Takes the bytes by value so that a streamed clip can keep them without a copy. `cancel` reaches
// the MP3 paths; a WAV is converted in one go.
std::shared_ptr<AudioClip> AudioClip::Decode(std::vector<unsigned char> bytes, std::string name, std::string* error,
                                             const std::atomic<bool>* cancel) {
    if (bytes.empty()) {
        SetError(error, "empty audio data");
        return nullptr;
    }
    if (LooksLikeWav(bytes.data(), bytes.size())) return DecodeWav(bytes.data(), bytes.size(), std::move(name), error);
    // Music streams; an effect is decoded whole (the scan's length tells which).
    {
        auto probe = Mp3Decoder::Open(bytes.data(), bytes.size(), error);
        if (!probe) return nullptr;
        const off_t announced = mpg123_length(probe->mh);
        // Compares the size of the decoded 16-bit stereo audio, not of the file: 180 s at 44100 Hz
        // is 7938000 frames or 31752000 bytes. An unknown length is decoded whole.
        if (announced > 0 && static_cast<std::int64_t>(announced) * kChannels * 2 > kStreamAboveBytes)
            return StreamMp3(std::move(bytes), std::move(name), error, cancel);
    }
    return DecodeMp3(bytes.data(), bytes.size(), std::move(name), error, cancel);
}

namespace {
// Opens at the end to learn the size. An empty file succeeds with an empty vector, and Decode then
// reports it.
bool ReadFile(const std::string& path, std::vector<unsigned char>& out, std::string* error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        SetError(error, "cannot open " + path);
        return false;
    }
    const std::streamoff size = in.tellg();
    in.seekg(0);
    out.assign(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)), 0);
    if (size < 0 || (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size))) {
        SetError(error, "cannot read " + path);
        return false;
    }
    return true;
}

// The directory goes first, so a dot in a folder name does no harm: "a.b/theme.v2.mp3" gives
// "theme.v2".
std::string StemOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string s = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = s.find_last_of('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string* error) {
    return DecodeFile(path, StemOf(path), error);
}

std::shared_ptr<AudioClip> AudioClip::DecodeFile(const std::string& path, std::string name, std::string* error,
                                                 const std::atomic<bool>* cancel) {
    // Owns the descriptor from here on, so every return below closes it unless a streamed clip has
    // taken a share.
    auto file = std::make_shared<StreamFile>();
    file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // A regular file is needed because its size is taken as the length of the stream and pread
    // must work at any offset.
    if (file->fd < 0 || ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetError(error, "cannot open " + path);
        return nullptr;
    }
    file->size = static_cast<std::size_t>(st.st_size);
    unsigned char head[12] = {};
    const bool wav =
        ::pread(file->fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) && LooksLikeWav(head, sizeof head);
    if (file->size > 0 && !wav) {
        // Music streams from the file (the clip keeps it open, so a file replaced meanwhile
        // does not change what plays); an effect is read and decoded whole.
        auto d = Mp3Decoder::Open(MemorySource{nullptr, file->size, 0, file->fd}, error);
        if (!d) return nullptr;
        const off_t announced = mpg123_length(d->mh);
        if (announced > 0 && static_cast<std::int64_t>(announced) * kChannels * 2 > kStreamAboveBytes) {
            const std::int64_t frames = CountFrames(*d, error, cancel);
            if (frames == 0) return nullptr;
            auto clip = std::make_shared<AudioClip>(std::move(name), static_cast<int>(d->rate), frames, file);
            // The decoder uses the raw fd, which stays open because the clip now holds `file`.
            clip->ReturnDecoder(std::move(d));
            return clip;
        }
    }
    // WAV files, empty files and short MP3s end up here; Decode examines the bytes again and picks
    // the decoder.
    std::vector<unsigned char> bytes;
    if (!ReadFile(path, bytes, error)) return nullptr;
    return Decode(std::move(bytes), std::move(name), error, cancel);
}

std::shared_ptr<AudioClip> AudioClip::LoadResource(std::string_view path, std::string* error) {
    auto file = Resources::Resolve(path);
    if (!file) {
        SetError(error, "no resource at " + std::string(path));
        return nullptr;
    }
    return LoadFile(file->string(), error);
}

// A resource wins over a file on disk with the same path.
std::shared_ptr<AudioClip> AudioClip::Load(const std::string& pathOrResource, std::string* error) {
    if (Resources::Exists(pathOrResource)) return LoadResource(pathOrResource, error);
    return LoadFile(pathOrResource, error);
}

// ---- worker-thread loads ----

std::unique_ptr<AudioClipLoad> AudioClipLoad::FromBytes(std::vector<unsigned char> bytes, std::string name) {
    std::unique_ptr<AudioClipLoad> load(new AudioClipLoad());
    // The thread gets a plain pointer to the load. It stays valid when the unique_ptr is moved,
    // and the destructor joins the thread before the members go. The empty path tells Run to use
    // the bytes.
    load->worker_ = std::thread(&AudioClipLoad::Run, load.get(), std::move(bytes), std::move(name), std::string());
    return load;
}

std::unique_ptr<AudioClipLoad> AudioClipLoad::FromFile(std::string path, std::string name) {
    std::unique_ptr<AudioClipLoad> load(new AudioClipLoad());
    // Has to be done before `path` is moved into the thread.
    if (name.empty()) name = StemOf(path);
    load->worker_ =
        std::thread(&AudioClipLoad::Run, load.get(), std::vector<unsigned char>(), std::move(name), std::move(path));
    return load;
}

// Runs on the worker. Decoding happens outside the lock, so clip() and error() do not wait for it;
// until the end they give a null clip and an empty string.
void AudioClipLoad::Run(std::vector<unsigned char> bytes, std::string name, std::string path) {
    std::string error;
    std::shared_ptr<AudioClip> clip;
    if (!path.empty())
        clip = AudioClip::DecodeFile(path, std::move(name), &error, &cancel_);
    else
        clip = AudioClip::Decode(std::move(bytes), std::move(name), &error, &cancel_);
    {
        std::lock_guard lock(mutex_);
        clip_ = std::move(clip);
        error_ = std::move(error);
    }
    // Set last and with release order, so a thread that reads true with acquire order also sees
    // the stored result. It is set on failure and cancel too, with a null clip and the reason in
    // error_.
    done_.store(true, std::memory_order_release);
}

// Cancels first so that the join is short, though a scan, file read or WAV conversion under way
// still runs to its end. The join is required: destroying a joinable std::thread ends the program.
AudioClipLoad::~AudioClipLoad() {
    cancel_.store(true);
    if (worker_.joinable()) worker_.join();
}

std::shared_ptr<AudioClip> AudioClipLoad::clip() const {
    std::lock_guard lock(mutex_);
    return clip_;
}

std::string AudioClipLoad::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// After the first join the thread is no longer joinable, so calling this again, or destroying the
// load afterwards, does nothing more.
void AudioClipLoad::Wait() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace engine
