#pragma once
// Plays, reuses and stops particle effects by kind: a kind's list grows to the largest
// number of its effects playing at once. Disposed (pools destroyed) whenever the track is
// cleared.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "frame/PoolType.h"
#include "frame/Singleton.h"
#include "gameplay/Effect.h"

#include "gameplay/RunMotion.h"

class EffectManager : public Singleton<EffectManager> {
public:
    // Holds pooled objects of the scene: forgotten before the scene is cleared.
    static constexpr auto kResetPhase = ResettableGlobals::Phase::Run;
    void PlayEffect(EffectPoolType effectType, engine::Vector3 pos, float durTime);
    void PlayEffect(EffectPoolType effectType, engine::Vector3 pos, float durTime, engine::Color color);
    // After delayTime seconds (unaffected by the run's speed).
    void PlayEffect(EffectPoolType effectType, engine::Vector3 pos, float durTime, float delayTime);
    void StopEffect(EffectPoolType effectType);
    // Flies 3 or 4 pooled UI icons (UIDiamond, UIFragment or UIStar) from `startTransform`
    // to the world point `tarPos`: each bursts out a little (0.2 s, one every 0.1 s), waits
    // 0.1 s and flies in 0.5 s to the target, where it is parked again. `doneCallBack` (if
    // any) runs 0.7 s after the call whatever the number of icons, as the first arrives.
    // Returns the number of icons flown.
    int PlayDiamondEffect(engine::Transform* startTransform, engine::Vector3 tarPos, std::function<void()> doneCallBack,
                          PoolType poolType);
    // The burst's reach in canvas units: up to half of it sideways, up to all of it upwards.
    static constexpr float kBurstReach = 100;
    size_t EffectCount(EffectPoolType type) const;
    void Dispose() override;

private:
    friend class Singleton<EffectManager>;
    EffectManager() = default;
    void Play(EffectPoolType type, engine::Vector3 pos, float durTime, const engine::Color* color);
    std::map<EffectPoolType, std::vector<std::unique_ptr<Effect>>> effectDic;
    std::vector<std::unique_ptr<RunMotion>> delayed;
};
