#include "engine/audio/AudioClip.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/resources/Resources.h"

namespace engine {

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// libmpg123 reads through these so that a clip decodes from memory with seeking, which
// gapless decoding and the exact-length scan need.
struct MemorySource {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

mpg123_ssize_t MemRead(void* handle, void* buf, size_t count) {
    auto* m = static_cast<MemorySource*>(handle);
    const std::size_t n = std::min(count, m->size - m->pos);
    std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t MemSeek(void* handle, off_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(handle);
    long long base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<long long>(m->pos);
    else if (whence == SEEK_END)
        base = static_cast<long long>(m->size);
    const long long target = base + offset;
    if (target < 0 || target > static_cast<long long>(m->size)) return -1;
    m->pos = static_cast<std::size_t>(target);
    return static_cast<off_t>(target);
}

bool LooksLikeWav(const unsigned char* b, std::size_t n) {
    return n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0;
}

std::once_flag mpg123Once;

}  // namespace

std::int16_t AudioClip::ToPcm16(float v) {
    if (!(v == v)) return 0;  // NaN
    return static_cast<std::int16_t>(std::clamp(std::lround(std::clamp(v, -2.0f, 2.0f) * 32768.0f), -32768L, 32767L));
}

AudioClip::AudioClip(std::string name, int frequency, const std::vector<float>& stereoSamples)
    : name_(std::move(name)),
      frequency_(frequency > 0 ? frequency : 44100),
      frames_(static_cast<std::int64_t>(stereoSamples.size() / kChannels)) {
    data_.resize(static_cast<std::size_t>(frames_) * kChannels);
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i] = ToPcm16(stereoSamples[i]);
}

AudioClip::AudioClip(std::string name, int frequency, std::vector<std::int16_t> stereoPcm16)
    : name_(std::move(name)),
      frequency_(frequency > 0 ? frequency : 44100),
      frames_(static_cast<std::int64_t>(stereoPcm16.size() / kChannels)),
      data_(std::move(stereoPcm16)) {
    data_.resize(static_cast<std::size_t>(frames_) * kChannels);
}

void AudioClip::Read(std::int64_t frame, int count, float* out) const {
    const std::int16_t* s = data_.data() + frame * kChannels;
    for (int i = 0; i < count * kChannels; ++i) out[i] = static_cast<float>(s[i]) * kToFloat;
}

void AudioClip::MixInto(std::int64_t frame, int count, float gain, float* out) const {
    const std::int16_t* s = data_.data() + frame * kChannels;
    const float g = gain * kToFloat;
    for (int i = 0; i < count * kChannels; ++i) out[i] += static_cast<float>(s[i]) * g;
}

std::shared_ptr<AudioClip> AudioClip::DecodeMp3(const unsigned char* bytes, std::size_t size, std::string name,
                                                std::string* error, const std::atomic<bool>* cancel) {
    std::call_once(mpg123Once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        SetError(error, std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(err));
        return nullptr;
    }
    struct Closer {
        mpg123_handle* h;
        ~Closer() {
            mpg123_close(h);
            mpg123_delete(h);
        }
    } closer{mh};

    // Quiet: a broken download must not spray the console; the caller logs one line.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    MemorySource src{bytes, size, 0};
    mpg123_replace_reader_handle(mh, MemRead, MemSeek, nullptr);
    if (mpg123_open_handle(mh, &src) != MPG123_OK) {
        SetError(error, std::string("not MPEG audio: ") + mpg123_strerror(mh));
        return nullptr;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1) {
        SetError(error, std::string("not MPEG audio: ") + mpg123_strerror(mh));
        return nullptr;
    }
    // The exact length (encoder delay and padding removed) lets us reserve once.
    mpg123_scan(mh);
    const off_t announced = mpg123_length(mh);

    std::vector<std::int16_t> out;
    if (announced > 0) out.reserve(static_cast<std::size_t>(announced) * kChannels);
    std::vector<std::int16_t> buf(8192);
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            SetError(error, "decode cancelled");
            return nullptr;
        }
        size_t got = 0;
        const int r = mpg123_read(mh, buf.data(), buf.size() * sizeof(std::int16_t), &got);
        const std::size_t n = got / sizeof(std::int16_t);
        if (channels == 1) {
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back(buf[i]);
                out.push_back(buf[i]);
            }
        } else {
            out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
        }
        if (r == MPG123_DONE) break;
        if (r == MPG123_NEW_FORMAT) {
            long r2 = 0;
            int c2 = 0, e2 = 0;
            mpg123_getformat(mh, &r2, &c2, &e2);
            if (r2 != rate || c2 != channels) {
                SetError(error, "MPEG audio changes format midway");
                return nullptr;
            }
            continue;
        }
        if (r != MPG123_OK) {
            SetError(error, std::string("broken MPEG audio: ") + mpg123_strerror(mh));
            return nullptr;
        }
    }
    if (out.empty()) {
        SetError(error, "not MPEG audio: no samples decoded");
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), static_cast<int>(rate), std::move(out));
}

namespace {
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
            std::memcpy(&d, p, 8);
            return static_cast<float>(d);
        }
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    switch (bits) {
        case 8:
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16:
            return static_cast<float>(static_cast<std::int16_t>(ReadLE(p, 2))) / 32768.0f;
        case 24: {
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
    for (std::size_t at = 12; at + 8 <= size;) {
        const std::size_t chunk = ReadLE(bytes + at + 4, 4);
        const unsigned char* body = bytes + at + 8;
        const std::size_t avail = size - at - 8;
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && chunk >= 16 && avail >= 16) {
            format = static_cast<int>(ReadLE(body, 2));
            channels = static_cast<int>(ReadLE(body + 2, 2));
            rate = static_cast<int>(ReadLE(body + 4, 4));
            bits = static_cast<int>(ReadLE(body + 14, 2));
            if (format == 0xFFFE && chunk >= 26 && avail >= 26) format = static_cast<int>(ReadLE(body + 24, 2));
        } else if (std::memcmp(bytes + at, "data", 4) == 0) {
            data = body;
            dataSize = std::min(chunk, avail);  // a cut-off file keeps what is there
            break;
        }
        if (chunk > avail) break;
        at += 8 + chunk + (chunk & 1);
    }
    if (!data || format == 0) {
        SetError(error, "not a readable WAV file: no format or data chunk");
        return nullptr;
    }
    const bool isFloat = format == 3;
    const bool supported = (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                           (isFloat && (bits == 32 || bits == 64));
    if (!supported || channels < 1 || rate <= 0) {
        SetError(error, "unsupported WAV format: format " + std::to_string(format) + ", " + std::to_string(bits) +
                            " bits, " + std::to_string(channels) + " channels");
        return nullptr;
    }
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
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

std::shared_ptr<AudioClip> AudioClip::Decode(const std::vector<unsigned char>& bytes, std::string name,
                                             std::string* error) {
    if (bytes.empty()) {
        SetError(error, "empty audio data");
        return nullptr;
    }
    if (LooksLikeWav(bytes.data(), bytes.size())) return DecodeWav(bytes.data(), bytes.size(), std::move(name), error);
    return DecodeMp3(bytes.data(), bytes.size(), std::move(name), error);
}

namespace {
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

std::string StemOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string s = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = s.find_last_of('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string* error) {
    std::vector<unsigned char> bytes;
    if (!ReadFile(path, bytes, error)) return nullptr;
    return Decode(bytes, StemOf(path), error);
}

std::shared_ptr<AudioClip> AudioClip::LoadResource(std::string_view path, std::string* error) {
    auto file = Resources::Resolve(path);
    if (!file) {
        SetError(error, "no resource at " + std::string(path));
        return nullptr;
    }
    return LoadFile(file->string(), error);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& pathOrResource, std::string* error) {
    if (Resources::Exists(pathOrResource)) return LoadResource(pathOrResource, error);
    return LoadFile(pathOrResource, error);
}

// ---- worker-thread loads ----

std::unique_ptr<AudioClipLoad> AudioClipLoad::FromBytes(std::vector<unsigned char> bytes, std::string name) {
    std::unique_ptr<AudioClipLoad> load(new AudioClipLoad());
    load->worker_ = std::thread(&AudioClipLoad::Run, load.get(), std::move(bytes), std::move(name), std::string());
    return load;
}

std::unique_ptr<AudioClipLoad> AudioClipLoad::FromFile(std::string path) {
    std::unique_ptr<AudioClipLoad> load(new AudioClipLoad());
    std::string name = StemOf(path);
    load->worker_ =
        std::thread(&AudioClipLoad::Run, load.get(), std::vector<unsigned char>(), std::move(name), std::move(path));
    return load;
}

void AudioClipLoad::Run(std::vector<unsigned char> bytes, std::string name, std::string path) {
    std::string error;
    std::shared_ptr<AudioClip> clip;
    if (path.empty() || ReadFile(path, bytes, &error)) {
        if (bytes.empty())
            error = "empty audio data";
        else if (LooksLikeWav(bytes.data(), bytes.size()))
            clip = AudioClip::DecodeWav(bytes.data(), bytes.size(), std::move(name), &error);
        else
            clip = AudioClip::DecodeMp3(bytes.data(), bytes.size(), std::move(name), &error, &cancel_);
    }
    {
        std::lock_guard lock(mutex_);
        clip_ = std::move(clip);
        error_ = std::move(error);
    }
    done_.store(true, std::memory_order_release);
}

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

void AudioClipLoad::Wait() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace engine
