/*
 * Keeps a list of effects for each kind and serves a request from the first one that is not
 * playing, adding a new one when all are busy. Delayed requests wait in motions owned here and
 * come back through the plain PlayEffect. Reward icons take another path: they come from the
 * object pool and are moved by tweens, with no entry in the effect lists.
 */
#include "gameplay/EffectManager.h"

#include "core/Common.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "frame/GamePoolManager.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

void EffectManager::Play(EffectPoolType type, Vector3 pos, float durTime, const Color* color) {
    if (type == EffectPoolType::BlockSmallEffect) return;
    auto& list = effectDic[type];
    for (auto& e : list) {
        if (e->IsPlaying()) continue;
        if (color)
            e->PlayParticleState(true, pos, durTime, *color);
        else
            e->PlayParticleState(true, pos, durTime);
        return;
    }
    list.push_back(color ? std::make_unique<Effect>(type, pos, durTime, *color)
                         : std::make_unique<Effect>(type, pos, durTime));
}

void EffectManager::PlayEffect(EffectPoolType t, Vector3 pos, float durTime) { Play(t, pos, durTime, nullptr); }
void EffectManager::PlayEffect(EffectPoolType t, Vector3 pos, float durTime, Color color) {
    Play(t, pos, durTime, &color);
}

void EffectManager::PlayEffect(EffectPoolType t, Vector3 pos, float durTime, float delayTime) {
    // The inverse speed set below cancels the run's tempo: at a global speed of 1.25 the motion
    // gets 0.8, and 0.8 * 1.25 = 1. A global speed of zero or less falls back to 1, which avoids
    // dividing by zero.
    auto m = RunMotion::Start(delayTime, {}, [this, t, pos, durTime] { PlayEffect(t, pos, durTime); });
    // Real time: independent of the run's tempo.
    m->SetSpeed(RunMotion::GlobalSpeed() > 0 ? 1 / RunMotion::GlobalSpeed() : 1);
    delayed.push_back(std::move(m));
}

void EffectManager::StopEffect(EffectPoolType t) {
    auto it = effectDic.find(t);
    if (it == effectDic.end()) return;
    for (auto& e : it->second) e->StopParticle();
}

size_t EffectManager::EffectCount(EffectPoolType t) const {
    auto it = effectDic.find(t);
    return it == effectDic.end() ? 0 : it->second.size();
}

// The effects only drop their pointers here, so the pool can be destroyed before them. Clearing
// the delayed motions keeps waiting requests from starting effects after the track is gone.
void EffectManager::Dispose() {
    for (auto& [type, list] : effectDic) {
        RunServices::Get().DestroyEffectPool(type);
        for (auto& e : list) e->Dispose();
        list.clear();
    }
    effectDic.clear();
    delayed.clear();
}

namespace {
// Canvas units to the UI's world units (screen pixels) below `t`.
float CanvasScale(Transform* t) {
    for (; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) return c->scaleFactor();
    return 1;
}
}  // namespace

int EffectManager::PlayDiamondEffect(Transform* start, Vector3 tarPos, std::function<void()> done, PoolType poolType) {
    // A null start flies nothing and never calls done; an empty pool also flies nothing, but done
    // still runs.
    if (!start) return 0;
    const int n = Random::Range(3, 5);
    const Vector3 s = start->position();
    // At a canvas scale of 1.5 the reach is 150: up to 75 to either side and up to 150 upwards.
    const float reach = kBurstReach * CanvasScale(start);
    int flown = 0;
    for (int i = 0; i < n; ++i) {
        GameObject* icon = GamePoolManager::Instance().GetObjByPoolType(poolType);
        if (!icon) break;
        Transform* t = icon->transform();
        t->SetParent(start, false);
        t->SetLocalPosition({1, 1, 1});
        t->SetLocalScale({1, 1, 1});
        const Vector3 burst = s + Vector3{Random::Range(-0.5f, 0.5f) * reach, Random::Range(0.0f, 1.0f) * reach, 0};
        Tweens::NewSequence()
            .AppendInterval(0.1f * static_cast<float>(i))
            .Append(Tweens::Move(t, burst, 0.2f))
            .AppendInterval(0.1f)
            .Append(Tweens::Move(t, tarPos, 0.5f))
            .AppendCallback([icon = Ptr<GameObject>(icon)] {
                if (icon) icon->transform()->SetPosition(Common::HidePos);
            });
        ++flown;
    }
    if (done) Tweens::Delay(0.5f).SetDelay(0.2f).OnComplete(std::move(done));
    return flown;
}
