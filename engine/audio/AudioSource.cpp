/*
 * Connects a scene component to a voice in the mixer. The voice is created on the first Play or
 * PlayOneShot; until then the clip, the parameters and a start position are held in the component
 * and handed over when the voice appears. After that, calls are forwarded to AudioSystem by voice
 * number, and position and playing state are read back from it. Most calls check that the system
 * is started, so a source can outlive it. The property proxies at the end only forward to the
 * getters and setters.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"

namespace engine {

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() { ReleaseVoice(); }

void AudioSource::Awake() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDestroy() { ReleaseVoice(); }

// A voice number counts only while the system is started; otherwise a new voice is made and
// registered. A new voice gets the clip first, then the parameters, then any held position.
int AudioSource::EnsureVoice() {
    if (voice_ != 0 && AudioSystem::IsStarted()) return voice_;
    AudioSystem& sys = AudioSystem::Get();
    voice_ = sys.CreateVoice();
    sys.RegisterSource(this);
    sys.VoiceSetClip(voice_, clip_);
    sys.VoiceParams(voice_, volume, ClampedPitch(), loop, mute);
    if (heldTime_ > 0) sys.VoiceSetTime(voice_, heldTime_);
    return voice_;
}

// Runs from both OnDestroy and the destructor. Zeroing voice_ makes the second call harmless, and
// the mixer is left alone once it has stopped.
void AudioSource::ReleaseVoice() {
    if (voice_ != 0 && AudioSystem::IsStarted()) {
        AudioSystem& sys = AudioSystem::Get();
        sys.DestroyVoice(voice_);
        sys.UnregisterSource(this);
    }
    voice_ = 0;
}

float AudioSource::ClampedPitch() const { return std::clamp(pitch, 0.05f, 4.0f); }

// Without a voice there is nothing to update, since EnsureVoice passes the current fields to a new
// one.
void AudioSource::PushParams() {
    if (voice_ == 0) return;
    AudioSystem::Get().VoiceParams(voice_, std::max(0.0f, volume), ClampedPitch(), loop, mute);
}

void AudioSource::Play() {
    if (!clip_) return;
    const int v = EnsureVoice();
    // An existing voice comes back from EnsureVoice unchanged, so field edits made since the last
    // push are sent before playback starts.
    PushParams();
    auto& sys = AudioSystem::Get();
    sys.VoicePlay(v, clip_, sys.VoiceTime(v), ClampedPitch());
}

void AudioSource::Pause() {
    if (voice_ != 0) AudioSystem::Get().VoicePause(voice_);
}

void AudioSource::UnPause() {
    if (voice_ == 0) return;
    PushParams();
    AudioSystem::Get().VoiceUnPause(voice_);
}

void AudioSource::Stop() {
    // Cleared even without a voice, so a seek made earlier does not survive Stop.
    heldTime_ = 0;
    if (voice_ != 0) AudioSystem::Get().VoiceStop(voice_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    // No clip_ is needed here: a source used only for one-shots gets a voice with a null clip.
    const int v = EnsureVoice();
    PushParams();
    AudioSystem::Get().VoiceOneShot(v, oneShot, std::max(0.0f, volumeScale));
}

double AudioSource::GetTime() const {
    if (voice_ == 0 || !AudioSystem::IsStarted()) return heldTime_;
    return AudioSystem::Get().VoiceTime(voice_);
}

void AudioSource::SetTime(double seconds) {
    if (!clip_) return;
    seconds = std::clamp(seconds, 0.0, clip_->length());
    if (voice_ == 0 || !AudioSystem::IsStarted()) {
        // A held position at the very end turns into the start: on a 3 s clip, SetTime(5) is
        // clamped to 3 and held as 0. An existing voice is given the 3 instead.
        heldTime_ = seconds >= clip_->length() ? 0 : seconds;
        return;
    }
    AudioSystem::Get().VoiceSetTime(voice_, seconds);
}

bool AudioSource::IsPlaying() const {
    return voice_ != 0 && AudioSystem::IsStarted() && AudioSystem::Get().VoiceIsPlaying(voice_);
}

bool AudioSource::IsPaused() const {
    return voice_ != 0 && AudioSystem::IsStarted() && AudioSystem::Get().VoiceIsPaused(voice_);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    // Assigning the same clip again changes nothing, so playback and position carry on.
    if (c == clip_) return;
    clip_ = std::move(c);
    heldTime_ = 0;
    if (voice_ != 0 && AudioSystem::IsStarted()) AudioSystem::Get().VoiceSetClip(voice_, clip_);
}

AudioSource::TimeProperty::operator float() const { return static_cast<float>(s_->GetTime()); }
AudioSource::TimeProperty& AudioSource::TimeProperty::operator=(float seconds) {
    s_->SetTime(seconds);
    return *this;
}
AudioSource::ClipProperty::operator std::shared_ptr<AudioClip>() const { return s_->clip_; }
AudioSource::ClipProperty& AudioSource::ClipProperty::operator=(std::shared_ptr<AudioClip> c) {
    s_->SetClip(std::move(c));
    return *this;
}
AudioClip* AudioSource::ClipProperty::operator->() const { return s_->clip_.get(); }
AudioClip* AudioSource::ClipProperty::get() const { return s_->clip_.get(); }
AudioSource::PlayingProperty::operator bool() const { return s_->IsPlaying(); }

// The clip is not read from the template, so playOnAwake has an effect only if a clip was assigned
// before Awake runs.
void AudioSource::RegisterComponent() {
    ComponentRegistry::Register("AudioSource", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* s = go.AddComponent<AudioSource>();
        s->volume = p.Float("volume", s->volume);
        s->pitch = p.Float("pitch", s->pitch);
        s->loop = p.Bool("loop", s->loop);
        s->playOnAwake = p.Bool("playOnAwake", s->playOnAwake);
        s->mute = p.Bool("mute", s->mute);
        return s;
    });
}

}  // namespace engine
