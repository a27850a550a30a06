/*
 * Looks up the scene objects and components other code needs by path, keeps raw pointers to them
 * in static fields, and works out the screen's aspect factor. OnAwaken does both through Init and
 * InitParam; until it has run, the pointers are null and the aspect factor is 1. Each lookup also
 * lands in a found or missing list, so a failed path leaves a null pointer and a record instead of
 * stopping start-up.
 */
#include "core/GameCommons.h"

#include <algorithm>

#include "core/AppConstant.h"
#include "engine/platform/Device.h"
#include "engine/scene/RectTransform.h"

using namespace engine;

namespace {
// A path enters a list once, however often it is looked up, but it can stand in both lists:
// "Game/SceneCamera" is sought as a Camera and as an object, so an object without that component
// counts as missing and found.
void Note(bool ok, const char* path, std::vector<std::string>& found, std::vector<std::string>& missing) {
    auto& list = ok ? found : missing;
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}
GameObject* Anchor(const char* path, std::vector<std::string>& found, std::vector<std::string>& missing) {
    GameObject* go = GameObject::Find(path);
    Note(go != nullptr, path, found, missing);
    return go;
}
template <class T>
T* AnchorComponent(const char* path, std::vector<std::string>& found, std::vector<std::string>& missing) {
    GameObject* go = GameObject::Find(path);
    T* c = go ? go->GetComponent<T>() : nullptr;
    Note(c != nullptr, path, found, missing);
    return c;
}
}  // namespace

Transform* GameCommons::ScenesParentTrans() { return ScenesParents ? ScenesParents->transform() : nullptr; }
Transform* GameCommons::PlayerTrans() { return playerObj ? playerObj->transform() : nullptr; }

// Measures the first UI layer; without that layer, or when its transform is not a RectTransform,
// the result is a default Vector2.
Vector2 GameCommons::CanvasSizeData() {
    auto* rt = firstLayer_ ? dynamic_cast<RectTransform*>(firstLayer_) : nullptr;
    if (!rt) return {};
    const Rect r = rt->rect();
    return {r.width, r.height};
}

void GameCommons::Init() {
    found_.clear();
    missing_.clear();
    auto& f = found_;
    auto& m = missing_;
    ScenesParents = Anchor("Game/Scenes", f, m);
    PlayerCamera = AnchorComponent<Camera>("Game/SceneCamera", f, m);
    UICamera = AnchorComponent<Camera>("Game/UIRoot/UICamera", f, m);
    playerObj = Anchor("Game/Player", f, m);
    MusicSource = AnchorComponent<AudioSource>("Game/Audio/MusicSource", f, m);
    BGSource = AnchorComponent<AudioSource>("Game/Audio/AudioSource", f, m);
    ShotSource = AnchorComponent<AudioSource>("Game/Audio/ShotSource", f, m);
    MainObj = Anchor("Game", f, m);
    GameObject* rig = Anchor("Game/SceneCamera", f, m);
    SceneCameraTrans = rig ? rig->transform() : nullptr;
    GameObject* effects = Anchor("Game/Effects", f, m);
    EffectTrans = effects ? effects->transform() : nullptr;
    DisplayCamera = AnchorComponent<Camera>("Game/SceneCamera/PlayerCamera", f, m);
    GameObject* pc = Anchor("Game/SceneCamera/PlayerCamera", f, m);
    playerCameraTrans = pc ? pc->transform() : nullptr;
    GameObject* l1 = Anchor("Game/UIRoot/FirstLayer", f, m);
    GameObject* l2 = Anchor("Game/UIRoot/SecondLayer", f, m);
    GameObject* l3 = Anchor("Game/UIRoot/ThirdLayer", f, m);
    firstLayer_ = l1 ? l1->transform() : nullptr;
    secondLayer_ = l2 ? l2->transform() : nullptr;
    thirdLayer_ = l3 ? l3->transform() : nullptr;
}

// The result is 1 at the reference shape and grows as the screen gets wider or narrower: 1080 x
// 1920 gives 0.5625 / 0.4615, about 1.22, and 1080 x 2400 gives 0.4615 / 0.45, about 1.03. Both
// sides must be positive.
float GameCommons::ComputeAspectRatio(float width, float height) {
    constexpr float reference = 0.46153846f;  // 720 / 1560
    const float r = width / height;
    return r >= reference ? r / reference : reference / r;
}

void GameCommons::InitParam() {
    AspectRatio =
        ComputeAspectRatio(static_cast<float>(Device::screenWidth()), static_cast<float>(Device::screenHeight()));
}

void GameCommons::OnAwaken() {
    Init();
    InitParam();
}

void GameCommons::OnStartn() {
    // Calling an empty std::function throws, so an uninstalled action is skipped.
    if (StartAction) StartAction();
}
