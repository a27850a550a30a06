#pragma once
// A voice of the mixer attached to a scene object: one clip at a time, plus any number of
// overlapping one-shots, with volume, pitch and looping. Reads like the audio sources game
// code is used to:
//
//     source->clip = clip;            // stops the source and rewinds it
//     source->time = 0;               // seek (clip seconds), also while stopped or paused
//     source->pitch = 1.2f;           // faster and higher: tempo rises with pitch
//     source->Play();                 // from `time`: after Pause, after a seek, 0 after Stop
//     float t = source->time;         // the clock: clip seconds, unaffected by pitch
//     if (source->isPlaying) ...
//     source->PlayOneShot(clip, 0.8f);
//
// `time`, `clip` and `isPlaying` are live properties (small proxies): read them into a
// float / bool / shared_ptr; `auto t = source->time` does not compile on purpose, so a
// caller never keeps a proxy thinking it is a value.
//
// The clock (`time` while playing) is the mixer's played position of this voice sampled
// once per frame: on the null device exactly the simulated time since Play x pitch; on a
// real device interpolated between callbacks and drift-free (see AudioSystem.h). It never
// runs backwards within one play; it jumps only on seek, Play, Stop and a loop's wrap.
// On a real device it is the position being heard (the output latency is already taken
// off), and it stays at the start position until the first sample has been heard.
//
// `volume`, `pitch`, `loop` and `mute` are plain fields; changes reach the mix at the
// end of the frame (and at once on Play / PlayOneShot). Pitch is clamped to 0.05..4.
// A non-looping clip that has played to its end stops: isPlaying false, time 0.
#include <memory>

#include "engine/scene/Component.h"

namespace engine {

class AudioClip;
class AudioSystem;

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;
    const char* TypeName() const override { return "AudioSource"; }

    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    class TimeProperty {
    public:
        TimeProperty(const TimeProperty&) = delete;
        TimeProperty& operator=(const TimeProperty&) = delete;
        operator float() const;
        TimeProperty& operator=(float seconds);

    private:
        friend class AudioSource;
        explicit TimeProperty(AudioSource* s) : s_(s) {}
        AudioSource* s_;
    };
    class ClipProperty {
    public:
        ClipProperty(const ClipProperty&) = delete;
        ClipProperty& operator=(const ClipProperty&) = delete;
        operator std::shared_ptr<AudioClip>() const;
        ClipProperty& operator=(std::shared_ptr<AudioClip> clip);
        AudioClip* operator->() const;
        AudioClip* get() const;
        explicit operator bool() const { return get() != nullptr; }
        bool operator==(std::nullptr_t) const { return get() == nullptr; }
        bool operator==(const std::shared_ptr<AudioClip>& o) const { return get() == o.get(); }

    private:
        friend class AudioSource;
        explicit ClipProperty(AudioSource* s) : s_(s) {}
        AudioSource* s_;
    };
    class PlayingProperty {
    public:
        PlayingProperty(const PlayingProperty&) = delete;
        PlayingProperty& operator=(const PlayingProperty&) = delete;
        operator bool() const;

    private:
        friend class AudioSource;
        explicit PlayingProperty(const AudioSource* s) : s_(s) {}
        const AudioSource* s_;
    };

    TimeProperty time{this};
    ClipProperty clip{this};
    PlayingProperty isPlaying{this};  // the clip or a one-shot is sounding

    void Play();
    void Pause();    // keeps the position; Play or UnPause continue from it
    void UnPause();  // only continues a paused source
    void Stop();     // also silences one-shots; time back to 0
    // Plays `clip` once over whatever this source plays, at volume x volumeScale, with this
    // source's pitch; does not change `clip` or `time`.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);

    double GetTime() const;  // `time` in double precision
    void SetTime(double seconds);
    bool IsPlaying() const;
    bool IsPaused() const;
    const std::shared_ptr<AudioClip>& GetClip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> c);

    void Awake() override;
    void OnDestroy() override;
    static void RegisterComponent();

private:
    friend class AudioSystem;
    int EnsureVoice();
    void ReleaseVoice();
    void PushParams();
    float ClampedPitch() const;

    int voice_ = 0;  // the mixer's voice, 0 until first needed
    std::shared_ptr<AudioClip> clip_;
    double heldTime_ = 0;  // position set before a voice exists
};

}  // namespace engine
