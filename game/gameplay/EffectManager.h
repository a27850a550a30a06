#pragma once
// Plays, reuses and stops particle effects by kind: a kind's list grows to the largest
// number of its effects playing at once. Disposed (pools destroyed) whenever the track is
// cleared.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "frame/Singleton.h"
#include "gameplay/Effect.h"
#include "frame/PoolType.h"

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
    size_t EffectCount(EffectPoolType type) const;
    void Dispose() override;

private:
    friend class Singleton<EffectManager>;
    EffectManager() = default;
    void Play(EffectPoolType type, engine::Vector3 pos, float durTime, const engine::Color* color);
    std::map<EffectPoolType, std::vector<std::unique_ptr<Effect>>> effectDic;
    std::vector<std::unique_ptr<RunMotion>> delayed;
};
