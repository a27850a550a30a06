/*
 * Turns a beat-map entry into a pooled scene object and animates it through approach, landing and
 * reuse. The constructor puts the tile at rest or parks it ahead; MoveBlock brings a parked tile
 * in, SetBlockColor judges the landing and starts effects and bounce, and UpdateBlockBase shifts
 * the tile along the track for another MoveBlock. Slide, bounce and move-in write x, y and z of
 * one transform, each rereading the position first, so they can overlap. HitCount and SceneId are
 * static, so a change made through one tile is seen by the others.
 */
#include "gameplay/BlockBase.h"

#include <cmath>

#include "core/Common.h"
#include "core/GameCommons.h"
#include "engine/core/Number.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "gameplay/EffectManager.h"
#include "gameplay/ItemBase.h"
#include "gameplay/PlayerManager.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"
#include "gameplay/TrackLayout.h"

using namespace engine;

namespace {
constexpr int ObstacleLayer = 12;
const char* PoolName(PoolType t) {
    switch (t) {
        case PoolType::Block:
            return "Block";
        case PoolType::LongBlock:
            return "LongBlock";
        case PoolType::Block_New:
            return "Block_New";
        case PoolType::LongBlock_New:
            return "LongBlock_New";
        default:
            return "None";
    }
}
// Gives nullptr for a null object as well as for a missing part, and Show ignores nullptr, so the
// two can be chained on templates that lack the part.
GameObject* Child(GameObject* o, const char* name) {
    if (!o) return nullptr;
    Transform* t = o->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}
void Show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

BlockBase::BlockBase(const BeatEntry& cfg, float disZVal, float y, int colorIndex, int sceneId, bool power) {
    objType = PoolType::Block;
    effectType = "";
    // The streak is static: building any tile clears it for the whole track.
    HitCount = 0;
    speedPower = power;
    blockColor = RunServices::Get().TileColor(colorIndex) * 0.9f;
    originPos = {cfg.pos_x, 0, disZVal};
    zValue = disZVal;
    float spawnZ = disZVal;
    // The first tiles stand in place from the start (the ready screen shows them); the
    // others wait parked ahead until the ball is TilesAhead jumps away.
    targetValue = disZVal;
    atRest = cfg.id <= TrackLayout::TilesAhead + 1;
    // Parked 250 units beyond its resting z: a tile that rests at 40 waits at 290 until MoveBlock
    // runs. targetValue keeps the 40.
    if (!atRest) spawnZ = disZVal + ParkOffset;
    diamondCount = cfg.other;
    effectType = cfg.type;
    blockTime = cfg.time;
    const bool isLong = effectType == "c3" || effectType == "c8";
    if (isLong)
        objType = sceneId == 7 ? PoolType::LongBlock_New : PoolType::LongBlock;
    else
        objType = sceneId == 7 ? PoolType::Block_New : PoolType::Block;
    blockObj = RunServices::Get().Acquire(objType);
    // Without an object blockTrans stays null. The methods that move the tile or hang markers on
    // it test for that, and TransPos falls back to originPos.
    if (!blockObj) return;
    blockTrans = blockObj->transform();
    baseY = y;
    blockTrans->SetPosition({cfg.pos_x, y, spawnZ});
    blockTrans->SetLocalRotation(Quaternion::Identity());
    // The scale of a short tile also applies to what is hung on it: an obstacle at local x 1
    // stands 2.2 units from the centre.
    blockTrans->SetLocalScale(isLong ? Vector3{1, 1, 1} : Vector3{2.2f, 1.7f, 2.5f});
    if (sceneId == 7) {
        if (GameObject* water = Child(blockObj, "Water/water"))
            RunServices::Get().SetSharedColor(water, "_Color", blockColor);
        if (GameObject* ripple = Child(blockObj, "Water/ripple"))
            RunServices::Get().Particles(ripple, &blockColor, true, true);
        // Back to 0 because a hit on a c3 tile in this scene sets it to 1.
        RunServices::Get().SetSharedFloat(blockObj, "_Switch", 0);
    }
    // Must come before CreateHinders, which copies this name onto the obstacles.
    blockObj->SetName(Number::Format(blockTime) + "  " + PoolName(objType) + "  " + effectType);
    topObj = Child(blockObj, "TH_Cube_Top");
    // Needs topObj, which the scene colours show or hide.
    SetScene(sceneId);
    if (!isLong) {
        Show(Child(blockObj, "TH_Plane_002"), true);
        // Set both ways, not just switched on: the object comes from a pool, and CreateHinders
        // hides these same parts on objects it takes from there.
        Show(Child(blockObj, "TH_Plane_003"), effectType == "c2");
        if (effectType == "c1") {
            RunServices::Get().SetSharedColor(Child(blockObj, "TH_Plane_002"), "_TintColor", Color::White());
        } else if (effectType == "c2") {
            RunServices::Get().SetSharedColor(Child(blockObj, "TH_Plane_003"), "_TintColor",
                                              sceneId == 5 ? Common::WhiteColor : Color::White());
            StartSpin();
        } else if (effectType == "c4") {
            StartSlide();
        } else if (effectType == "c5" || effectType == "c6" || effectType == "c7") {
            CreateHinders();
        }
    }
}

BlockBase::~BlockBase() = default;

Vector3 BlockBase::TransPos() const { return blockTrans ? blockTrans->position() : originPos; }

// Also changes the static SceneId, which other tiles read the next time they are recoloured or
// hit.
void BlockBase::SetScene(int sceneId) {
    SceneId = sceneId;
    ApplySceneColours();
}

void BlockBase::ApplySceneColours() {
    if (!blockObj) return;
    if (SceneId == 5) {
        RunServices::Get().SetColor(blockObj, "_Color", Common::BlackColr);
        RunServices::Get().SetSharedColor(Child(blockObj, "TH_Plane_003"), "_TintColor", Common::WhiteColor);
        Show(topObj, true);
    } else {
        RunServices::Get().SetColor(blockObj, "_Color", blockColor);
        RunServices::Get().SetSharedColor(Child(blockObj, "TH_Plane_003"), "_TintColor", Color::White());
        Show(topObj, false);
    }
}

// Slides at 3 units per second, first from the tile's own x to 3, then back and forth. The first
// leg lasts as long as that distance needs: 1 second from x 0, 2 seconds from x -3.
void BlockBase::StartSlide() {
    if (!blockTrans) return;
    if (moveTweener) moveTweener->Kill();
    sliding = true;
    slideStartX = originPos.x;
    slideFirstLeg = std::fabs(originPos.x - 3) / 3;
    slideClock = 0;
    Transform* t = blockTrans;
    // Position comes from the clock through PredictX rather than from adding steps, so what the
    // bot predicts and what is drawn follow the same formula.
    moveTweener = RunMotion::Loop([this, t](float dt) {
        slideClock += dt;
        Vector3 p = t->position();
        p.x = PredictX(0);
        t->SetPosition(p);
    });
}

// Works from slideClock without changing it, so it can be asked for any later moment. From x 0 the
// first leg takes 1 second; at 1.5 seconds u is 0.5 and x is 1.5, at 3 seconds u is 2 and x is -3,
// at 5 seconds the tile is at 3 again.
float BlockBase::PredictX(float seconds) const {
    if (!sliding) return blockTrans ? blockTrans->position().x : originPos.x;
    const float c = slideClock + seconds;
    if (c < slideFirstLeg) return slideStartX + (3 - slideStartX) * (slideFirstLeg > 0 ? c / slideFirstLeg : 1);
    // Then -3 <-> 3, 2 seconds per leg, starting from 3.
    const float u = std::fmod(c - slideFirstLeg, 4.0f);
    return u < 2 ? 3 - 3 * u : -3 + 3 * (u - 2);
}

void BlockBase::StartSpin() {
    GameObject* spinner = Child(blockObj, "TH_Plane_003");
    if (!spinner) return;
    Transform* t = spinner->transform();
    rotateTweener = RunMotion::Loop([t](float dt) {
        t->SetLocalRotation(t->localRotation() * Quaternion::AngleAxis(200 * dt, {0, -1, 0}));
    });
}

// Obstacles come from the same pool as the tile and are made its children, so they travel in with
// it. c5 gets the left one, c6 the right one, c7 both; a side whose object could not be acquired
// stays null and is skipped later.
void BlockBase::CreateHinders() {
    auto make = [this](float side) -> GameObject* {
        GameObject* o = RunServices::Get().Acquire(objType);
        if (!o) return nullptr;
        o->SetLayer(ObstacleLayer);
        o->transform()->SetParent(blockTrans, false);
        o->transform()->SetLocalPosition({side * disValue, 0, 0});
        o->transform()->SetLocalScale({1, 1, 1});
        Show(Child(o, "TH_Plane_002"), false);
        Show(Child(o, "TH_Plane_003"), false);
        Show(Child(o, "TH_Cube_Top"), false);
        RunServices::Get().SetBoxColliderSize(o, {0.5f, 0.5f, 0.5f});
        RunServices::Get().SetInt(o, "_IsGen", 2);
        o->SetName(blockObj->name());
        return o;
    };
    if (effectType == "c5" || effectType == "c7") lefHinderObj = make(-1);
    if (effectType == "c6" || effectType == "c7") rightHinderObj = make(1);
}

void BlockBase::SetBlockColor(Vector3 playerPos) {
    // 0.2 to the side is still perfect: allow for the rounding of the two positions.
    lastPerfect = std::fabs(playerPos.x - TransPos().x) <= 0.2f + 1e-5f;
    if (lastPerfect)
        HitCount += 1;
    else
        HitCount = 0;
    // Listeners get -1 for a tile that carries the line, whatever the streak; the player manager
    // below still gets the real count.
    Messages::Hit.BroadcastIfHeard(isLine ? -1 : HitCount);
    PlayerManager::Instance().OnHandleHit(HitCount);
    PlayKindEffects(lastPerfect);
    SetHitColor(2);
    Bounce();
    Show(Child(blockObj, "TH_Plane_002"), false);
}

// Relies on the tile still being at its landing place on entry: pos and up are copied first, so
// effects started after or around ResetBlock appear where the ball hit.
void BlockBase::PlayKindEffects(bool perfect) {
    auto& fx = EffectManager::Instance();
    const Vector3 pos = TransPos();
    const Vector3 up = pos + Vector3{0, 1, 0};
    const int scene = SceneId;
    const std::string& k = effectType;
    if (k == "c1" || k == "c3" || k == "c8") {
        if (perfect)
            fx.PlayEffect(EffectPoolType::BoomEffect, pos + Vector3{0, 1.2f, 0}, 0.3f);
        else
            HitCount = 0;
    }
    if (k == "c1") {
        if (scene == 5)
            fx.PlayEffect(EffectPoolType::BlockEffect, up, 0.5f, Color::White());
        else if (scene == 7) {
            fx.PlayEffect(EffectPoolType::BlockNewEffect, up, 2, blockColor);
            fx.PlayEffect(EffectPoolType::BlockEffect, up, 0.5f, blockColor);
            ResetBlock();
        } else
            fx.PlayEffect(EffectPoolType::BlockEffect, up, 0.5f, blockColor);
    } else if (k == "c2") {
        fx.PlayEffect(EffectPoolType::BlockBrokenEffect, up, 0.5f, blockColor);
        if (scene == 5)
            fx.PlayEffect(EffectPoolType::BlockEffect, up, 0.5f, Color::White());
        else if (scene == 7)
            fx.PlayEffect(EffectPoolType::BlockNewEffect, up, 2, blockColor);
        else
            fx.PlayEffect(EffectPoolType::BlockEffect, up, 0.5f, blockColor);
        ResetBlock();
    } else if (k == "c3") {
        fx.PlayEffect(EffectPoolType::LongBlockEffect, pos, 0.5f, blockColor);
        if (scene == 7) {
            RunServices::Get().SetSharedFloat(blockObj, "_Switch", 1);
            fx.PlayEffect(EffectPoolType::LongBlockNewEffect, pos, 2, blockColor);
            ResetBlock();
        }
    } else if (k == "c8") {
        fx.PlayEffect(EffectPoolType::LongBlockEffect, pos, 0.5f, blockColor);
    } else if (k == "c4") {
        if (moveTweener) moveTweener->Kill();
        // With the flag cleared, PredictX returns the tile's actual x instead of going on along
        // the slide.
        sliding = false;
        if (scene == 7) {
            fx.PlayEffect(EffectPoolType::BlockNewEffect, up, 2, blockColor);
            fx.PlayEffect(EffectPoolType::BlockEffect, up, 0.5f, blockColor);
            ResetBlock();
        }
    } else {
        // Reached by plain tiles too, which have no obstacles and fall through. Existing obstacles
        // are pushed 10 units towards lower z in half a second: 5 units after 0.25 seconds.
        for (GameObject* h : {lefHinderObj, rightHinderObj}) {
            if (!h) continue;
            Transform* t = h->transform();
            const Vector3 from = t->position();
            auto m = RunMotion::Start(0.5f,
                                      [t, from](float e) {
                                          t->SetPosition(from + Vector3{0, 0, -10 * e / 0.5f});
                                      },
                                      {});
            // The handle is not kept in a field, so the Kill calls in Dispose do not reach this
            // motion; it captures just the obstacle's transform and start position, not the tile.
            m->Detach();
        }
    }
}

// Drops to -0.2 in 0.1 seconds, then rises to 0 in 0.15, both parts slowing towards their end.
// From height 0 the tile is at -0.15 after 0.05 seconds and at -0.0125 after 0.175. The end height
// is 0 whatever the start was; a bounce still running is stopped first so that two do not write y
// together.
void BlockBase::Bounce() {
    if (!blockTrans) return;
    if (blockSequence) blockSequence->Kill();
    Transform* t = blockTrans;
    const float y0 = t->position().y;
    blockSequence = RunMotion::Start(0.25f,
                                     [t, y0](float e) {
                                         Vector3 p = t->position();
                                         if (e <= 0.1f) {
                                             const float f = e / 0.1f;
                                             p.y = y0 + (-0.2f - y0) * (1 - (1 - f) * (1 - f));
                                         } else {
                                             const float f = (e - 0.1f) / 0.15f;
                                             const float q = 1 - f;
                                             p.y = -0.2f + 0.2f * (1 - q * q * q * q);
                                         }
                                         t->SetPosition(p);
                                     },
                                     {});
}

// Takes a shift along the track, not a position: a tile resting at 40 and shifted by 500 gets
// target 540 and is parked at 790. It stays there until MoveBlock is called.
void BlockBase::UpdateBlockBase(float z) {
    zValue += z;
    originPos += Vector3{0, 0, z};
    targetValue = originPos.z;
    if (blockTrans) blockTrans->SetPosition({originPos.x, baseY, originPos.z + ParkOffset});
    // Recolours from the static SceneId, so a recycled tile takes the look of the scene applied
    // last, not the one it was built in.
    ApplySceneColours();
    if (effectType == "c4") StartSlide();
    for (auto [h, side] : {std::pair{lefHinderObj, -1.0f}, std::pair{rightHinderObj, 1.0f}}) {
        if (!h || !blockTrans) continue;
        // The previous move-in hung the obstacles on the scene root, and a landing may have pushed
        // or hidden them, so parent, place, scale and visibility are all restored.
        h->transform()->SetParent(blockTrans, false);
        h->transform()->SetLocalPosition({side * disValue, 0, 0});
        h->transform()->SetLocalScale({1, 1, 1});
        h->SetActive(true);
    }
}

void BlockBase::ReleaseDiamondsAtRest() {
    if (!atRest || !blockTrans) return;
    Transform* root = GameCommons::ScenesParentTrans();
    for (ItemBase* d : diamonds) {
        Transform* t = d->ItemTrans();
        // Diamonds no longer hung on this tile are left alone, so a second call does not shift
        // them by the offset again.
        if (!t || t->parent() != blockTrans) continue;
        t->SetPosition(t->position() - Vector3{0, 0, ParkOffset});
        t->SetParent(root, true);
    }
}

// Slides the tile in z to targetValue in 0.2 seconds at even speed: from 290 to 40 it passes 165
// halfway. The target is copied at the start, so a later change of targetValue does not affect a
// move under way.
void BlockBase::MoveBlock() {
    if (!blockTrans) return;
    if (moveInTweener) moveInTweener->Kill();
    Transform* t = blockTrans;
    const float from = t->position().z;
    const float to = targetValue;
    moveInTweener = RunMotion::Start(
        0.2f,
        [t, from, to](float e) {
            Vector3 p = t->position();
            p.z = from + (to - from) * (e / 0.2f);
            t->SetPosition(p);
        },
        [this] {
            // On arrival the obstacles, diamonds and line pass to the scene root at their current
            // places. Left as children they would follow the tile's bounce and its jump to
            // HidePos.
            Transform* root = GameCommons::ScenesParentTrans();
            for (GameObject* h : {lefHinderObj, rightHinderObj}) {
                if (!h) continue;
                h->SetActive(true);
                h->transform()->SetParent(root, true);
            }
            // The tile's own diamonds, by identity: markers hung on the tile later are
            // children too and must stay on it.
            if (diamondCount >= 2)
                for (ItemBase* d : diamonds)
                    if (d->ItemTrans() && d->ItemTrans()->parent() == blockTrans) d->ItemTrans()->SetParent(root, true);
            if (isLine) {
                if (Transform* line = blockTrans->Find("roadLight_01")) {
                    line->SetParent(root, true);
                    Vector3 p = line->position();
                    p.x = 0;
                    line->SetPosition(p);
                }
            }
        });
}

// Adds to the current height, so repeated calls add up; a y of 0.02 leaves the tile where it is.
void BlockBase::UpdatePos(float y) {
    if (!blockTrans) return;
    Vector3 p = blockTrans->position();
    p.y += y - 0.02f;
    blockTrans->SetPosition(p);
}

void BlockBase::SetArrowPos(GameObject* arrow) {
    arrowObj = arrow;
    if (!arrow || !blockTrans) return;
    Transform* t = arrow->transform();
    t->SetParent(blockTrans, false);
    t->SetLocalScale({0.5f, 0.5f, 0.5f});
    t->SetLocalPosition({0, 1, 0});
    // Bobs between local heights 1 and 0.5 in a 2 second cycle: 0.75 after half a second, 0.5
    // after one, 1 again after two. The closure keeps its own clock.
    arrowTweener = RunMotion::Loop([t, c = 0.0f](float dt) mutable {
        c += dt;
        const float u = std::fmod(c, 2.0f);
        const float f = u < 1 ? u : 2 - u;
        Vector3 p = t->localPosition();
        p.y = 1 - 0.5f * f;
        t->SetLocalPosition(p);
    });
}

void BlockBase::SetStarPos(Transform* star) {
    isStar = true;
    if (!star || !blockTrans) return;
    star->SetParent(blockTrans, false);
    star->SetLocalPosition({0, 0.6f, 0});
}

void BlockBase::SetProgressPos(Transform* progress) {
    if (!progress || !blockTrans) return;
    progress->SetParent(blockTrans, false);
    progress->SetLocalPosition({0, 1, 0});
}

// The flag is set even if the line cannot be hung, and it changes what SetBlockColor broadcasts.
// The sideways offset is minus half the tile's x, so a tile at 2 gives local x -1; MoveBlock sets
// the line's world x to 0 on arrival.
void BlockBase::SetLinePos(Transform* line) {
    isLine = true;
    if (!line || !blockTrans) return;
    line->SetParent(blockTrans, false);
    line->SetLocalPosition({-0.5f * originPos.x, 0, line->localScale().z});
}

void BlockBase::SetEndlessModePos(Transform* sign) {
    isEndlessMode = true;
    if (!sign || !blockTrans) return;
    sign->SetLocalScale({0.1f, 0.1f, 0.1f});
    // Hung with true, unlike the other markers, so the size of 0.1 set just before holds in world
    // space and is not stretched by the tile's own scale.
    sign->SetParent(blockTrans, true);
    sign->SetLocalPosition({0, 1, 0});
}

void BlockBase::HiddleArrow() {
    if (arrowTweener) arrowTweener->Kill();
    if (!blockTrans) return;
    if (Transform* a = blockTrans->Find("TH_Arrow_001(Clone)")) a->SetLocalPosition(Common::HidePos);
}

void BlockBase::SetHinderBlockState(float xValue) {
    // Compares with the beat-map x, not the current one; a value exactly on it counts as right.
    GameObject* h = xValue >= originPos.x ? rightHinderObj : lefHinderObj;
    if (h) h->SetActive(false);
}

// Slide and move-in are stopped first, or their next step would write x and z again. originPos
// keeps its old x, so a later UpdateBlockBase puts the tile back off centre.
void BlockBase::ResetMiddlePos() {
    if (moveTweener) moveTweener->Kill();
    sliding = false;
    if (moveInTweener) moveInTweener->Kill();
    if (!blockTrans) return;
    const Vector3 p = blockTrans->position();
    blockTrans->SetPosition({0, p.y, zValue});
    const Vector3 c = blockTrans->position();
    // Placed in world space because after a move-in the obstacles are no longer children of the
    // tile; 2.2 equals their local offset of 1 times the tile's x scale.
    if (lefHinderObj) lefHinderObj->transform()->SetPosition(c - Vector3{2.2f, 0, 0});
    if (rightHinderObj) rightHinderObj->transform()->SetPosition(c + Vector3{2.2f, 0, 0});
}

void BlockBase::SetColor(int type) {
    colorType = type;
    RunServices::Get().SetInt(blockObj, "_ColorType", type);
    RunServices::Get().SetInt(blockObj, "_IsHit", 1);
    for (GameObject* h : {lefHinderObj, rightHinderObj}) {
        if (!h) continue;
        RunServices::Get().SetInt(h, "_ColorType", type);
        RunServices::Get().SetInt(h, "_IsGen", 2);
    }
}

void BlockBase::SetHitColor(int isHit) { RunServices::Get().SetInt(blockObj, "_IsHit", isHit); }

void BlockBase::ResetHit() { Show(Child(blockObj, "TH_Plane_002"), true); }

void BlockBase::ResetBlock() {
    if (blockTrans) blockTrans->SetPosition(Common::HidePos);
    if (rotateTweener) rotateTweener->Kill();
}

// Motions are stopped before the pointers are cleared, since their closures use the tile's
// transform, and HiddleArrow must run while blockTrans is still set. The scene object is only
// moved away and forgotten here, not destroyed. Afterwards TransPos and PredictX answer from
// originPos.
void BlockBase::Dispose() {
    for (auto* m : {&moveTweener, &rotateTweener, &blockSequence, &moveInTweener, &arrowTweener})
        if (*m) (*m)->Kill();
    sliding = false;
    HiddleArrow();
    if (blockTrans) blockTrans->SetPosition(Common::HidePos);
    blockObj = nullptr;
    blockTrans = nullptr;
    topObj = nullptr;
    lefHinderObj = rightHinderObj = arrowObj = nullptr;
}
