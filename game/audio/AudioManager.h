#pragma once
// Owns the scene's three audio sources. The music source plays the run's song and the
// menus' music and previews; its position is the run clock (PlayingTime). The two other
// sources play short one-shot sounds, the second only while the first is busy.
//
// Songs come from WebRequestManager (packaged, downloaded, or fetched first). A clip that
// arrives while a run is being prepared or played (GameReady, GameRunning, GameRestart)
// from the menu music or a preview is released and never given to the music source, so
// nothing late sounds over a run.
//
// Volume fades (SlowStop, previews) run on this service's own per-frame callback in
// unscaled time; a new fade replaces the running one, whose completion then never runs.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "frame/Delegate.h"
#include "frame/Singleton.h"
#include "net/DownloadCallbacks.h"

namespace engine {
class AudioClip;
}

using AudioLoadSucce = Delegate<int>;

class AudioManager : public Singleton<AudioManager> {
public:
    // Holds the scene's audio sources: forgotten before the scene is cleared.
    static constexpr auto kResetPhase = ResettableGlobals::Phase::Run;
    engine::Ptr<engine::AudioSource> audioSource;  // music: GameCommons::MusicSource
    engine::Ptr<engine::AudioSource> shotSource;   // first one-shot channel: GameCommons::BGSource
    engine::Ptr<engine::AudioSource> soundSource;  // second one-shot channel: GameCommons::ShotSource
    AudioLoadSucce loadSucess;
    int lastAudiotionID = -1;

    // The music source's position in clip seconds (unaffected by pitch).
    float PlayingTime();
    // The run clock in double precision.
    double MusicClock();
    bool IsAudiotionPlaying();
    // The pitch the music source plays at (its tempo), as the mixer applies it.
    float MusicPitch();
    // The length of the music source's clip in seconds (0 without one).
    double MusicLength();
    // Puts the music source at this clip position (also while it is stopped or paused).
    void SeekMusic(double seconds);

    void LoadAudio(int _id, AudioLoadSucce _sucess);
    void Play(float pitch);
    void Pause();
    void StopBGMusic();
    void SlowStop();
    void AudioEnd();
    void SlowStop(Action callBack);
    void PlayBGMusic(bool broadState);
    void DownLoadBGMusic(int _id, DownLoadProgress downLoadProgress, DownMP3Fail fail);
    void PlayOneShot(const std::string& shotName);
    void OnHandleVolume(float vol);
    void Dispose() override;

    // Takes the sources from the scene anchors again (after the scene was rebuilt).
    void BindSources();
    bool IsFading() const { return fade_.active; }
    // The music source plays and the first sample since its last Play has been heard (or
    // there is no real device to wait for).
    bool IsMusicHeard();

private:
    friend class Singleton<AudioManager>;
    AudioManager() = default;
    void Init() override;
    void OnUpdate();
    engine::AudioSource* Music();
    void FadeMusic(float from, float to, float seconds, std::function<void()> done);
    // Gives the music source a new clip and plays it looping (menu music and previews).
    void PlayLooping(int id, const std::shared_ptr<engine::AudioClip>& clip);

    struct Fade {
        bool active = false;
        float from = 0, to = 0, duration = 0, elapsed = 0;
        std::function<void()> done;
    } fade_;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> shotClips_;
};
