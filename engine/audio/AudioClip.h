#pragma once
// Audio: interleaved 16-bit PCM, always stereo (a mono file is duplicated so the mixer has
// one path), at the file's own sample rate. Short sounds (WAV, and MP3s under a few seconds)
// are decoded whole; 16 bits is what the files carry and half the memory of float samples.
// A longer MP3 (music) stays compressed in memory and is decoded as it is read, through an
// AudioClipReader per consumer: a three-minute song holds its 3 MB of MP3 instead of 32 MB of
// PCM, whatever its length. Music loaded from a file streams from the file itself (kept
// open), so it holds none of the MP3 in memory. Its length is exact either way: the load decodes the stream once
// (without keeping the samples), which also refuses a damaged file as before. MP3 comes
// through libmpg123 with gapless decoding, so a LAME-tagged file yields exactly the samples
// that were encoded, and a seek lands on the exact sample. Clips are shared: sources,
// one-shots and the mixer thread hold std::shared_ptr<AudioClip>, so a clip released by
// the game stays valid until the mixer lets go of it.
//
// Loading a song takes a few hundred milliseconds, so AudioClipLoad decodes on a worker
// thread; the main thread polls it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

struct Mp3Decoder;
class AudioClipReader;

class AudioClip {
public:
    static constexpr int kChannels = 2;
    // MP3s that decode to more than this many bytes of PCM are streamed (about 6 s at
    // 44.1 kHz); shorter ones (effects) are decoded whole.
    static constexpr std::int64_t kStreamAboveBytes = 1 << 20;

    // Float samples are rounded to 16 bits (1/32768 a step), clamped to the 16-bit range.
    AudioClip(std::string name, int frequency, const std::vector<float>& stereoSamples);
    AudioClip(std::string name, int frequency, std::vector<std::int16_t> stereoPcm16);
    // A streamed MP3 clip over `mp3` (use StreamMp3, which checks the stream).
    AudioClip(std::string name, int frequency, std::int64_t frames, std::vector<unsigned char> mp3);
    // The open file a streamed clip decodes from (use DecodeFile, which checks the stream).
    struct StreamFile {
        int fd = -1;
        std::size_t size = 0;
        StreamFile() = default;
        StreamFile(const StreamFile&) = delete;
        StreamFile& operator=(const StreamFile&) = delete;
        ~StreamFile();
    };
    AudioClip(std::string name, int frequency, std::int64_t frames, std::shared_ptr<const StreamFile> file);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }
    int channels() const { return kChannels; }
    // Length in sample frames and in seconds.
    std::int64_t samples() const { return frames_; }
    double length() const { return static_cast<double>(frames_) / frequency_; }
    // Kept compressed and decoded as read.
    bool streamed() const { return !mp3_.empty() || file_; }
    // Streamed from its file rather than from bytes in memory.
    bool fromFile() const { return file_ != nullptr; }
    // Bytes of audio held in memory: the PCM, or the compressed stream (none from a file).
    std::size_t storageBytes() const { return streamed() ? mp3_.size() : data_.size() * sizeof(std::int16_t); }
    // One sample as float (-1..1): frame `frame`, channel 0 left or 1 right.
    float Sample(std::int64_t frame, int channel) const {
        if (streamed()) return SampleStreamed(frame, channel);
        return static_cast<float>(data_[static_cast<std::size_t>(frame * kChannels + channel)]) * kToFloat;
    }
    // The PCM of a decoded clip; nullptr when streamed.
    const std::int16_t* pcm16() const { return streamed() ? nullptr : data_.data(); }
    // Frames [frame, frame + count) as interleaved float: written to `out`, or added to it
    // times `gain`. The range must lie inside the clip. On a streamed clip each call seeks
    // a shared decoder: consumers that read on (the mixer) use an AudioClipReader.
    void Read(std::int64_t frame, int count, float* out) const;
    void MixInto(std::int64_t frame, int count, float gain, float* out) const;

    static constexpr float kToFloat = 1.0f / 32768.0f;
    static std::int16_t ToPcm16(float v);

    // Synchronous loads. nullptr on failure with the reason in `error` (never logged here:
    // the caller words it).
    // MP3 or WAV bytes; the kind is told from the content, not from a name. A long MP3
    // keeps `bytes` and streams.
    static std::shared_ptr<AudioClip> Decode(std::vector<unsigned char> bytes, std::string name,
                                             std::string* error = nullptr, const std::atomic<bool>* cancel = nullptr);
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string* error = nullptr);
    // A file: long MP3s stream from the file, anything else is read and decoded as Decode does.
    static std::shared_ptr<AudioClip> DecodeFile(const std::string& path, std::string name, std::string* error,
                                                 const std::atomic<bool>* cancel = nullptr);
    // A built-in resource by path without extension ("Audio/star"), .wav or .mp3.
    static std::shared_ptr<AudioClip> LoadResource(std::string_view path, std::string* error = nullptr);
    // Resource path first, then a file path.
    static std::shared_ptr<AudioClip> Load(const std::string& pathOrResource, std::string* error = nullptr);

    // Pieces of Decode, for tests and tools.
    static std::shared_ptr<AudioClip> DecodeMp3(const unsigned char* bytes, std::size_t size, std::string name,
                                                std::string* error, const std::atomic<bool>* cancel = nullptr);
    // A streamed clip of these MP3 bytes (any length); the whole stream is decoded once to
    // check it and count its samples.
    static std::shared_ptr<AudioClip> StreamMp3(std::vector<unsigned char> bytes, std::string name, std::string* error,
                                                const std::atomic<bool>* cancel = nullptr);
    static std::shared_ptr<AudioClip> DecodeWav(const unsigned char* bytes, std::size_t size, std::string name,
                                                std::string* error);

private:
    friend class AudioClipReader;
    float SampleStreamed(std::int64_t frame, int channel) const;
    // Decoders of a streamed clip not in use, kept so that a new reader need not open and
    // scan the stream again.
    std::unique_ptr<Mp3Decoder> TakeDecoder() const;
    void ReturnDecoder(std::unique_ptr<Mp3Decoder> d) const;

    std::string name_;
    int frequency_;
    std::int64_t frames_;
    std::vector<std::int16_t> data_;
    std::vector<unsigned char> mp3_;
    std::shared_ptr<const StreamFile> file_;
    mutable std::mutex poolMutex_;  // guards idle_ (any thread)
    mutable std::vector<std::unique_ptr<Mp3Decoder>> idle_;
    mutable std::mutex sharedMutex_;                   // guards shared_
    mutable std::unique_ptr<AudioClipReader> shared_;  // for Read / MixInto / Sample on the clip
};

// One consumer's read position in a clip (a mixer stream). Reads of a decoded clip come
// straight from its PCM. On a streamed clip the reader owns a decoder and a window of
// decoded frames from the last read on: reading on decodes ahead by whole MP3 frames,
// reading elsewhere (a seek, a loop's wrap) repositions the decoder at the exact sample.
// Frames past the clip's end read as silence; so does a damaged stretch of the stream,
// logged once per reader, after which the reader resumes past it.
// Not thread-safe: one reader per thread at a time (the mixer reads under its lock).
class AudioClipReader {
public:
    AudioClipReader();
    explicit AudioClipReader(std::shared_ptr<const AudioClip> clip);
    ~AudioClipReader();
    AudioClipReader(const AudioClipReader&) = delete;
    AudioClipReader& operator=(const AudioClipReader&) = delete;

    // Reads `clip` from now on (nullptr: nothing); keeps the decoder when the clip is the same.
    void Reset(std::shared_ptr<const AudioClip> clip);
    const AudioClip* clip() const { return target(); }
    void Read(std::int64_t frame, int count, float* out);
    void MixInto(std::int64_t frame, int count, float gain, float* out);
    // Diagnostics (tests): the decoder repositioned itself this many times.
    int seeks() const { return seeks_; }

private:
    // Interleaved frames [frame, frame + count) with count <= kWindowFrames, or nullptr
    // when none of them can be decoded (silence).
    const std::int16_t* Frames(std::int64_t frame, int count);
    bool Seek(std::int64_t frame);

    const AudioClip* target() const { return clip_ ? clip_.get() : clip_raw_; }

    friend class AudioClip;
    std::shared_ptr<const AudioClip> clip_;
    const AudioClip* clip_raw_ = nullptr;  // the clip's own reader does not own the clip
    std::unique_ptr<Mp3Decoder> dec_;
    bool noDecoder_ = false;  // the stream could not be opened: silence, not a retry per read
    int seeks_ = 0;
};

// One decode on a worker thread. Destroying it cancels the decode and joins the thread
// (decoding checks the cancel flag every frame of MP3, so this returns promptly).
class AudioClipLoad {
public:
    // Decodes `bytes` (MP3 or WAV).
    static std::unique_ptr<AudioClipLoad> FromBytes(std::vector<unsigned char> bytes, std::string name);
    // Reads and decodes a file (music streams from it); the clip is named `name`, or after
    // the file without its extension.
    static std::unique_ptr<AudioClipLoad> FromFile(std::string path, std::string name = {});
    ~AudioClipLoad();
    AudioClipLoad(const AudioClipLoad&) = delete;
    AudioClipLoad& operator=(const AudioClipLoad&) = delete;

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Valid once isDone(): the clip, or nullptr and error().
    std::shared_ptr<AudioClip> clip() const;
    std::string error() const;
    // Blocks until the decode ends (tools, tests).
    void Wait();

private:
    AudioClipLoad() = default;
    void Run(std::vector<unsigned char> bytes, std::string name, std::string path);

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;  // guards clip_ and error_ between the worker and readers
    std::shared_ptr<AudioClip> clip_;
    std::string error_;
};

}  // namespace engine
