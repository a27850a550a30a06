#include "gameplay/EffectManager.h"

#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

void EffectManager::Play(EffectPoolType type, Vector3 pos, float durTime, const Color* color) {
    if (type == EffectPoolType::BlockSmallEffect) return;
    auto& list = effectDic[type];
    for (auto& e : list) {
        if (e->IsPlaying()) continue;
        if (color) e->PlayParticleState(true, pos, durTime, *color);
        else e->PlayParticleState(true, pos, durTime);
        return;
    }
    list.push_back(color ? std::make_unique<Effect>(type, pos, durTime, *color) : std::make_unique<Effect>(type, pos, durTime));
}

void EffectManager::PlayEffect(EffectPoolType t, Vector3 pos, float durTime) { Play(t, pos, durTime, nullptr); }
void EffectManager::PlayEffect(EffectPoolType t, Vector3 pos, float durTime, Color color) { Play(t, pos, durTime, &color); }

void EffectManager::PlayEffect(EffectPoolType t, Vector3 pos, float durTime, float delayTime) {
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

void EffectManager::Dispose() {
    for (auto& [type, list] : effectDic) {
        RunServices::Get().DestroyEffectPool(type);
        for (auto& e : list) e->Dispose();
        list.clear();
    }
    effectDic.clear();
    delayed.clear();
}
