// Cost of one frame of the tween subsystem with 10,000 live tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Timer.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {
constexpr float kStep = 1.0f / 60;

// Moves the clock by a fixed 1/60 s and then ticks the tweens with the deltas read back from it,
// so the clock has to advance first. The step does not depend on how long a frame really took, so
// a slow machine runs the same animation.
void Frame() {
    Time::Advance(kStep, Time::realtimeSinceStartup() + kStep);
    Tweens::Tick(Time::deltaTime(), Time::unscaledDeltaTime());
}

// Value tweens writing into an array, endless yoyo so they stay alive.
void BM_Update10kValueTweens(benchmark::State& state) {
    Tweens::Reset();
    std::vector<float> values(10000);
    // Durations run from 0.5 s (i % 7 = 0) to 1.1 s (i % 7 = 6), so the tweens do not all turn
    // round in the same frame. The callbacks hold a reference to the array, so the tweens must be
    // reset before it goes out of scope.
    for (size_t i = 0; i < values.size(); ++i)
        Tweens::Float(0, 1, 0.5f + static_cast<float>(i % 7) * 0.1f, [&values, i](float v) { values[i] = v; })
            .SetEase(Ease::OutQuad)
            .SetLoops(-1, LoopType::Yoyo);
    Frame();
    for (auto _ : state) {
        Frame();
        benchmark::DoNotOptimize(values.data());
    }
    // Has to be read before the reset below, which drops the tweens.
    state.counters["tweens"] = Tweens::ActiveCount();
    Tweens::Reset();
}
BENCHMARK(BM_Update10kValueTweens)->Unit(benchmark::kMicrosecond);

// Transform tweens on 10,000 objects (target liveness checked every frame).
void BM_Update10kTransformTweens(benchmark::State& state) {
    Tweens::Reset();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 10000; ++i) {
        GameObject* go = GameObject::Create("Tile");
        Tweens::LocalMoveY(go->transform(), 1, 1).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
        objects.push_back(go);
    }
    Frame();
    for (auto _ : state) Frame();
    state.counters["tweens"] = Tweens::ActiveCount();
    // Tweens go before the scene, so none is left pointing at a transform that the clear destroys.
    Tweens::Reset();
    Scene::Get().Clear();
}
BENCHMARK(BM_Update10kTransformTweens)->Unit(benchmark::kMicrosecond);

// 2,500 jump-like sequences of four parts each (10,000 tweens on sequence timelines).
void BM_Update2500Sequences(benchmark::State& state) {
    Tweens::Reset();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 2500; ++i) {
        GameObject* go = GameObject::Create("Ball");
        Transform* t = go->transform();
        Sequence s = Tweens::NewSequence();
        // Each timeline lasts 1 s, or 60 frames: the Z move and the scale span all of it, while Y
        // rises to 2 until 0.5 s and falls back to 0 by 1 s. The inserted parts end no later than
        // the Z move, so they do not lengthen it.
        s.Append(Tweens::LocalMoveZ(t, 4, 1).SetEase(Ease::Linear))
            .Insert(0, Tweens::LocalMoveY(t, 2, 0.5f).SetEase(Ease::OutCirc))
            .Insert(0.5f, Tweens::LocalMoveY(t, 0, 0.5f).SetEase(Ease::InCirc))
            .Insert(0, Tweens::Scale(t, 1.2f, 1))
            .SetLoops(-1, LoopType::Restart);
        objects.push_back(go);
    }
    Frame();
    for (auto _ : state) Frame();
    Tweens::Reset();
    Scene::Get().Clear();
}
BENCHMARK(BM_Update2500Sequences)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
