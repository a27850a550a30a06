/*
 * Borrows a particle object from the run's services, starts it at a place and, when its time is up
 * or it is stopped, clears it and moves it to the hide position. Every start goes through Play,
 * and the playing flag marks the effect as busy until then, even if the services gave no object.
 */
#include "gameplay/Effect.h"

#include "core/Common.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

Effect::Effect(EffectPoolType type, Vector3 pos, float durTime) {
    if (GameObject* o = RunServices::Get().AcquireEffect(type)) effectTrans = o->transform();
    PlayParticleState(true, pos, durTime);
}

Effect::Effect(EffectPoolType type, Vector3 pos, float durTime, Color color) {
    if (GameObject* o = RunServices::Get().AcquireEffect(type)) effectTrans = o->transform();
    PlayParticleState(true, pos, durTime, color);
}

Effect::~Effect() = default;

void Effect::PlayParticleState(bool state, Vector3 pos, float durTime) { Play(state, pos, durTime, nullptr); }
void Effect::PlayParticleState(bool state, Vector3 pos, float durTime, Color color) {
    Play(state, pos, durTime, &color);
}

void Effect::Play(bool state, Vector3 pos, float durTime, const Color* color) {
    if (effectTrans) {
        effectTrans->SetPosition(pos);
        RunServices::Get().Particles(effectTrans->gameObject(), color, true, state);
    }
    if (!state) return;
    isPlaying = true;
    // Without a colour a duration of -1 plays until StopParticle.
    if (color || durTime > 0) {
        if (timer) timer->Kill();
        timer = RunMotion::Start(durTime, {}, [this] { OnTimeDone(); });
    }
}

void Effect::OnTimeDone() {
    isPlaying = false;
    // Killed but not reset: this runs inside the timer's own callback, and a reset would destroy
    // the motion while it is still calling.
    if (timer) timer->Kill();
    if (!effectTrans) return;
    RunServices::Get().Particles(effectTrans->gameObject(), nullptr, true, false);
    effectTrans->SetPosition(Common::HidePos);
}

void Effect::StopParticle() {
    if (!isPlaying) return;
    isPlaying = false;
    if (!effectTrans) return;
    RunServices::Get().Particles(effectTrans->gameObject(), nullptr, true, false);
    effectTrans->SetPosition(Common::HidePos);
}

// Drops the object without clearing or parking it, as its pool may already be gone: EffectManager
// destroys the pool first.
void Effect::Dispose() {
    if (timer) timer->Kill();
    timer.reset();
    isPlaying = false;
    effectTrans = nullptr;
}
