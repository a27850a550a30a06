#pragma once
// Decoded audio: interleaved 16-bit PCM, always stereo (a mono file is duplicated on load so
// the mixer has one path), at the file's own sample rate. 16 bits is what the files carry
// and half the memory of float samples (a three-minute song is 32 MB instead of 64); the
// mixer converts to float as it reads. MP3 comes through libmpg123 with
// gapless decoding, so a LAME-tagged file yields exactly the samples that were encoded;
// WAV (any format SDL reads) is for short sounds. Clips are shared: sources, one-shots and
// the mixer thread hold std::shared_ptr<AudioClip>, so a clip released by the game stays
// valid until the mixer lets go of it.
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

class AudioClip {
public:
    static constexpr int kChannels = 2;

    // Float samples are rounded to 16 bits (1/32768 a step), clamped to the 16-bit range.
    AudioClip(std::string name, int frequency, const std::vector<float>& stereoSamples);
    AudioClip(std::string name, int frequency, std::vector<std::int16_t> stereoPcm16);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }
    int channels() const { return kChannels; }
    // Length in sample frames and in seconds.
    std::int64_t samples() const { return frames_; }
    double length() const { return static_cast<double>(frames_) / frequency_; }
    // One sample as float (-1..1): frame `frame`, channel 0 left or 1 right.
    float Sample(std::int64_t frame, int channel) const {
        return static_cast<float>(data_[static_cast<std::size_t>(frame * kChannels + channel)]) * kToFloat;
    }
    const std::int16_t* pcm16() const { return data_.data(); }
    // Frames [frame, frame + count) as interleaved float: written to `out`, or added to it
    // times `gain`. The range must lie inside the clip.
    void Read(std::int64_t frame, int count, float* out) const;
    void MixInto(std::int64_t frame, int count, float gain, float* out) const;

    static constexpr float kToFloat = 1.0f / 32768.0f;
    static std::int16_t ToPcm16(float v);

    // Synchronous loads. nullptr on failure with the reason in `error` (never logged here:
    // the caller words it).
    // MP3 or WAV bytes; the kind is told from the content, not from a name.
    static std::shared_ptr<AudioClip> Decode(const std::vector<unsigned char>& bytes, std::string name,
                                             std::string* error = nullptr);
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string* error = nullptr);
    // A built-in resource by path without extension ("Audio/star"), .wav or .mp3.
    static std::shared_ptr<AudioClip> LoadResource(std::string_view path, std::string* error = nullptr);
    // Resource path first, then a file path.
    static std::shared_ptr<AudioClip> Load(const std::string& pathOrResource, std::string* error = nullptr);

    // Pieces of Decode, for tests and tools.
    static std::shared_ptr<AudioClip> DecodeMp3(const unsigned char* bytes, std::size_t size, std::string name,
                                                std::string* error, const std::atomic<bool>* cancel = nullptr);
    static std::shared_ptr<AudioClip> DecodeWav(const unsigned char* bytes, std::size_t size, std::string name,
                                                std::string* error);

private:
    std::string name_;
    int frequency_;
    std::int64_t frames_;
    std::vector<std::int16_t> data_;
};

// One decode on a worker thread. Destroying it cancels the decode and joins the thread
// (decoding checks the cancel flag every frame of MP3, so this returns promptly).
class AudioClipLoad {
public:
    // Decodes `bytes` (MP3 or WAV).
    static std::unique_ptr<AudioClipLoad> FromBytes(std::vector<unsigned char> bytes, std::string name);
    // Reads and decodes a file.
    static std::unique_ptr<AudioClipLoad> FromFile(std::string path);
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
