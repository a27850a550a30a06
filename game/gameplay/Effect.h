#pragma once
// One pooled particle effect played at a place for a time; parked at the hide position
// (which returns it to the pool) when its time is up. EffectManager reuses them by kind.
#include <memory>

#include "engine/core/Math.h"
#include "frame/PoolType.h"

namespace engine {
class Transform;
}
class RunMotion;

class Effect {
public:
    Effect(EffectPoolType type, engine::Vector3 pos, float durTime);
    Effect(EffectPoolType type, engine::Vector3 pos, float durTime, engine::Color color);
    ~Effect();

    void PlayParticleState(bool state, engine::Vector3 pos, float durTime);
    void PlayParticleState(bool state, engine::Vector3 pos, float durTime, engine::Color color);
    void StopParticle();
    void Dispose();
    bool IsPlaying() const { return isPlaying; }

private:
    void Play(bool state, engine::Vector3 pos, float durTime, const engine::Color* color);
    void OnTimeDone();
    engine::Transform* effectTrans = nullptr;
    std::unique_ptr<RunMotion> timer;
    bool isPlaying = false;
};
