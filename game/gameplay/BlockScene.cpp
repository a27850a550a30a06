#include "gameplay/BlockScene.h"

#include "core/GameCommons.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "gameplay/BlockManager.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

namespace {
GameObject* Find(Transform* root, const char* path) {
    if (!root) return nullptr;
    Transform* t = root->Find(path);
    return t ? t->gameObject() : nullptr;
}
}  // namespace

BlockScene::BlockScene(int sceneId) : SceneID(sceneId) {
    std::string path = RunServices::Get().ScenePath(sceneId);
    if (path.empty()) {
        // An unknown theme (a tampered save) builds the default one instead.
        Log::Warning("unknown scene id " + std::to_string(sceneId) + ", using scene 1");
        SceneID = 1;
        path = RunServices::Get().ScenePath(1);
    }
    sceneObj = path.empty() ? nullptr : Resources::Instantiate("Scenes/" + path, GameCommons::ScenesParentTrans());
    if (!sceneObj) return;
    sceneTrans = sceneObj->transform();
    bgTrans = sceneTrans->Find("TH_BG");
    motionTrans = sceneTrans->Find("Enviroment/Motion");
    if (bgTrans) bgLocalPos = bgTrans->localPosition();
    TransferScene(true);
    if (bgTrans) {
        scaleValue = bgTrans->localScale().x * GameCommons::AspectRatio;
        Vector3 s = bgTrans->localScale();
        bgTrans->SetLocalScale({scaleValue, scaleValue, s.z});
    }
    lightObj = Find(sceneTrans, "Enviroment/Effect_Bomb/TH_EF_RoadLight_001");
    scanObj = Find(sceneTrans, "Enviroment/Effect_Road");
    bombObj = Find(sceneTrans, "Enviroment/Effect_Bomb");
    roadObj = Find(sceneTrans, "Enviroment/TH_Road_001");
    if (sceneId == 6) {
        if (Transform* dj = sceneTrans->Find("TH_BGEF_008b/DJTrans")) djTrans = dj;
    }
    sceneTrans->SetPosition({0, 0, 0});
    sceneObj->SetActive(true);
    SetLightEffectState(false, Color::White());
}

BlockScene::~BlockScene() = default;

int BlockScene::PickOther(int previous) {
    const int r = Random::Range(0, 2);  // one of the two others
    int v = r;
    if (v >= previous) ++v;
    return v;
}

void BlockScene::SetMotionGroup(bool first) {
    motionArr.clear();
    if (!motionTrans || motionTrans->childCount() < 2) return;
    Transform* a = motionTrans->GetChild(0);
    Transform* b = motionTrans->GetChild(1);
    a->gameObject()->SetActive(first);
    b->gameObject()->SetActive(!first);
    Transform* shown = first ? a : b;
    for (int i = 0; i < shown->childCount(); ++i) {
        if (!first && i < a->childCount()) shown->GetChild(i)->SetLocalPosition(a->GetChild(i)->localPosition());
        motionArr.push_back(shown->GetChild(i));
    }
}

void BlockScene::TransferScene(bool isInit) {
    if (!sceneTrans) return;
    auto& rs = RunServices::Get();
    SetMotionGroup(isInit);
    GameObject* bg = bgTrans ? bgTrans->gameObject() : nullptr;
    if (bgTrans && bgTrans->childCount() >= 2) {
        bgTrans->GetChild(0)->gameObject()->SetActive(isInit);
        bgTrans->GetChild(1)->gameObject()->SetActive(!isInit);
    }
    if (isInit) {
        textureChoice = textureChoiceEnd = Random::Range(0, 3);
        rs.SetFloat(bg, "_TextureChoice", static_cast<float>(textureChoice));
        rs.SetFloat(bg, "_TextureChoiceEnd", static_cast<float>(textureChoiceEnd));
        rs.SetFloat(bg, "_Switch", 0);
        rs.SetInt(bg, "_IsHit", 1);
        rs.SetFloat(roadObj, "_Switch", 0);
        BlockManager::Instance().ResetBlockColor(rs.ColorTypeOf(SceneID, textureChoiceEnd));
        return;
    }
    textureChoice = PickOther(textureChoice);
    textureChoiceEnd = PickOther(textureChoiceEnd);
    rs.SetFloat(bg, "_TextureChoice", static_cast<float>(textureChoice));
    rs.SetFloat(bg, "_TextureChoiceEnd", static_cast<float>(textureChoiceEnd));
    rs.SetFloat(bg, "_Switch", 0);
    BlockManager::Instance().ResetBlockColor(rs.ColorTypeOf(SceneID, textureChoiceEnd));
    Log::Info("_TextureChoice " + std::to_string(textureChoice) + ", _TextureChoiceEnd " + std::to_string(textureChoiceEnd));
    GameObject* road = roadObj;
    switchTweener = RunMotion::Start(0.5f, [bg, road](float e) {
        auto& r = RunServices::Get();
        r.SetFloat(bg, "_Switch", e / 0.5f);
        r.SetFloat(road, "_Switch", e / 0.5f);
    }, {});
}

void BlockScene::SetLightEffectState(bool state, Color color) {
    for (GameObject* o : {lightObj, scanObj}) {
        if (!o) continue;
        o->SetActive(state);
        if (state) RunServices::Get().Particles(o, &color, o == lightObj, true);
    }
}

void BlockScene::PlayParticle(Color color) {
    auto& rs = RunServices::Get();
    if (bombObj) rs.Particles(bombObj, &color, false, true);
    if (lightObj) rs.Particles(lightObj, &color, false, true);
    GameObject* deco = motionArr.empty() ? nullptr : motionArr[0]->gameObject();
    rs.SetSharedFloat(deco, "_Slider", 0);
    colorTweener = RunMotion::Start(0.2f, [deco](float e) {
        const float v = -0.2f + 0.4f * (e / 0.2f);
        RunServices::Get().SetSharedFloat(deco, "_Slider", v <= 0 ? v + 0.2f : v - 0.2f);
    }, [deco] { RunServices::Get().SetSharedFloat(deco, "_Slider", 0); });
}

void BlockScene::UpdateScenePos(float left, float dis) {
    if (!sceneTrans) return;
    if (bgTrans) bgTrans->SetLocalPosition(bgLocalPos + Vector3{left, 0, 0});
    sceneTrans->SetPosition({0, 0, dis});
    const float wrap = WrapZ(SceneID);
    const float dt = Time::deltaTime();
    for (Transform* t : motionArr) {
        Vector3 p = t->localPosition() + Vector3{0, 0, -20 * dt};
        if (p.z <= -20) p.z = wrap;
        t->SetLocalPosition(p);
    }
}

void BlockScene::ShakeScene(float s) {
    if (SceneID != 4 && SceneID != 6) return;
    Transform* t = SceneID == 4 ? bgTrans : djTrans;
    if (!t) return;
    const float base = SceneID == 4 ? scaleValue : 1.0f;
    const float z = t->localScale().z;
    t->SetLocalScale({base, base, SceneID == 4 ? z : base});
    scaleTweener = RunMotion::Start(0.2f, [t, base, s, z, this](float e) {
        const float k = e <= 0.1f ? base + s * (e / 0.1f) : base + s * (1 - (e - 0.1f) / 0.1f);
        t->SetLocalScale({k, k, SceneID == 4 ? z : k});
    }, {});
}

void BlockScene::ResetSceneState(bool state) {
    if (!sceneTrans) return;
    sceneTrans->SetPosition({0, 0, 0});
    if (bgTrans) bgTrans->SetLocalPosition(bgLocalPos);
    if (!state) {
        sceneObj->SetActive(false);
        return;
    }
    sceneObj->SetActive(true);
    TransferScene(true);
    SetLightEffectState(false, Color::White());
}

void BlockScene::Dispose() {
    colorTweener.reset();
    scaleTweener.reset();
    switchTweener.reset();
    if (sceneObj) Scene::Destroy(sceneObj);
    sceneObj = nullptr;
    sceneTrans = bgTrans = motionTrans = nullptr;
    motionArr.clear();
}
