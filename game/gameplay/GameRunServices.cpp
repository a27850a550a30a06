/*
 * Answers the run logic's requests with the game's managers and the engine, mostly by passing each
 * call straight on. The exception is the music clock: loading, playing, pausing and stopping set
 * the flags and the last known position that Music reads, and Music updates them itself when
 * asked, so PlayingTime and MusicClock are not plain reads. Look changes go either to an object's
 * property blocks or to shared materials, and that choice decides how far a change reaches.
 */
#include "gameplay/GameRunServices.h"

#include "audio/AudioManager.h"
#include "audio/LatencyCalibration.h"
#include "data/ColorListManager.h"
#include "data/LanguageListManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/SongConfigScriptableObject.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/BaseRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frame/GamePoolManager.h"
#include "gameplay/RunRecord.h"
#include "services/MetricsManager.h"
#include "services/TrackingManager.h"
#include "services/VibrateTool.h"

using namespace engine;

namespace {
// The renderers a per-object property goes to: the object's own, or, for an object that
// draws nothing itself (a group), those of everything below it.
std::vector<BaseRenderer*> RenderersOf(GameObject* obj) {
    if (!obj) return {};
    if (auto* r = obj->GetComponent<BaseRenderer>()) return {r};
    return obj->GetComponentsInChildren<BaseRenderer>(true);
}

template <class Fn>
void EachBlock(GameObject* obj, Fn&& fn) {
    for (BaseRenderer* r : RenderersOf(obj)) {
        // Reading the block first keeps the properties set earlier; with a fresh block, a SetFloat
        // after a SetColor would lose the colour.
        MaterialPropertyBlock b;
        r->GetPropertyBlock(b);
        fn(b);
        r->SetPropertyBlock(b);
    }
}

template <class Fn>
void EachShared(GameObject* obj, Fn&& fn) {
    // This changes the material itself, so the result shows on everything that draws with it, not
    // just on obj.
    for (BaseRenderer* r : RenderersOf(obj))
        if (const auto& m = r->sharedMaterial()) fn(*m);
}

}  // namespace

GameRunServices::GameRunServices() = default;
GameRunServices::~GameRunServices() = default;

// --- music ---------------------------------------------------------------------------
// The music source belongs to the audio manager: the run's song comes through it (from the
// packaged data, the device or a download, with its loading screen, tips and analytics).

float GameRunServices::PlayingTime() {
    return static_cast<float>(LatencyCalibration::RunClock(static_cast<float>(Music())));
}
double GameRunServices::MusicClock() { return LatencyCalibration::RunClock(Music()); }

// Gives the position held in a pause, the audio's own position or the frame clock's estimate. It
// may be called several times a frame, since each step counts from the time stored by the one
// before.
double GameRunServices::Music() {
    AudioManager& audio = AudioManager::Instance();
    // The audio's position is still where the music broke off, so the run's later time is given
    // until PlayMusic.
    if (pausedOnFrameClock_) return lastMusic_;
    const double music = audio.MusicClock();
    if (!musicOn_) return music;
    const double now = Time::realtimeSinceStartup();
    if (!musicHeard_) {
        // Held on purpose until the first sample is heard: the clock stays at the start.
        musicHeard_ = audio.IsMusicHeard();
        // Stamped on every call while waiting, so a sink that takes 2 s to start does not look
        // like a stall of 2 s once the music is heard.
        lastMusic_ = music;
        lastMusicAt_ = now;
        return music;
    }
    if (onFrameClock_) {
        // Re-based on every frame, so a change of pitch counts from the frame it came in.
        lastMusic_ += (now - lastMusicAt_) * static_cast<double>(audio.MusicPitch());
        lastMusicAt_ = now;
        return lastMusic_;
    }
    if (music > lastMusic_) {
        lastMusic_ = music;
        lastMusicAt_ = now;
        return music;
    }
    // No new position: a frame between two steps of the device's clock, unless the music
    // stopped, went back, or has been still for too long.
    const bool playing = audio.IsAudiotionPlaying();
    // The grace time is for an unchanged position in a playing clip; a position that went back, or
    // a clip that is not playing, goes on to the checks below at once.
    if (music == lastMusic_ && playing && now - lastMusicAt_ <= kMusicStallSeconds) return music;
    // A song played to its end (after the last tile, while the bonus flies) is no fault.
    const double length = audio.MusicLength();
    const double expected = lastMusic_ + (now - lastMusicAt_) * static_cast<double>(audio.MusicPitch());
    // With a length of 180 s, music last seen at 179.98 and 0.016 s gone at pitch 1, expected is
    // 179.996, which passes 179.99 and counts as the end. Clearing musicOn_ makes later calls
    // return the audio's position as it is. A length of zero cannot show an end, so that case goes
    // to the frame clock.
    if (!playing && length > 0 && expected >= length - 0.01) {
        musicOn_ = false;
        return music;
    }
    onFrameClock_ = true;
    Log::Warning("the run's music stopped advancing at " + std::to_string(lastMusic_) +
                 " s; the run goes on by the frame clock");
    // lastMusicAt_ still holds the moment of the last advance, so this second call adds the whole
    // stall: 40.0 s, still for 0.51 s at pitch 1, gives 40.51. It goes no deeper, as onFrameClock_
    // is now set.
    return Music();
}

bool GameRunServices::MusicHeard() { return AudioManager::Instance().IsMusicHeard(); }

void GameRunServices::LoadSong(int id, std::function<void(int)> loaded) {
    // Clearing pausedOnFrameClock_ keeps the next PlayMusic from seeking the new song to the old
    // one's position.
    musicOn_ = onFrameClock_ = pausedOnFrameClock_ = false;
    AudioManager::Instance().LoadAudio(id, AudioLoadSucce(this, "run song", [loaded](int song) {
                                           if (loaded) loaded(song);
                                       }));
}

void GameRunServices::PlayMusic(float pitch) {
    AudioManager& audio = AudioManager::Instance();
    // Music that had stopped is tried again from where the run's clock is.
    if (pausedOnFrameClock_) audio.SeekMusic(lastMusic_);
    pausedOnFrameClock_ = onFrameClock_ = false;
    audio.Play(pitch);
    musicOn_ = true;
    // The clock is held again until the audio is heard, also after a pause. lastMusic_ is read
    // after the seek, so that it matches the position played from.
    musicHeard_ = false;
    lastMusic_ = audio.MusicClock();
    lastMusicAt_ = Time::realtimeSinceStartup();
}

void GameRunServices::PauseMusic() {
    if (musicOn_ && onFrameClock_) {
        // Called for its side effect: it moves lastMusic_ up to this moment, the position a later
        // PlayMusic seeks to. It has to run before the flags are cleared, or it would not take the
        // frame clock branch. A second pause finds musicOn_ false and leaves the held position
        // alone.
        Music();
        pausedOnFrameClock_ = true;
    }
    musicOn_ = onFrameClock_ = false;
    AudioManager::Instance().Pause();
}

void GameRunServices::StopMusic() {
    // Unlike a pause, a stop forgets the held position, so playing again does not seek.
    musicOn_ = onFrameClock_ = pausedOnFrameClock_ = false;
    AudioManager::Instance().StopBGMusic();
}

void GameRunServices::SlowStopMusic() {
    musicOn_ = onFrameClock_ = pausedOnFrameClock_ = false;
    AudioManager::Instance().SlowStop();
}
void GameRunServices::PlayOneShot(std::string_view name) { AudioManager::Instance().PlayOneShot(std::string(name)); }
void GameRunServices::Vibrate() { VibrateTool::Instance().StartVibrate(); }

void GameRunServices::Analytics(const std::string& event, const std::string& param, const std::string& value,
                                const std::string& trackingText) {
    // The metrics manager may be absent; the tracking text is sent either way.
    if (MetricsManager* m = MetricsManager::Instance()) m->LoginEvent(event, param, value);
    TrackingManager::Instance().Track(event, trackingText);
}

// --- the player's record -----------------------------------------------------------

bool GameRunServices::IsEndless(int songId) { return UserDataCtrl::Instance().IsEndless(songId); }
int GameRunServices::PlayerID() { return UserDataCtrl::Instance().PlayerID(); }
int GameRunServices::SceneID() { return UserDataCtrl::Instance().SceneID(); }
void GameRunServices::UpdateSceneID(int sceneId) { UserDataCtrl::Instance().UpdateSceneID(sceneId); }
float GameRunServices::Sensitivity() { return UserDataCtrl::Instance().Sensitivity(); }
int GameRunServices::TotalGameNum() { return UserDataCtrl::Instance().TotalGameNum(); }
bool GameRunServices::IsNewPlayer() { return UserDataCtrl::Instance().IsNewPlayer(); }
int GameRunServices::GetSongHitNum(int songId) { return UserDataCtrl::Instance().GetSongHitNum(songId); }
int GameRunServices::GetSongStar(int songId) { return UserDataCtrl::Instance().GetSongStar(songId); }
void GameRunServices::RecordeSongID(int songId) { UserDataCtrl::Instance().RecordeSongID(songId); }

void GameRunServices::RunEnded(const RunRecord& run) {
    const SongList* song = SongListManager::Instance().Dic().Find(run.song);
    quor::RunFacts facts;
    // A run whose song is not in the table is still counted, with quorSong false.
    facts.quorSong = song && song->lockState == 4;
    facts.stars = run.stars;
    facts.daily = run.enterType == "daily";
    // Daily wins: a daily run placed on the homepage does not count as from home as well.
    facts.fromHome = run.placement == "homepage" && !facts.daily;
    UserDataCtrl::Instance().CountQuorRun(facts);
}

// --- tables ------------------------------------------------------------------------

std::vector<BeatEntry> GameRunServices::BeatMap(int songId) {
    std::vector<BeatEntry> out;
    const std::vector<SongConfig>* map = SongConfigScriptableObject::Instance().GetSongConfigByID(songId);
    // An unknown song gives an empty map, not an error.
    if (!map) return out;
    out.reserve(map->size());
    for (const SongConfig& c : *map) out.push_back({c.id, c.time, c.type, c.pos_x, c.other});
    return out;
}

std::string GameRunServices::SongName(int songId) {
    const SongList* s = SongListManager::Instance().GetSongByID(songId);
    return s ? s->name : std::string();
}

int GameRunServices::SongSceneId(int songId) {
    const int id = SongListManager::Instance().getSceneId(songId);
    // Scene 1 is used when the table gives no positive id.
    return id > 0 ? id : 1;
}

std::string GameRunServices::SkinPath(int skinId) {
    return PlayerInfoManager::Instance().GetPlayerPathByID(skinId).value_or(std::string());
}

int GameRunServices::SkinRotateState(int skinId) { return PlayerInfoManager::Instance().GetPlayerRotateState(skinId); }

std::string GameRunServices::ScenePath(int sceneId) {
    if (!SceneListManager::Instance().GetSceneInfoById(sceneId)) return {};
    return SceneListManager::Instance().GetScenePath(sceneId);
}

int GameRunServices::ColorTypeOf(int sceneId, int textureIndex) {
    return SceneListManager::Instance().GetColorTypeById(sceneId, textureIndex);
}

Color GameRunServices::TileColor(int colorIndex) { return ColorListManager::Instance().GetColorByIndex(colorIndex); }

std::string GameRunServices::Text(int textId) { return LanguageListManager::Instance().GetLanguageById(textId); }

// --- pools ---------------------------------------------------------------------------

GameObject* GameRunServices::Acquire(PoolType type) { return GamePoolManager::Instance().GetObjByPoolType(type); }
GameObject* GameRunServices::AcquireEffect(EffectPoolType type) {
    return GamePoolManager::Instance().GetEffectObjByType(type);
}
void GameRunServices::DestroyPool(PoolType type) { GamePoolManager::Instance().DestroyPool(type); }
void GameRunServices::DestroyEffectPool(EffectPoolType type) { GamePoolManager::Instance().DestroyPool(type); }

// --- physics and pointer -----------------------------------------------------------

std::vector<GameObject*> GameRunServices::OverlapCapsule(Vector3 p0, Vector3 p1, float radius, unsigned layerMask) {
    std::vector<GameObject*> out;
    // One entry is added per collider found, so an object with two box colliders in reach may
    // appear twice.
    for (BoxCollider* c : Physics::OverlapCapsule(p0, p1, radius, static_cast<int>(layerMask)))
        out.push_back(c->gameObject());
    return out;
}

void GameRunServices::SetBoxColliderSize(GameObject* obj, Vector3 size) {
    if (!obj) return;
    if (auto* c = obj->GetComponent<BoxCollider>()) c->size = size;
}

bool GameRunServices::PointerHeld() { return Input::GetMouseButton(0); }
bool GameRunServices::PointerDown() { return Input::GetMouseButtonDown(0); }
int GameRunServices::TouchCount() { return Input::touchCount(); }
Vector2 GameRunServices::PointerPosition() { return Input::mousePosition(); }
RunServices::PointerThen GameRunServices::PointerAt(double secondsAgo) {
    // A negative age is treated as now: at 12.00 s, an age of 0.08 looks up 11.92 and one of -0.02
    // looks up 12.00.
    const Input::PointerAt at = Input::PrimaryAt(Time::realtimeSinceStartup() - std::max(0.0, secondsAgo));
    return {at.held, at.position, at.pressedSince};
}

void GameRunServices::InjectPointer(int kind, Vector2 pos) {
    // 0 presses, 1 moves and any other value releases.
    if (kind == 0)
        Input::InjectPointerDown(pos.x, pos.y);
    else if (kind == 1)
        Input::InjectPointerMove(pos.x, pos.y);
    else
        Input::InjectPointerUp(pos.x, pos.y);
}

// --- look --------------------------------------------------------------------------

void GameRunServices::SetColor(GameObject* obj, std::string_view name, Color c) {
    EachBlock(obj, [&](MaterialPropertyBlock& b) { b.SetColor(name, c); });
}
void GameRunServices::SetInt(GameObject* obj, std::string_view name, int v) {
    EachBlock(obj, [&](MaterialPropertyBlock& b) { b.SetInt(name, v); });
}
void GameRunServices::SetFloat(GameObject* obj, std::string_view name, float v) {
    EachBlock(obj, [&](MaterialPropertyBlock& b) { b.SetFloat(name, v); });
}
void GameRunServices::SetSharedColor(GameObject* obj, std::string_view name, Color c) {
    EachShared(obj, [&](Material& m) { m.SetColor(name, c); });
}
void GameRunServices::SetSharedFloat(GameObject* obj, std::string_view name, float v) {
    EachShared(obj, [&](Material& m) { m.SetFloat(name, v); });
}

void GameRunServices::Particles(GameObject* obj, const Color* color, bool clear, bool play) {
    if (!obj) return;
    for (ParticleSystem* p : obj->GetComponentsInChildren<ParticleSystem>(true)) {
        // The colour goes in before Play so that the first particles already have it. Without one
        // the last start colour stays, also on a reused object.
        if (color) p->startColor = *color;
        p->Stop(false, clear);
        if (clear) p->Clear(false);
        if (play) p->Play(false);
    }
}

void GameRunServices::ClearTrail(GameObject* obj) {
    if (!obj) return;
    for (TrailRenderer* t : obj->GetComponentsInChildren<TrailRenderer>(true)) t->Clear();
}

void GameRunServices::SetText(GameObject* obj, std::string_view text) {
    if (!obj) return;
    for (TextMesh* t : obj->GetComponentsInChildren<TextMesh>(true)) t->SetText(text);
}
