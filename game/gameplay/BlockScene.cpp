/*
 * Drives one instantiated environment by switching its child objects on and off and writing
 * material values such as "_Switch" and "_Pulse" through RunServices. The constructor looks the
 * parts up by path, and a part that is not found stays null. TransferScene picks the textures and
 * recolours the tiles through BlockManager, while UpdateScenePos moves the set and streams the
 * decorations a step per call. The timed effects are RunMotion handles held as members, so
 * replacing or resetting a handle ends its motion. Their callbacks keep plain pointers into the
 * scene, so the handles must be reset before the objects are destroyed.
 */
#include "gameplay/BlockScene.h"

#include <cmath>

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

// Also reaches back into BlockManager, since TransferScene recolours the tiles. If neither the
// requested theme nor theme 1 has a path, or instantiating fails, the object stays empty and
// methods that test sceneTrans return at once.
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
    // Kept as the rest position: UpdateScenePos adds its offset to this value each time, so
    // sideways movement does not add up from call to call.
    if (bgTrans) bgLocalPos = bgTrans->localPosition();
    TransferScene(true);
    if (bgTrans) {
        // The authored x scale times the aspect ratio is used for both x and y, so 10 at a ratio
        // of 1.2 gives 12 for each. ShakeScene swells the backdrop from this value.
        scaleValue = bgTrans->localScale().x * GameCommons::AspectRatio;
        Vector3 s = bgTrans->localScale();
        bgTrans->SetLocalScale({scaleValue, scaleValue, s.z});
    }
    lightObj = Find(sceneTrans, "Enviroment/Effect_Bomb/TH_EF_RoadLight_001");
    scanObj = Find(sceneTrans, "Enviroment/Effect_Road");
    bombObj = Find(sceneTrans, "Enviroment/Effect_Bomb");
    roadObj = Find(sceneTrans, "Enviroment/TH_Road_001");
    if (sceneId == 6) {
        djTrans = sceneTrans->Find("TH_BGEF_008b/DJTrans");
        leftPTrans = sceneTrans->Find("TH_BGEF_008b/PLeft");
        if (leftPTrans) leftLocalPos = leftPTrans->localPosition();
    }
    sceneTrans->SetPosition({0, 0, 0});
    sceneObj->SetActive(true);
    SetLightEffectState(false, Color::White());
}

// Defined here because the RunMotion handles need the full type. It does not destroy the
// instantiated scene object; Dispose does, and has to be called before the BlockScene is dropped.
BlockScene::~BlockScene() = default;

// Draws 0 or 1 and moves the result up by one from previous onwards, which gives both other values
// the same chance. With previous 1, a draw of 0 stays 0 and a draw of 1 becomes 2. previous must
// lie between 0 and 2.
int BlockScene::PickOther(int previous) {
    const int r = Random::Range(0, 2);  // one of the two others
    int v = r;
    if (v >= previous) ++v;
    return v;
}

// Shows one of the two decoration groups and fills motionArr with its children, the list
// UpdateScenePos streams. Without two groups the list stays empty and nothing streams.
void BlockScene::SetMotionGroup(bool first) {
    motionArr.clear();
    if (!motionTrans || motionTrans->childCount() < 2) return;
    Transform* a = motionTrans->GetChild(0);
    Transform* b = motionTrans->GetChild(1);
    a->gameObject()->SetActive(first);
    b->gameObject()->SetActive(!first);
    Transform* shown = first ? a : b;
    for (int i = 0; i < shown->childCount(); ++i) {
        // The second group takes over the first one's positions child by child, so the stream
        // carries on without a jump. Children beyond the first group's count keep their own
        // places.
        if (!first && i < a->childCount()) shown->GetChild(i)->SetLocalPosition(a->GetChild(i)->localPosition());
        motionArr.push_back(shown->GetChild(i));
    }
}

// With isInit the first variant appears at once, with one random texture as both start and end.
// Otherwise the second variant is shown and "_Switch" fades from the start texture to the end
// texture over half a second.
void BlockScene::TransferScene(bool isInit) {
    if (!sceneTrans) return;
    // A new pick replaces the cross-fade of the one before, which would go on writing "_Switch".
    switchTweener.reset();
    auto& rs = RunServices::Get();
    SetMotionGroup(isInit);
    GameObject* bg = bgTrans ? bgTrans->gameObject() : nullptr;
    if (bgTrans && bgTrans->childCount() >= 2) {
        bgTrans->GetChild(0)->gameObject()->SetActive(isInit);
        bgTrans->GetChild(1)->gameObject()->SetActive(!isInit);
    }
    if (SceneID == 6) StartClubLoop(isInit);
    if (isInit) {
        textureChoice = textureChoiceEnd = Random::Range(0, 3);
        rs.SetFloat(bg, "_TextureChoice", static_cast<float>(textureChoice));
        rs.SetFloat(bg, "_TextureChoiceEnd", static_cast<float>(textureChoiceEnd));
        rs.SetFloat(bg, "_Switch", 0);
        rs.SetFloat(bg, "_Fading", 0);
        rs.SetInt(bg, "_IsHit", 1);
        rs.SetFloat(roadObj, "_Switch", 0);
        // Tiles follow the end texture, the one that stays visible after a fade.
        BlockManager::Instance().ResetBlockColor(rs.ColorTypeOf(SceneID, textureChoiceEnd));
        return;
    }
    // The two picks are independent: each only avoids its own last value. After a start with 1 and
    // 1, the next pair may be 0 and 2, or 2 and 2.
    textureChoice = PickOther(textureChoice);
    textureChoiceEnd = PickOther(textureChoiceEnd);
    rs.SetFloat(bg, "_TextureChoice", static_cast<float>(textureChoice));
    rs.SetFloat(bg, "_TextureChoiceEnd", static_cast<float>(textureChoiceEnd));
    rs.SetFloat(bg, "_Switch", 0);
    rs.SetFloat(bg, "_Fading", 1);  // the sky draws both variants only while it cross-fades
    BlockManager::Instance().ResetBlockColor(rs.ColorTypeOf(SceneID, textureChoiceEnd));
    Log::Info("_TextureChoice " + std::to_string(textureChoice) + ", _TextureChoiceEnd " +
              std::to_string(textureChoiceEnd));
    GameObject* road = roadObj;
    switchTweener = RunMotion::Start(
        0.5f,
        [bg, road](float e) {
            auto& r = RunServices::Get();
            r.SetFloat(bg, "_Switch", e / 0.5f);
            r.SetFloat(road, "_Switch", e / 0.5f);
        },
        [bg] { RunServices::Get().SetFloat(bg, "_Fading", 0); });
}

namespace {
// Time along a loop that runs forward for `leg` seconds and back again, forever.
float PingPong(float t, float leg) {
    // With a leg of 3, t = 5 gives 2 * 3 - 5 = 1 on the way back, and t = 7 wraps to 1 on the way
    // forward again.
    const float p = std::fmod(t, 2 * leg);
    return p < leg ? p : 2 * leg - p;
}
float Lerp(float a, float b, float f) { return a + (b - a) * f; }
}  // namespace

// Shows one of two stage sets and replaces the running loop, which would otherwise keep turning
// the beams of the hidden set. Beams, overlays or strips that are not found are left out.
void BlockScene::StartClubLoop(bool isInit) {
    rotationSequence.reset();
    Transform* a = sceneTrans->Find("TH_BGEF_008a");
    Transform* b = sceneTrans->Find("TH_BGEF_008b");
    if (a) a->gameObject()->SetActive(isInit);
    if (b) b->gameObject()->SetActive(!isInit);
    struct Turn {
        Transform* t;
        float from, to;
    };
    std::vector<Turn> turns;
    const auto turn = [&turns](Transform* root, const char* child, float from, float to) {
        if (Transform* t = root ? root->Find(child) : nullptr) turns.push_back({t, from, to});
    };
    float elapsed = 0;
    if (isInit) {
        // Three beams swing while the overlays flash white and fade, back and forth.
        turn(a, "1", 0, 35);
        turn(a, "2", 1, 30);
        turn(a, "3", 15, -20);
        std::vector<GameObject*> overlays;
        for (const char* n : {"Quor1", "Quor2", "Logo"})
            if (Transform* t = a ? a->Find(n) : nullptr) overlays.push_back(t->gameObject());
        // Brightness along the 3-second leg: dark until 0.1, up to full at 0.6, held until 2.0,
        // down to dark at 2.5. At 0.35 and at 2.25 it is 0.5. The way back plays the same curve in
        // reverse.
        const auto alphaAt = [](float s) {
            if (s < 0.1f) return 0.0f;
            if (s < 0.6f) return (s - 0.1f) / 0.5f;
            if (s < 2.0f) return 1.0f;
            if (s < 2.5f) return 1 - (s - 2.0f) / 0.5f;
            return 0.0f;
        };
        for (GameObject* o : overlays) RunServices::Get().SetColor(o, "_Color", Color{1, 1, 1, 0});
        // elapsed is captured by value and the lambda is mutable, so each loop keeps its own clock
        // and starts from 0.
        rotationSequence = RunMotion::Loop([turns, overlays, alphaAt, elapsed](float dt) mutable {
            elapsed += dt;
            const float s = PingPong(elapsed, 3.0f);
            // Halfway through a leg, at s = 1.5, beam "1" stands at 17.5 degrees between 0 and 35.
            for (const Turn& t : turns) t.t->SetLocalEulerAngles({0, 0, Lerp(t.from, t.to, s / 3.0f)});
            for (GameObject* o : overlays) RunServices::Get().SetColor(o, "_Color", Color{1, 1, 1, alphaAt(s)});
        });
        return;
    }
    // The DJ set: wider swings, and two light strips on the floor rising and falling.
    turn(b, "1", -36, 16);
    turn(b, "2", -22, 22);
    turn(b, "3", 10, -40);
    Transform* m1 = b ? b->Find("Motion1") : nullptr;
    Transform* m2 = b ? b->Find("Motion2") : nullptr;
    for (Transform* m : {m1, m2})
        if (m) m->SetLocalPosition({m->localPosition().x, -0.8f, m->localPosition().z});
    float dir1 = 1, dir2 = 1;
    rotationSequence = RunMotion::Loop([turns, m1, m2, elapsed, dir1, dir2](float dt) mutable {
        elapsed += dt;
        const float s = PingPong(elapsed, 4.0f);
        for (const Turn& t : turns) t.t->SetLocalEulerAngles({0, 0, Lerp(t.from, t.to, s / 4.0f)});
        // Moves a strip at constant speed, clamps it at the limit and turns it round, so a long
        // frame cannot carry it out of range. The first strip covers 0.3 units at 0.1 per second,
        // 3 seconds each way; the second covers 0.2 at 0.2, 1 second each way.
        const auto bob = [dt](Transform* m, float speed, float lo, float hi, float& dir) {
            if (!m) return;
            Vector3 p = m->localPosition();
            p.y += dir * speed * dt;
            if (p.y >= hi) {
                p.y = hi;
                dir = -1;
            }
            if (p.y <= lo) {
                p.y = lo;
                dir = 1;
            }
            m->SetLocalPosition(p);
        };
        bob(m1, 0.1f, -0.8f, -0.5f, dir1);
        bob(m2, 0.2f, -0.8f, -0.6f, dir2);
    });
}

// The colour matters only when state is true; switching off just deactivates both objects.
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
    colorTweener = RunMotion::Start(
        0.2f,
        [deco](float e) {
            // v runs from -0.2 to 0.2, and the shift below turns that into two rises: "_Slider"
            // climbs from 0 to 0.2 in the first half, drops to -0.2, then climbs back to 0. At
            // 0.05 seconds it is 0.1, at 0.15 seconds -0.1.
            const float v = -0.2f + 0.4f * (e / 0.2f);
            RunServices::Get().SetSharedFloat(deco, "_Slider", v <= 0 ? v + 0.2f : v - 0.2f);
        },
        [deco] { RunServices::Get().SetSharedFloat(deco, "_Slider", 0); });
}

void BlockScene::UpdateScenePos(float left, float dis) {
    if (!sceneTrans) return;
    if (bgTrans) bgTrans->SetLocalPosition(bgLocalPos + Vector3{left, 0, 0});
    sceneTrans->SetPosition({0, 0, dis});
    if (leftPTrans) {
        const float sx = leftPTrans->lossyScale().x;
        // Shifts this part the opposite way to the backdrop. Dividing by the world scale turns the
        // offset into local units: left 3 at scale 2 gives -1.5. A scale of 0 gives no shift
        // instead of a division by zero.
        leftPTrans->SetLocalPosition(leftLocalPos + Vector3{sx != 0 ? -left / sx : 0, 0, 0});
    }
    const float wrap = WrapZ(SceneID);
    const float dt = Time::deltaTime();
    for (Transform* t : motionArr) {
        // Decorations move in local space, so the 20 units per second are relative to the
        // travelling set. From 180 down to -20 takes 10 seconds, and 13.5 in theme 7, where the
        // wrap depth is 250.
        Vector3 p = t->localPosition() + Vector3{0, 0, -20 * dt};
        if (p.z <= -20) p.z = wrap;
        t->SetLocalPosition(p);
    }
}

void BlockScene::PulseToBeat() {
    GameObject* bg = bgTrans ? bgTrans->gameObject() : nullptr;
    GameObject* road = roadObj;
    GameObject* deco = motionArr.empty() ? nullptr : motionArr[0]->gameObject();
    const auto write = [bg, road, deco](float v) {
        auto& rs = RunServices::Get();
        rs.SetFloat(bg, "_Pulse", v);
        rs.SetFloat(road, "_Pulse", v);
        rs.SetSharedFloat(deco, "_Pulse", v);
    };
    // Full brightness is written at once, then fades in a straight line: 0.1 seconds in, the value
    // is 0.6. A landing during the fade replaces the motion and starts again from 1.
    write(1);
    pulseTweener = RunMotion::Start(
        kPulseTime, [write](float e) { write(1 - e / kPulseTime); }, [write] { write(0); });
}

void BlockScene::ShakeScene(float s) {
    // Every theme's sky, ground and decorations light up on the landing and fade by the
    // next beat; themes 4 and 6 also swell their backdrop or their DJ desk.
    PulseToBeat();
    if (SceneID != 4 && SceneID != 6) return;
    Transform* t = SceneID == 4 ? bgTrans : djTrans;
    if (!t) return;
    const float base = SceneID == 4 ? scaleValue : 1.0f;
    const float z = t->localScale().z;
    // Back to the base size first, because the previous swell may have been cut off halfway and
    // the new one must not start from its leftover scale.
    t->SetLocalScale({base, base, SceneID == 4 ? z : base});
    scaleTweener = RunMotion::Start(0.2f,
                                    [t, base, s, z, this](float e) {
                                        // Grows for 0.1 seconds and shrinks for 0.1. With base 1
                                        // and s 0.5, the scale is 1.25 at 0.05 seconds, 1.5 at 0.1
                                        // and 1.25 again at 0.15. Theme 4 keeps its z scale, while
                                        // theme 6 scales all three axes.
                                        const float k =
                                            e <= 0.1f ? base + s * (e / 0.1f) : base + s * (1 - (e - 0.1f) / 0.1f);
                                        t->SetLocalScale({k, k, SceneID == 4 ? z : k});
                                    },
                                    {});
}

// Both directions put the set back at the origin. Hiding stops there, while showing also picks new
// textures, returns to the first variant and switches the light effects off, so a reused set
// starts a song like a new one.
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

// The motions go first, because their callbacks write to objects destroyed below. With sceneTrans
// null, later calls to TransferScene, UpdateScenePos and ResetSceneState return early, and a
// second Dispose has no scene object to destroy.
void BlockScene::Dispose() {
    colorTweener.reset();
    scaleTweener.reset();
    switchTweener.reset();
    pulseTweener.reset();
    rotationSequence.reset();
    if (sceneObj) Scene::Destroy(sceneObj);
    sceneObj = nullptr;
    sceneTrans = bgTrans = motionTrans = nullptr;
    djTrans = leftPTrans = nullptr;
    motionArr.clear();
}
