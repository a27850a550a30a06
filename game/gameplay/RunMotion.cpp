#include "gameplay/RunMotion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/ResettableGlobals.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameLoop.h"

struct RunMotion::State {
    float duration = 0;
    float elapsed = 0;
    float speed = 1;
    bool loop = false;
    bool alive = true;
    std::int64_t startFrame = 0;  // first step on the frame after this one
    StepFn onStep;
    LoopFn onLoop;
    DoneFn onDone;
};

namespace {
std::vector<std::shared_ptr<RunMotion::State>> motions;
float globalSpeed = 1;
// A motion first moves on the frame after the one it was started in, whether it was
// started before this frame's step (in the components' update, like the music it is timed
// against), after it (late in the frame, or by a completion) or between two frames. Only
// the frame number decides, so no earlier run changes when a motion starts moving.

class MotionSubsystem : public engine::Subsystem {
public:
    const char* Name() const override { return "RunMotion"; }
    void Update() override { RunMotion::StepAll(engine::Time::deltaTime()); }
};
MotionSubsystem subsystem;
}  // namespace

std::unique_ptr<RunMotion> RunMotion::Start(float duration, StepFn onStep, DoneFn onDone) {
    Install();
    auto s = std::make_shared<State>();
    s->startFrame = engine::Time::frameCount();
    s->duration = std::max(0.0f, duration);
    s->onStep = std::move(onStep);
    s->onDone = std::move(onDone);
    motions.push_back(s);
    return std::unique_ptr<RunMotion>(new RunMotion(std::move(s)));
}

std::unique_ptr<RunMotion> RunMotion::Loop(LoopFn onStep) {
    Install();
    auto s = std::make_shared<State>();
    s->startFrame = engine::Time::frameCount();
    s->loop = true;
    s->onLoop = std::move(onStep);
    motions.push_back(s);
    return std::unique_ptr<RunMotion>(new RunMotion(std::move(s)));
}

RunMotion::~RunMotion() {
    if (!detached_) Kill();
}

void RunMotion::Kill() {
    if (!state_) return;
    state_->alive = false;
    state_->onStep = nullptr;
    state_->onLoop = nullptr;
    state_->onDone = nullptr;
}
void RunMotion::SetSpeed(float speed) { state_->speed = std::max(0.0f, speed); }
float RunMotion::Speed() const { return state_->speed; }
float RunMotion::Elapsed() const { return state_->elapsed; }
float RunMotion::Duration() const { return state_->duration; }
bool RunMotion::Active() const { return state_->alive; }
void RunMotion::Detach() { detached_ = true; }

void RunMotion::SetGlobalSpeed(float s) { globalSpeed = std::max(0.0f, s); }
float RunMotion::GlobalSpeed() { return globalSpeed; }

void RunMotion::StepAll(float dt) {
    const std::int64_t frame = engine::Time::frameCount();
    // Callbacks may start or kill motions: walk a snapshot, drop the dead afterwards.
    const auto snapshot = motions;
    for (const auto& m : snapshot) {
        if (!m->alive || m->startFrame >= frame) continue;
        const float step = dt * globalSpeed * m->speed;
        if (m->loop) {
            if (m->onLoop) m->onLoop(step);
            continue;
        }
        // Elapsed time is summed in floats: a duration that is a whole number of frames
        // must end on that frame, not one later.
        m->elapsed += step;
        const bool done = m->elapsed >= m->duration - 1e-5f;
        if (done) m->elapsed = m->duration;
        if (m->onStep) {
            auto fn = m->onStep;  // the callback may kill this very motion
            fn(m->elapsed);
        }
        if (done && m->alive) {
            m->alive = false;
            auto fn = std::move(m->onDone);
            m->onStep = nullptr;
            if (fn) fn();
        }
    }
    std::erase_if(motions, [](const std::shared_ptr<State>& m) { return !m->alive; });
}

void RunMotion::KillAll() {
    for (auto& m : motions) {
        m->alive = false;
        m->onStep = nullptr;
        m->onLoop = nullptr;
        m->onDone = nullptr;
    }
    motions.clear();
}

int RunMotion::ActiveCount() {
    return static_cast<int>(std::count_if(motions.begin(), motions.end(), [](const auto& m) { return m->alive; }));
}

void RunMotion::Install() {
    // Re-joining is cheap and survives a frame loop reset between tests.
    engine::FrameLoop::AddSubsystem(&subsystem, 40);
}

namespace {
const bool registered =
    ResettableGlobals::Add("RunMotion", ResettableGlobals::Phase::Run, [] { RunMotion::KillAll(); });
}  // namespace
