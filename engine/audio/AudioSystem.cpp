/*
 * Mixes playing clips into interleaved stereo and tells the game where each clip is, both derived
 * from one clock counted in device frames. Voice calls change a voice under mutex_ and only mark
 * its new position as pending; the next Mix, or AdvanceUnheard on the null device, pins that
 * position to a device frame, and from then on MapTime computes the clip time from the clock.
 * PollEvents moves the clock once per frame and stops clips that have run out, and LateUpdate has
 * the registered sources push their parameters. The last output frames stay in a ring that
 * GetOutputData and GetSpectrumData read; the null device fills it only when asked.
 */
#include "engine/audio/AudioSystem.h"

#include <kiss_fftr.h>
#include <samplerate.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/PulseOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// The largest spectrum, 8192 bins, needs 16384 samples, so the ring must not be smaller than this.
constexpr std::size_t kRingFrames = 16384;
constexpr int kSubsystemOrder = 300;  // after window and input, before downloads
constexpr int kChunk = 1024;          // frames fed to the resampler at a time
}  // namespace

// A clip being read, with the resampler that changes its rate (and so its pitch). The
// reader decodes a streamed clip as it goes (and reads a decoded one in place).
struct AudioSystem::Stream {
    std::shared_ptr<AudioClip> clip;
    AudioClipReader reader;
    std::int64_t cursor = 0;  // next clip frame to read
    SRC_STATE* src = nullptr;
    double lastRatio = 0;
    std::vector<float> in;
    std::size_t inPos = 0, inLen = 0;  // frames in `in`
    bool inputEnded = false;
    bool ended = false;

    Stream() = default;
    // The stream owns src as a raw pointer, so a copy would lead to the same resampler state being
    // deleted twice.
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() {
        if (src) src_delete(src);
    }

    // Moves to a clip frame and drops everything buffered from the old position: the resampler's
    // filter history and the unread part of `in`. The frame is clamped to the clip, and to 0
    // without one. Clearing lastRatio makes the next resampled Render hand its ratio to the
    // resampler again.
    void Reset(std::int64_t frame) {
        cursor = std::clamp<std::int64_t>(frame, 0, clip ? clip->samples() : 0);
        if (src) src_reset(src);
        lastRatio = 0;
        inPos = inLen = 0;
        inputEnded = false;
        ended = false;
    }

    // Adds `frames` output frames x gain into `out`. `ratio` = output rate / input rate.
    // Points the stream (and its reader) at `c`.
    void SetClip(const std::shared_ptr<AudioClip>& c) {
        // The cursor, buffered input and end flags stay as they were, so a stream that has already
        // played needs a Reset before it renders the new clip.
        clip = c;
        reader.Reset(c);
    }

    // Works in two ways: at a ratio of 1 the reader mixes straight into `out`, otherwise the clip
    // is fed in chunks through the resampler and the result is added with the gain. A 44100 Hz
    // clip on a 48000 Hz device has a ratio of about 1.088, and at pitch 1.5 about 0.726. When a
    // clip that does not loop runs out, `ended` is set and the rest of `out` keeps what it held.
    void Render(float* out, int frames, double ratio, float gain, bool loop, std::vector<float>& scratch) {
        if (!clip || ended || frames <= 0) return;
        if (reader.clip() != clip.get()) reader.Reset(clip);
        const std::int64_t n = clip->samples();
        if (std::abs(ratio - 1.0) < 1e-12) {
            int done = 0;
            while (done < frames) {
                // Wrapping inside the loop lets one block span the seam. With a clip of 1000
                // frames, the cursor at 900 and 512 frames wanted, the first pass takes 100, the
                // cursor returns to 0 and the second pass takes 412.
                if (cursor >= n) {
                    if (loop && n > 0)
                        cursor = 0;
                    else {
                        ended = true;
                        return;
                    }
                }
                const int take = static_cast<int>(std::min<std::int64_t>(frames - done, n - cursor));
                reader.MixInto(cursor, take, gain, out + static_cast<std::ptrdiff_t>(done) * 2);
                cursor += take;
                done += take;
            }
            return;
        }
        // Created on first need, so a stream that only ever plays at ratio 1 allocates no
        // resampler. If creation fails the stream counts as ended, which lets its voice or
        // one-shot finish instead of hanging.
        if (!src) {
            int err = 0;
            src = src_new(SRC_SINC_FASTEST, 2, &err);
            if (!src) {
                ended = true;
                return;
            }
            in.resize(static_cast<std::size_t>(kChunk) * 2);
        }
        if (ratio != lastRatio) {
            src_set_ratio(src, ratio);  // a step, not a ramp: the clock changes rate at one frame
            lastRatio = ratio;
        }
        scratch.resize(static_cast<std::size_t>(frames) * 2);
        int done = 0;
        int idle = 0;
        while (done < frames) {
            // Refilled only once the previous chunk is used up, because the resampler may take
            // just part of it per call. A loop wraps the cursor without resetting the resampler,
            // so its filter runs smoothly across the seam.
            if (inPos == inLen && !inputEnded) {
                if (cursor >= n && loop && n > 0) cursor = 0;
                if (cursor >= n)
                    inputEnded = true;
                else {
                    const std::int64_t take = std::min<std::int64_t>(kChunk, n - cursor);
                    reader.Read(cursor, static_cast<int>(take), in.data());
                    cursor += take;
                    inPos = 0;
                    inLen = static_cast<std::size_t>(take);
                }
            }
            SRC_DATA d{};
            d.data_in = in.data() + inPos * 2;
            d.input_frames = static_cast<long>(inLen - inPos);
            d.data_out = scratch.data();
            d.output_frames = frames - done;
            // Tells the resampler to flush the tail it still holds in its filter; without it the
            // last few frames of a clip would be lost.
            d.end_of_input = inputEnded ? 1 : 0;
            d.src_ratio = ratio;
            if (src_process(src, &d) != 0) {
                ended = true;
                return;
            }
            float* o = out + static_cast<std::ptrdiff_t>(done) * 2;
            for (long i = 0; i < d.output_frames_gen * 2; ++i) o[i] += scratch[static_cast<std::size_t>(i)] * gain;
            inPos += static_cast<std::size_t>(d.input_frames_used);
            done += static_cast<int>(d.output_frames_gen);
            // No output can simply mean that the filter is still filling, so the loop goes on. The
            // stream has ended only when the input is finished, fully consumed and nothing more
            // comes out. A call that neither reads nor writes is tolerated four times per Render;
            // the fifth gives up on this block, so that the audio thread cannot spin here.
            if (d.output_frames_gen == 0) {
                if (inputEnded && inPos == inLen) {
                    ended = true;
                    return;
                }
                if (d.input_frames_used == 0 && ++idle > 4) return;
            }
        }
    }
};

// While a voice plays, its position is not stored but computed from the segment and the clock;
// heldPos counts only when it is stopped or paused. Code that changes the state must therefore
// carry the position from one to the other, as VoicePause and VoiceUnPause do.
struct AudioSystem::Voice {
    std::shared_ptr<AudioClip> clip;
    float volume = 1, pitch = 1;
    bool loop = false, mute = false;
    VoiceState state = VoiceState::Stopped;
    double heldPos = 0;  // position while stopped or paused
    // Clock segment: the clip is at segPos at device frame segFrame, moving at segPitch.
    double segPos = 0, segFrame = 0, segPitch = 1;
    bool segPending = false;    // play / seek not yet reached the mix
    bool resegPending = false;  // pitch or loop changed: re-base at the next mix
    Stream main;
    struct OneShot {
        Stream stream;
        float scale = 1;
        double startFrame = -1;  // device frame it started at; -1 until it reaches the output
    };
    std::vector<std::unique_ptr<OneShot>> oneShots;
};

double AudioSystem::SteadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

AudioSystem& AudioSystem::Get() {
    if (!instance_) {
        Settings s;
        s.nullDevice = FrameLoop::headless();
        s.simulatedClock = FrameLoop::headless();
        Start(s);
    }
    return *instance_;
}

namespace {
constexpr int kAfterRenderOrder = 1100;  // after the renderer's Render

// Starts the mixer from inside the first Render call that reaches it. It removes itself from the
// loop first, so it runs once, and Get does nothing more if the mixer is already running. The
// object is static because the frame loop is given its address.
class DeferredStart : public Subsystem {
public:
    const char* Name() const override { return "AudioDeferredStart"; }
    void Render() override {
        FrameLoop::RemoveSubsystem(this);
        AudioSystem::Get();
    }
};
DeferredStart deferredStart;
}  // namespace

void AudioSystem::StartAfterFirstFrame() { FrameLoop::AddSubsystem(&deferredStart, kAfterRenderOrder); }

AudioSystem& AudioSystem::Start(const Settings& settings) {
    // The old instance has to go first: its device is closed before the constructor opens another,
    // and the frame loop loses its pointer to the old object.
    Stop();
    instance_.reset(new AudioSystem(settings));
    FrameLoop::AddSubsystem(instance_.get(), kSubsystemOrder);
    // Its clock follows the loop's simulated time, which a reset rewinds.
    FrameLoop::AtReset("audio", [] { Stop(); });
    return *instance_;
}

// Takes the instance out of the frame loop before closing the device and freeing it. Sources
// outlive the mixer, so their voice ids are set to 0, which no voice ever has. A restarted mixer
// counts from 1 again, and an id left over from before would address some other source's voice.
void AudioSystem::Stop() {
    if (!instance_) return;
    FrameLoop::RemoveSubsystem(instance_.get());
    instance_->CloseDevice();
    for (AudioSource* s : instance_->sources_) s->voice_ = 0;
    instance_.reset();
}

AudioSystem::AudioSystem(const Settings& settings) : settings_(settings) {
    rate_ = settings.sampleRate > 0 ? settings.sampleRate : 48000;
    bufferFrames_ = std::clamp(settings.bufferFrames, 64, 8192);
    // The ring and the delay line are sized before the device opens, because Mix writes to both
    // and may run on the audio thread from then on.
    ring_.assign(kRingFrames * 2, 0.0f);
    stamps_.reserve(kStampKeep);
    if (settings.extraOutputDelay > 0) {
        // A delay of 0.1 s at 48000 Hz is 4800 frames, stored as 9600 floats for the two channels.
        const auto n = static_cast<std::size_t>(std::llround(settings.extraOutputDelay * rate_));
        if (n > 0) delayLine_.assign(n * 2, 0.0f);
    }
    if (!settings.nullDevice && !OpenDevice()) settings_.simulatedClock = false;
    if (null_) {
        driver_ = "null";
        // Must be read from the same clock that PollEvents uses, since the null device's position
        // is the difference between the two.
        nullStart_ = settings_.simulatedClock ? Time::realtimeSinceStartup() : SteadyNow();
    }
    rateEstimate_ = rate_;
    WriteReport();
}

// Stop has already closed the device by the time it destroys the instance, so CloseDevice has to
// cope with being called twice.
AudioSystem::~AudioSystem() { CloseDevice(); }

double AudioSystem::dspTime() const { return clock_ / rate_; }

// Clip time in seconds at a device frame. With a segment at 10 s, frame 48000 and pitch 1.5, frame
// 96000 at 48000 Hz gives 10 + 1 x 1.5 = 11.5 s; a looping 4 s clip would report 3.5 s, one that
// does not loop stops at its length. Frames before the segment count as its start, so time holds
// still until the sound is heard. A pending play or seek already reports its target.
double AudioSystem::MapTime(const Voice& v, double frames) const {
    if (v.state != VoiceState::Playing) return v.heldPos;
    if (v.segPending) return v.segPos;
    double t = v.segPos + std::max(0.0, frames - v.segFrame) / rate_ * v.segPitch;
    const double len = v.clip ? v.clip->length() : 0.0;
    if (v.loop && len > 0)
        t = std::fmod(t, len);
    else
        t = std::min(t, len);
    return t;
}

// Takes no lock itself although it uses voices_ and the ring, so the caller must hold mutex_. A
// pending segment is pinned to segStart here, and the stream is moved to the matching clip frame
// so that sound and clock start from the same point.
void AudioSystem::Mix(float* out, int frames, double segStart) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    for (auto& [id, vp] : voices_) {
        Voice& v = *vp;
        const double ratioBase = v.clip ? static_cast<double>(rate_) / v.clip->frequency() : 1.0;
        if (v.state == VoiceState::Playing && v.clip) {
            if (v.segPending) {
                v.segFrame = segStart;
                v.segPending = false;
                v.resegPending = false;
                v.main.Reset(std::llround(v.segPos * v.clip->frequency()));
            } else if (v.resegPending) {
                // The position has to be taken with the old segPitch before that is overwritten;
                // the other way round, the time already played would be rescaled and the clip
                // would jump.
                const double pos = MapTime(v, segStart);
                v.segPos = pos;
                v.segFrame = segStart;
                v.segPitch = v.pitch;
                v.resegPending = false;
                v.main.Reset(std::llround(pos * v.clip->frequency()));
            }
            // A muted voice is still rendered, at zero gain, so that its stream keeps pace with
            // the clock and comes back at the right place.
            const float gain = v.mute ? 0.0f : v.volume;
            v.main.Render(out, frames, ratioBase / v.segPitch, gain, v.loop, scratch_);
        }
        // One-shots sound whatever the state of the voice's main clip. They follow the voice's
        // current pitch, volume and mute, and pitch is held to at least 0.01 to keep the ratio
        // finite.
        for (auto& os : v.oneShots) {
            if (os->startFrame < 0) os->startFrame = segStart;
            const double r = static_cast<double>(rate_) / os->stream.clip->frequency() / std::max(0.01f, v.pitch);
            os->stream.Render(out, frames, r, v.mute ? 0.0f : v.volume * os->scale, false, scratch_);
        }
        std::erase_if(v.oneShots, [](const auto& os) { return os->stream.ended; });
    }
    framesMixed_ += frames;
    // Applied before the copy to the ring, so that reading the output back shows what is heard,
    // delay included.
    if (!delayLine_.empty()) DelayOutput(out, frames);
    for (int i = 0; i < frames; ++i) {
        ring_[ringPos_ * 2] = out[i * 2];
        ring_[ringPos_ * 2 + 1] = out[i * 2 + 1];
        ringPos_ = (ringPos_ + 1) % kRingFrames;
    }
}

namespace {
// Output frames per clip frame of a one-shot on a voice of this pitch.
double OneShotRatio(int deviceRate, const AudioClip& clip, float pitch) {
    return static_cast<double>(deviceRate) / clip.frequency() / std::max(0.01f, pitch);
}
}  // namespace

// Does the bookkeeping of Mix for time that passes without sound; a new segment rule in one
// belongs in the other as well.
void AudioSystem::AdvanceUnheard(std::int64_t frames, double segStart) {
    const double end = static_cast<double>(framesMixed_ + frames);
    for (auto& [id, vp] : voices_) {
        Voice& v = *vp;
        if (v.state == VoiceState::Playing && v.clip) {
            if (v.segPending) {
                v.segFrame = segStart;
                v.segPending = false;
                v.resegPending = false;
            } else if (v.resegPending) {
                v.segPos = MapTime(v, segStart);
                v.segFrame = segStart;
                v.segPitch = v.pitch;
                v.resegPending = false;
            }
        }
        for (auto& os : v.oneShots)
            if (os->startFrame < 0) os->startFrame = segStart;
        const float pitch = v.pitch;
        std::erase_if(v.oneShots, [&](const auto& os) {
            const AudioClip& c = *os->stream.clip;
            // With no stream to run dry, a one-shot ends by arithmetic. A clip of 44100 samples at
            // 44100 Hz, played at pitch 2 on a 48000 Hz device, lasts 44100 x 0.5442, or 24000
            // output frames.
            return end - os->startFrame >= static_cast<double>(c.samples()) * OneShotRatio(rate_, c, pitch);
        });
    }
    framesMixed_ += frames;
    ringStale_ = true;
}

void AudioSystem::RenderRecent(int count) const {
    // On a real device Mix has filled the ring already. On the null device the work is skipped if
    // no frame has passed since the last call and that call covered at least as many frames.
    if (!null_ || (!ringStale_ && count <= ringFilled_)) return;
    ringStale_ = false;
    // At least a little more than asked: the resampler settles over its first few frames.
    constexpr int kPreRoll = 1024;
    const auto n = static_cast<int>(
        std::min<std::int64_t>(std::clamp(count + kPreRoll, 1, static_cast<int>(kRingFrames)), framesMixed_));
    // The pre-roll is left out of the count, because its frames may still carry the resampler's
    // settling.
    ringFilled_ = n - kPreRoll;
    // Device frame of the window's first sample, as the output is heard: an artificial
    // output delay shows the mix of that much earlier.
    const double from = static_cast<double>(framesMixed_ - n) - static_cast<double>(delayLine_.size() / 2);
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    float* out = ring_.data() + (kRingFrames - static_cast<std::size_t>(n)) * 2;  // newest frame last in the ring
    for (const auto& [id, vp] : voices_) {
        const Voice& v = *vp;
        if (v.state == VoiceState::Playing && v.clip && !v.segPending) {
            // Silent before the segment began; from there on, the clip where the clock puts it.
            const int skip = static_cast<int>(std::clamp(std::ceil(v.segFrame - from), 0.0, static_cast<double>(n)));
            // A temporary stream does the reading, so looking at the output never moves the
            // voice's own stream.
            Stream st;
            st.SetClip(v.clip);
            st.Reset(std::llround(MapTime(v, from + skip) * v.clip->frequency()));
            const double ratio = static_cast<double>(rate_) / v.clip->frequency() / v.segPitch;
            st.Render(out + static_cast<std::ptrdiff_t>(skip) * 2, n - skip, ratio, v.mute ? 0.0f : v.volume, v.loop,
                      scratch_);
        }
        for (const auto& os : v.oneShots) {
            if (os->startFrame < 0) continue;
            const AudioClip& c = *os->stream.clip;
            const double r = OneShotRatio(rate_, c, v.pitch);
            const int skip =
                static_cast<int>(std::clamp(std::ceil(os->startFrame - from), 0.0, static_cast<double>(n)));
            Stream st;
            st.SetClip(os->stream.clip);
            // Output frames since the start divided by the ratio give clip frames: 24000 at a
            // ratio of 1.088 is about frame 22050. Past the end, Reset clamps the position and
            // Render adds nothing.
            st.Reset(std::llround((from + skip - os->startFrame) / r));
            st.Render(out + static_cast<std::ptrdiff_t>(skip) * 2, n - skip, r, v.mute ? 0.0f : v.volume * os->scale,
                      false, scratch_);
        }
    }
    // The window was written up to the end of the ring, so the next write position is 0 and
    // readers that step back from it find the newest frames.
    ringPos_ = 0;
}

void AudioSystem::PollEvents() {
    if (null_) {
        const double now = settings_.simulatedClock ? Time::realtimeSinceStartup() : SteadyNow();
        const double target = std::max(clock_, (now - nullStart_) * rate_);
        const double segStart = clock_;  // commands of the last frame took effect here
        // Only whole frames are handed out while the clock keeps its fraction. Steps of 333.33
        // frames give 333, 333 and then 334, so nothing is lost over time. The small addition
        // keeps a target such as 799.9999999 from being rounded down to 799.
        const auto due = static_cast<std::int64_t>(std::floor(target + 1e-6)) - framesMixed_;
        clock_ = target;
        if (due > 0) {
            std::lock_guard lock(mutex_);
            AdvanceUnheard(due, segStart);
        }
    } else {
        UpdateDeviceClock();
    }
    // Non-looping clips whose end has been played stop, as far as the game can tell.
    std::lock_guard lock(mutex_);
    for (auto& [id, vp] : voices_) {
        Voice& v = *vp;
        if (v.state != VoiceState::Playing || v.loop || !v.clip || v.segPending) continue;
        const double t = v.segPos + std::max(0.0, clock_ - v.segFrame) / rate_ * v.segPitch;
        // The unwrapped time is compared, as MapTime would cap it at the length. On a real device
        // the stream must have run out too; the null device never renders the main stream, so
        // there the clock alone decides.
        if (t >= v.clip->length() && (v.main.ended || null_)) {
            v.state = VoiceState::Stopped;
            v.heldPos = 0;
        }
    }
}

void AudioSystem::LateUpdate() {
    for (AudioSource* s : sources_) s->PushParams();
}

// ---- voices ----

int AudioSystem::CreateVoice() {
    // Ids start at 1 and are not reused while this mixer lives, so an id of 0 or of a destroyed
    // voice is not found and the voice calls ignore it.
    std::lock_guard lock(mutex_);
    const int id = nextVoice_++;
    voices_[id] = std::make_unique<Voice>();
    return id;
}

void AudioSystem::DestroyVoice(int id) {
    // Taken out of the map under the lock but destroyed after it is released, so the audio thread
    // does not wait while streams and resamplers are freed.
    std::unique_ptr<Voice> dead;
    {
        std::lock_guard lock(mutex_);
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        dead = std::move(it->second);
        voices_.erase(it);
    }
}

void AudioSystem::VoicePlay(int id, const std::shared_ptr<AudioClip>& clip, double fromTime, float pitch) {
    // Declared before the lock, so it is destroyed after the unlock; if this was the last
    // reference, the clip is freed without holding up the mix. VoiceSetClip does the same, and
    // VoiceStop does it with its one-shots.
    std::shared_ptr<AudioClip> old;
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = *it->second;
    if (v.clip != clip) {
        old = std::move(v.clip);
        v.clip = clip;
        v.main.SetClip(clip);
    }
    if (!clip) {
        v.state = VoiceState::Stopped;
        return;
    }
    v.pitch = pitch;
    v.state = VoiceState::Playing;
    v.segPos = std::clamp(fromTime, 0.0, std::max(0.0, clip->length()));
    // Starting at or past the end starts from the beginning: 5 s into a 5 s clip becomes 0.
    if (v.segPos >= clip->length()) v.segPos = 0;
    v.segPitch = pitch;
    // Always set, even for the clip already playing, so a second play restarts it. Mix then resets
    // the stream, which SetClip alone does not do.
    v.segPending = true;
    v.resegPending = false;
}

void AudioSystem::VoicePause(int id) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = *it->second;
    if (v.state != VoiceState::Playing) return;
    v.heldPos = MapTime(v, clock_);
    v.state = VoiceState::Paused;
}

void AudioSystem::VoiceUnPause(int id) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = *it->second;
    if (v.state != VoiceState::Paused || !v.clip) return;
    v.state = VoiceState::Playing;
    v.segPos = v.heldPos;
    v.segPitch = v.pitch;
    v.segPending = true;
}

void AudioSystem::VoiceStop(int id) {
    std::vector<std::unique_ptr<Voice::OneShot>> dead;
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = *it->second;
    v.state = VoiceState::Stopped;
    v.heldPos = 0;
    v.segPending = v.resegPending = false;
    dead.swap(v.oneShots);
}

void AudioSystem::DebugEndStreams() {
    // The ids are collected first because VoiceStop takes mutex_ itself; calling it with the lock
    // held would deadlock, as the mutex is not recursive.
    std::vector<int> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, voice] : voices_) ids.push_back(id);
    }
    for (int id : ids) VoiceStop(id);
}

void AudioSystem::VoiceSetTime(int id, double t) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = *it->second;
    const double len = v.clip ? v.clip->length() : 0.0;
    t = std::clamp(t, 0.0, len);
    if (t >= len) t = 0;
    if (v.state == VoiceState::Playing) {
        // Pending makes VoiceTime report the new position at once, while the sound follows at the
        // next mix.
        v.segPos = t;
        v.segPitch = v.pitch;
        v.segPending = true;
    } else {
        v.heldPos = t;
    }
}

void AudioSystem::VoiceSetClip(int id, const std::shared_ptr<AudioClip>& clip) {
    std::shared_ptr<AudioClip> old;
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = *it->second;
    // Setting the same clip again leaves it playing. A different one stops the voice at 0, but
    // one-shots already running play on.
    if (v.clip == clip) return;
    old = std::move(v.clip);
    v.clip = clip;
    v.main.SetClip(clip);
    v.main.Reset(0);
    v.state = VoiceState::Stopped;
    v.heldPos = 0;
    v.segPending = v.resegPending = false;
}

void AudioSystem::VoiceParams(int id, float volume, float pitch, bool loop, bool mute) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = *it->second;
    v.volume = volume;
    v.mute = mute;
    // Volume and mute can change in place, but a segment applies its pitch to all the time since
    // it began. Going from pitch 1 to 2 after 10 s would make the clip read 20 s, so a running
    // segment is re-based at the next mix. One still pending has played nothing and just takes the
    // new pitch.
    if (pitch != v.pitch || loop != v.loop) {
        v.pitch = pitch;
        v.loop = loop;
        if (v.state == VoiceState::Playing && !v.segPending)
            v.resegPending = true;
        else if (v.segPending)
            v.segPitch = pitch;
    }
}

void AudioSystem::VoiceOneShot(int id, const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) return;
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    auto os = std::make_unique<Voice::OneShot>();
    os->stream.SetClip(clip);
    os->scale = volumeScale;
    it->second->oneShots.push_back(std::move(os));
}

double AudioSystem::VoiceTime(int id) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    return it == voices_.end() ? 0.0 : MapTime(*it->second, clock_);
}

bool AudioSystem::VoiceIsPlaying(int id) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    // Also true when the main clip is stopped or paused but a one-shot has not finished.
    return it->second->state == VoiceState::Playing || !it->second->oneShots.empty();
}

bool AudioSystem::Heard(const AudioSource& source) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(source.voice_);
    if (it == voices_.end()) return false;
    const Voice& v = *it->second;
    // Being mixed is not enough: the segment's first frame is heard only when the clock, which has
    // the output latency taken off, reaches it.
    return v.state == VoiceState::Playing && !v.segPending && clock_ >= v.segFrame;
}

bool AudioSystem::VoiceIsPaused(int id) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    return it != voices_.end() && it->second->state == VoiceState::Paused;
}

void AudioSystem::RegisterSource(AudioSource* s) {
    // The list holds plain pointers and LateUpdate calls through each of them, so a source must
    // unregister before it is destroyed. Registering twice has no effect.
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::UnregisterSource(AudioSource* s) { std::erase(sources_, s); }

// ---- diagnostics and analysis ----

void AudioSystem::RecordCallbacks(bool on) {
    std::lock_guard lock(mutex_);
    recordAll_ = on;
    if (on) recorded_.clear();
}

std::vector<AudioSystem::CallbackStamp> AudioSystem::TakeCallbacks() {
    std::lock_guard lock(mutex_);
    // Moving the list out leaves it empty, so a stamp is returned once; recording stays on if it
    // was.
    return std::move(recorded_);
}

AudioSystem::SegmentInfo AudioSystem::DebugSegment(const AudioSource& source) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(source.voice_);
    if (it == voices_.end()) return {};
    const Voice& v = *it->second;
    return {v.segPos, v.segFrame, v.segPitch, v.segPending};
}

void AudioSystem::GetOutputData(float* samples, int count, int channel) const {
    count = std::clamp(count, 0, static_cast<int>(kRingFrames));
    std::lock_guard lock(mutex_);
    RenderRecent(count);
    std::size_t pos = (ringPos_ + kRingFrames - static_cast<std::size_t>(count)) % kRingFrames;
    for (int i = 0; i < count; ++i) {
        const float l = ring_[pos * 2], r = ring_[pos * 2 + 1];
        samples[i] = channel == 0 ? l : channel == 1 ? r : 0.5f * (l + r);
        pos = (pos + 1) % kRingFrames;
    }
}

void AudioSystem::GetSpectrumData(float* samples, int count, int channel, FFTWindow window) const {
    if (!samples || count <= 0) return;
    // The smallest power of two from 64 to 8192 that covers `count`, with twice as many samples. A
    // count of 100 uses 128 bins and 256 samples.
    int bins = 64;
    while (bins < count && bins < 8192) bins *= 2;
    const int n = bins * 2;
    std::vector<float> x(static_cast<std::size_t>(n));
    // The lock is held only inside this call; the window and the transform work on the copy, so
    // the audio thread is not kept waiting for them.
    GetOutputData(x.data(), n, channel);
    double windowSum = 0;
    for (int i = 0; i < n; ++i) {
        const double p = static_cast<double>(i) / (n - 1);
        const double tau = 2 * std::numbers::pi * p;
        double w = 1.0;
        switch (window) {
            case FFTWindow::Rectangular:
                w = 1.0;
                break;
            case FFTWindow::Triangle:
                w = 1.0 - std::abs(2.0 * p - 1.0);
                break;
            case FFTWindow::Hamming:
                w = 0.54 - 0.46 * std::cos(tau);
                break;
            case FFTWindow::Hanning:
                w = 0.5 - 0.5 * std::cos(tau);
                break;
            case FFTWindow::Blackman:
                w = 0.42 - 0.5 * std::cos(tau) + 0.08 * std::cos(2 * tau);
                break;
            case FFTWindow::BlackmanHarris:
                w = 0.35875 - 0.48829 * std::cos(tau) + 0.14128 * std::cos(2 * tau) - 0.01168 * std::cos(3 * tau);
                break;
        }
        x[static_cast<std::size_t>(i)] = static_cast<float>(x[static_cast<std::size_t>(i)] * w);
        windowSum += w;
    }
    kiss_fftr_cfg cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    if (!cfg) return;
    std::vector<kiss_fft_cpx> spec(static_cast<std::size_t>(n / 2 + 1));
    kiss_fftr(cfg, x.data(), spec.data());
    kiss_fftr_free(cfg);
    // Normalised so that a full-scale sine reads 0.5 in its bin whatever the window.
    const double scale = 1.0 / windowSum;
    for (int k = 0; k < count; ++k) {
        // Picks evenly spaced bins when `count` is not a power of two: with 100 values over 128
        // bins, value 50 reads bin 64.
        const int bin = k * bins / count;
        const auto& c = spec[static_cast<std::size_t>(bin)];
        samples[k] = static_cast<float>(std::sqrt(double(c.r) * c.r + double(c.i) * c.i) * scale);
    }
}

// ---- shared by every output device ----

std::int64_t AudioSystem::framesHandedOut() const {
    std::lock_guard lock(mutex_);
    return framesMixed_;
}

// The line works as a circular buffer: each swap puts out the frame stored n frames ago and keeps
// the new one in its place. The first n frames are the zeros it was filled with.
void AudioSystem::DelayOutput(float* out, int frames) {
    const std::size_t n = delayLine_.size() / 2;
    for (int i = 0; i < frames; ++i) {
        std::swap(out[i * 2], delayLine_[delayPos_ * 2]);
        std::swap(out[i * 2 + 1], delayLine_[delayPos_ * 2 + 1]);
        delayPos_ = (delayPos_ + 1) % n;
    }
}

void AudioSystem::WriteIdleReport() {
    // Default settings stand in for a running mixer, so that writing the report does not start
    // one.
    Settings s;
    Report::Root()["audio"] = {{"device", "null"},
                               {"sampleRate", s.sampleRate},
                               {"bufferFrames", s.bufferFrames},
                               {"outputLatencyMs", 0.0},
                               {"underruns", 0}};
}

}  // namespace engine
