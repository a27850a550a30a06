#include "gameplay/GameRunServices.h"

#include <filesystem>

#include "app/Common.h"
#include "app/GameCommons.h"
#include "data/ColorListManager.h"
#include "data/LanguageListManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/SongCommonData.h"
#include "data/SongConfigScriptableObject.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Device.h"
#include "engine/render/BaseRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/RunMotion.h"
#include "services/VibrateTool.h"

using namespace engine;

namespace {
// A pooled object is free while it stands within 2 units of the hide position.
constexpr float kFreeSqrDistance = 4;

bool IsFree(GameObject* o) { return (o->transform()->position() - Common::HidePos).SqrMagnitude() <= kFreeSqrDistance; }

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
        MaterialPropertyBlock b;
        r->GetPropertyBlock(b);
        fn(b);
        r->SetPropertyBlock(b);
    }
}

template <class Fn>
void EachShared(GameObject* obj, Fn&& fn) {
    for (BaseRenderer* r : RenderersOf(obj))
        if (const auto& m = r->sharedMaterial()) fn(*m);
}

AudioSource* Music() { return GameCommons::MusicSource; }
}  // namespace

GameRunServices::GameRunServices() = default;
GameRunServices::~GameRunServices() = default;

// --- music -------------------------------------------------------------------------

std::string GameRunServices::SongFile(int id) {
    std::error_code ec;
    const std::string local = SongCommonData::LocalPath(id);
    if (std::filesystem::is_regular_file(local, ec)) return local;
    const std::string packaged = Device::streamingAssetsPath() + "/mp3/" + std::to_string(id) + ".mp3";
    if (std::filesystem::is_regular_file(packaged, ec)) return packaged;
    return {};
}

float GameRunServices::PlayingTime() { return Music() ? static_cast<float>(Music()->GetTime()) : 0.0f; }

void GameRunServices::LoadSong(int id, std::function<void(int)> loaded) {
    AudioSource* m = Music();
    if (!m) {
        Log::Error("the music source is missing, cannot play song " + std::to_string(id));
        return;
    }
    m->volume = UserDataCtrl::Instance().SoundVolume();
    // Decoded on the spot (a song decodes in a fraction of a second), so the run starts on
    // the same frame in every headless session.
    if (songId_ != id || !song_) {
        const std::string file = SongFile(id);
        std::string error = "no packaged or downloaded file";
        song_ = file.empty() ? nullptr : AudioClip::LoadFile(file, &error);
        songId_ = song_ ? id : -1;
        if (!song_) {
            Log::Error("the song cannot be read: " + std::to_string(id) + " (" + error + ")");
            // As a failed download: no run, the state machine back to None, the tip.
            GameCtrl::Instance().ResetGameState();
            UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);
            UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
            if (MessageManager::HasMessage("OnHandleErrorTip"))
                MessageManager::BroadMessage<std::string>("OnHandleErrorTip", LanguageListManager::Instance().GetLanguageById(73));
            return;
        }
    }
    m->Stop();
    m->SetClip(song_);
    m->SetTime(0);
    if (loaded) loaded(id);
}

void GameRunServices::PlayMusic(float pitch) {
    if (fade_) fade_->Kill();
    AudioSource* m = Music();
    if (!m) return;
    m->loop = false;
    m->pitch = pitch;
    m->volume = UserDataCtrl::Instance().SoundVolume();
    m->Play();
}

void GameRunServices::PauseMusic() {
    if (Music()) Music()->Pause();
}

void GameRunServices::StopMusic() {
    if (fade_) fade_->Kill();
    if (Music()) Music()->Stop();
}

void GameRunServices::SlowStopMusic() {
    AudioSource* m = Music();
    if (!m) return;
    const float from = m->volume;
    fade_ = RunMotion::Start(
        0.1f, [m, from](float e) { m->volume = from * (1 - std::min(1.0f, e / 0.1f)); },
        [m] {
            m->Stop();
            m->pitch = 1;
            m->volume = UserDataCtrl::Instance().SoundVolume();
        });
}

void GameRunServices::PlayOneShot(std::string_view name) {
    auto it = shots_.find(name);
    if (it == shots_.end()) it = shots_.emplace(std::string(name), AudioClip::LoadResource("Audio/" + std::string(name))).first;
    if (!it->second) {
        Log::Error("the shotName is not exist:" + std::string(name));
        return;
    }
    AudioSource* a = GameCommons::BGSource;
    if (a && a->IsPlaying() && GameCommons::ShotSource) a = GameCommons::ShotSource;
    if (!a) return;
    a->PlayOneShot(it->second, UserDataCtrl::Instance().SoundVolume());
}

void GameRunServices::Vibrate() { VibrateTool::Instance().StartVibrate(); }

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

// --- tables ------------------------------------------------------------------------

std::vector<BeatEntry> GameRunServices::BeatMap(int songId) {
    std::vector<BeatEntry> out;
    const std::vector<SongConfig>* map = SongConfigScriptableObject::Instance().GetSongConfigByID(songId);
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

// --- pools -------------------------------------------------------------------------

const char* GameRunServices::PoolPath(PoolType type) {
    switch (type) {
        case PoolType::Block: return "Prefabs/Block";
        case PoolType::LongBlock: return "Prefabs/LongBlock";
        case PoolType::Arrow: return "Prefabs/Arrow";
        case PoolType::Diamond: return "Prefabs/Diamond";
        case PoolType::Block_New: return "Prefabs/Block_New";
        case PoolType::LongBlock_New: return "Prefabs/LongBlock_New";
        default: return nullptr;
    }
}

const char* GameRunServices::EffectPoolPath(EffectPoolType type) {
    switch (type) {
        case EffectPoolType::BlockEffect: return "Prefabs/Effects/BlockEffect";
        case EffectPoolType::BlockBrokenEffect: return "Prefabs/Effects/BlockBrokenEffect";
        case EffectPoolType::LongBlockEffect: return "Prefabs/Effects/LongBlockEffect";
        case EffectPoolType::CelebrateEffect: return "Prefabs/Effects/CelebrateEffect";
        case EffectPoolType::BlockNewEffect: return "Prefabs/Effects/BlockNewEffect";
        case EffectPoolType::LongBlockNewEffect: return "Prefabs/Effects/LongBlockNewEffect";
        case EffectPoolType::DieBlockEffect: return "Prefabs/Effects/DieBlockEffect";
        case EffectPoolType::BoomEffect: return "Prefabs/Effects/BoomEffect";
        default: return nullptr;
    }
}

GameObject* GameRunServices::AcquireFrom(std::vector<Ptr<GameObject>>& list, const char* path, Transform* parent) {
    std::erase_if(list, [](const Ptr<GameObject>& o) { return o == nullptr; });
    for (auto& o : list)
        if (IsFree(o.Get())) return o.Get();
    GameObject* o = Resources::Instantiate(path, parent);
    if (!o) {
        Log::Error("the pooled object cannot be made from " + std::string(path) + ": " + Resources::LastError());
        return nullptr;
    }
    o->transform()->SetPosition(Common::HidePos);
    list.emplace_back(o);
    return o;
}

GameObject* GameRunServices::Acquire(PoolType type) {
    const char* path = PoolPath(type);
    if (!path) {
        Log::Error("the poolClassConfig is null==========");
        return nullptr;
    }
    return AcquireFrom(pools_[type], path, GameCommons::ScenesParentTrans());
}

GameObject* GameRunServices::AcquireEffect(EffectPoolType type) {
    const char* path = EffectPoolPath(type);
    if (!path) {
        Log::Error("the poolClassConfig is null==========");
        return nullptr;
    }
    Transform* parent = GameCommons::EffectTrans ? GameCommons::EffectTrans : GameCommons::ScenesParentTrans();
    return AcquireFrom(effectPools_[type], path, parent);
}

void GameRunServices::DestroyPool(PoolType type) {
    auto it = pools_.find(type);
    if (it == pools_.end()) return;
    for (auto& o : it->second)
        if (o) Scene::DestroyImmediate(o.Get());
    pools_.erase(it);
}

void GameRunServices::DestroyEffectPool(EffectPoolType type) {
    auto it = effectPools_.find(type);
    if (it == effectPools_.end()) return;
    for (auto& o : it->second)
        if (o) Scene::DestroyImmediate(o.Get());
    effectPools_.erase(it);
}

// --- physics and pointer -----------------------------------------------------------

std::vector<GameObject*> GameRunServices::OverlapCapsule(Vector3 p0, Vector3 p1, float radius, unsigned layerMask) {
    std::vector<GameObject*> out;
    for (BoxCollider* c : Physics::OverlapCapsule(p0, p1, radius, static_cast<int>(layerMask))) out.push_back(c->gameObject());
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

void GameRunServices::InjectPointer(int kind, Vector2 pos) {
    if (kind == 0) Input::InjectPointerDown(pos.x, pos.y);
    else if (kind == 1) Input::InjectPointerMove(pos.x, pos.y);
    else Input::InjectPointerUp(pos.x, pos.y);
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
