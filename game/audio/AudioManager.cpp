/*
 * Plays the run's song, the looping menu music and previews through one music source, and short
 * sounds through two others. Song requests go to WebRequestManager, whose callbacks put the clip
 * into the music source; lastAudiotionID remembers which song that is, so a repeat can skip the
 * loading. Volume changes over time share the single fade_ record, which OnUpdate advances each
 * frame. Sources are bound again on demand, and a missing one turns most calls into no-ops.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <filesystem>

#include "core/AudioGameLinks.h"
#include "core/GameCommons.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/MonoUpdateManager.h"
#include "frame/UIPanelManager.h"
#include "net/WebRequestManager.h"

namespace {
// The song's music is on the device: downloaded, or packaged.
bool InLocal(int id) {
    // A lookup error counts as "not on disk" and does not throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(WebRequestManager::DownloadedSongFile(id), ec) ||
           AudioGameLinks::IsInStreaming(id);
}
}  // namespace

void AudioManager::Init() {
    BindSources();
    MonoUpdateManager::RegisterUpdate(Action(this, &AudioManager::OnUpdate));
}

void AudioManager::BindSources() {
    audioSource = GameCommons::MusicSource;
    shotSource = GameCommons::BGSource;
    soundSource = GameCommons::ShotSource;
}

engine::AudioSource* AudioManager::Music() {
    // Binds again whenever the pointer is empty. The result can still be null, so callers test it.
    if (!audioSource) BindSources();
    return audioSource.Get();
}

float AudioManager::PlayingTime() {
    auto* m = Music();
    return m ? static_cast<float>(m->time) : 0.0f;
}

double AudioManager::MusicClock() {
    auto* m = Music();
    return m ? m->GetTime() : 0.0;
}

bool AudioManager::IsMusicHeard() {
    auto* m = Music();
    // Without a source or a started audio system this answers true, so code that waits for the
    // first sound is not held up forever.
    return !m || !engine::AudioSystem::IsStarted() || engine::AudioSystem::Get().Heard(*m);
}

bool AudioManager::IsAudiotionPlaying() {
    auto* m = Music();
    return m && m->isPlaying;
}

float AudioManager::MusicPitch() {
    auto* m = Music();
    // The clamp keeps the reported tempo above zero: a pitch of 0 reads as 0.05.
    return m ? std::clamp(m->pitch, 0.05f, 4.0f) : 1.0f;
}

double AudioManager::MusicLength() {
    auto* m = Music();
    return m && m->GetClip() ? m->GetClip()->length() : 0.0;
}

void AudioManager::SeekMusic(double seconds) {
    if (auto* m = Music()) m->SetTime(seconds);
}

// ---- the run's song ----

void AudioManager::LoadAudio(int _id, AudioLoadSucce _sucess) {
    if (auto* m = Music()) m->volume = AudioGameLinks::Volume();
    loadSucess = _sucess;
    // Taken before the request starts, and captured by the callbacks: once the download has
    // finished the file exists, and a check made then would call the song local and drop the
    // success report.
    const bool inLocal = InLocal(_id);
    if (!inLocal) AudioGameLinks::ReportSongDown("song_down", _id, "down");
    DownLoadProgress progress(this, "run progress", [](float p) { Messages::DownLoadProgress.Broadcast(p); });
    ReadMp3Success loaded(this, "run loaded", [this, inLocal](int id, std::shared_ptr<engine::AudioClip> clip) {
        if (!inLocal) AudioGameLinks::ReportSongDown("song_down_success", id, "down");
        // Marks the song as loaded, which lets PlayBGMusic and DownLoadBGMusic replay it without
        // another request.
        lastAudiotionID = id;
        if (auto* m = Music()) {
            m->clip = clip;  // stops the source and rewinds it to 0
            m->time = 0;
        }
        if (loadSucess) loadSucess(id);
    });
    DownMP3Fail failed(this, "run failed", [inLocal, _id](const std::string& error) {
        AudioGameLinks::Reset();
        if (!inLocal) AudioGameLinks::ReportSongDown("song_down_fail", _id, "down", error);
        UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);
        // The panel is opened before the text is broadcast, so that it can already be listening.
        UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
        Messages::ErrorTip.Broadcast(AudioGameLinks::GetText(TextId::SongLoadError));
    });
    WebRequestManager::Instance().DownLoadSongByID(_id, progress, loaded, failed, true);
}

void AudioManager::Play(float pitch) {
    auto* m = Music();
    if (!m) return;
    // A run's song plays once; the menu paths may have left the source looping.
    m->loop = false;
    m->pitch = pitch;
    m->Play();
}

void AudioManager::Pause() {
    if (auto* m = Music()) m->Pause();
}

void AudioManager::StopBGMusic() {
    if (auto* m = Music()) m->Stop();
    // Forgetting the id makes the next menu or preview request go through the loader, even for the
    // same song.
    lastAudiotionID = -1;
}

void AudioManager::SlowStop() {
    auto* m = Music();
    if (!m) return;
    // The short fade avoids a hard cut; AudioEnd then makes the source ready for the next song.
    FadeMusic(m->volume, 0.0f, 0.1f, [this] { AudioEnd(); });
}

void AudioManager::AudioEnd() {
    auto* m = Music();
    if (!m) return;
    // Stop comes before the volume is restored, or the song would be heard again at full level
    // after its fade.
    m->Stop();
    m->pitch = 1;
    m->volume = AudioGameLinks::Volume();
}

void AudioManager::SlowStop(Action callBack) {
    auto* m = Music();
    if (!m) return;
    // Unlike the other overload this leaves volume and pitch as the fade ended, so the volume
    // stays 0 until something sets it. Without a music source callBack is not called.
    FadeMusic(m->volume, 0.0f, 0.5f, [this, callBack] {
        if (auto* s = Music()) s->Stop();
        callBack();
    });
}

// ---- menu music and previews ----

void AudioManager::PlayLooping(int id, const std::shared_ptr<engine::AudioClip>& clip) {
    auto* m = Music();
    if (!m) return;
    lastAudiotionID = id;
    m->clip = clip;  // the old clip is released with its last owner
    m->loop = true;
    m->Play();
}

void AudioManager::PlayBGMusic(bool broadState) {
    auto* m = Music();
    if (!m) return;
    m->Stop();
    m->volume = AudioGameLinks::Volume();
    const int id = AudioGameLinks::LastSong();
    if (broadState) Messages::AuditionID.Broadcast(id);
    // Replays in place only if the last song is also the run's song and is the one loaded. With
    // all three at 12 it restarts at 0; after StopBGMusic the loaded id is -1 and the song is
    // loaded again.
    if (id == AudioGameLinks::CurrentSong() && id == lastAudiotionID) {
        m->loop = true;
        m->time = 0;
        m->Play();
        return;
    }
    ReadMp3Success loaded(this, "menu loaded", [this](int songId, std::shared_ptr<engine::AudioClip> clip) {
        // Tested on arrival, not on request, because a run can start while the clip is loading.
        if (AudioGameLinks::RunActive()) return;  // released: never sounds over a run
        PlayLooping(songId, clip);
    });
    DownMP3Fail failed(this, "menu failed", [](const std::string&) {
        // A late failure must not open a panel over a run either.
        if (AudioGameLinks::RunActive()) return;
        UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
        Messages::ErrorTip.Broadcast(AudioGameLinks::GetText(TextId::SongLoadError));
    });
    WebRequestManager::Instance().DownLoadLocalSong(id, loaded, failed);
}

void AudioManager::DownLoadBGMusic(int _id, DownLoadProgress downLoadProgress, DownMP3Fail fail) {
    auto* m = Music();
    if (!m) return;
    m->Stop();
    // Rises from the present volume, so 0.2 to 0.8 passes 0.5 after 0.25 s. It also replaces a
    // pending SlowStop, whose completion would otherwise stop the preview. The fade runs from the
    // request, so a slow download may start at full volume.
    FadeMusic(m->volume, AudioGameLinks::Volume(), 0.5f, nullptr);
    if (lastAudiotionID == _id && m->clip) {
        m->Play();
        // An empty error text tells the caller that the preview is playing; a real failure passes
        // the loader's text.
        if (fail) fail("");
        return;
    }
    const bool inLocal = InLocal(_id);
    ReadMp3Success loaded(this, "preview loaded", [this, fail](int songId, std::shared_ptr<engine::AudioClip> clip) {
        if (AudioGameLinks::RunActive()) return;  // released: never sounds over a run
        PlayLooping(songId, clip);
        if (fail) fail("");
    });
    DownMP3Fail failed(this, "preview failed", [inLocal, _id, fail](const std::string& error) {
        // Previews report only failures, and only for songs that had to be fetched.
        if (!inLocal) AudioGameLinks::ReportSongDown("song_down_fail", _id, "audition", error);
        if (fail) fail(error);
    });
    WebRequestManager::Instance().DownLoadSongByID(_id, downLoadProgress, loaded, failed, false);
}

// ---- one-shots and volume ----

void AudioManager::PlayOneShot(const std::string& shotName) {
    std::shared_ptr<engine::AudioClip> clip;
    if (auto it = shotClips_.find(shotName); it != shotClips_.end()) {
        clip = it->second;
    } else {
        clip = engine::AudioClip::LoadResource("Audio/" + shotName);
        // Only clips that loaded are kept, so a missing name is looked up again on each call.
        if (clip) shotClips_[shotName] = clip;
    }
    if (!clip) {
        engine::Log::Error("the shotName is not exist:" + shotName);
        return;
    }
    if (!shotSource || !soundSource) BindSources();
    engine::AudioSource* channel = shotSource.Get();
    // The second channel is the last resort and is taken even if it is busy too.
    if (!channel || channel->isPlaying) channel = soundSource.Get();
    if (!channel) return;
    channel->clip = clip;
    channel->PlayOneShot(clip, AudioGameLinks::Volume());
}

void AudioManager::OnHandleVolume(float vol) {
    if (auto* m = Music()) m->volume = vol;
    if (!shotSource) BindSources();
    // Acts on the sources at once; later one-shots read the volume setting themselves.
    if (auto* s = shotSource.Get()) s->volume = vol;
}

// Drops only the map's references; a clip that a source still holds lives on.
void AudioManager::Dispose() { shotClips_.clear(); }

// ---- fades ----

void AudioManager::FadeMusic(float from, float to, float seconds, std::function<void()> done) {
    fade_ = Fade{true, from, to, seconds, 0.0f, std::move(done)};
    // Applied now, so no frame sounds at the old level before the first OnUpdate.
    if (auto* m = Music()) m->volume = from;
}

void AudioManager::OnUpdate() {
    if (!fade_.active) return;
    fade_.elapsed += engine::Time::unscaledDeltaTime();
    // The share of the fade done, capped at 1 so a long frame cannot overshoot. From 0.8 to 0 over
    // 0.5 s, 0.25 s gives k = 0.5 and volume 0.4. A zero duration finishes on the next update.
    const float k = fade_.duration > 0 ? std::min(1.0f, fade_.elapsed / fade_.duration) : 1.0f;
    if (auto* m = Music()) m->volume = fade_.from + (fade_.to - fade_.from) * k;
    if (k >= 1.0f) {
        fade_.active = false;
        // Moved out and cleared before the call, so that done may start a new fade without
        // overwriting itself or having its fade wiped afterwards.
        auto done = std::move(fade_.done);
        fade_.done = nullptr;
        if (done) done();
    }
}
