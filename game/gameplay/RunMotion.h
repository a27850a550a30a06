#pragma once
// The timed motions of a run: a jump, the death fall, the bonus flight, a tile's bounce,
// slide and move-in. Each is a duration with a per-step callback (given the elapsed time)
// and a completion callback, or an endless loop given each step's time. They advance in
// game time multiplied by the global run speed (the tempo of an endless lap) and by their
// own speed factor (0 freezes one). A motion completes on the first frame its elapsed time
// reaches the duration; a motion started during a frame first advances on the next one,
// so its elapsed time runs in step with a music clock started in the same frame.
//
// The handle owns the motion: dropping it stops the motion (no completion), unless the
// motion was detached to finish on its own.
#include <functional>
#include <memory>

class RunMotion {
public:
    using StepFn = std::function<void(float elapsed)>;
    using LoopFn = std::function<void(float dt)>;
    using DoneFn = std::function<void()>;

    static std::unique_ptr<RunMotion> Start(float duration, StepFn onStep, DoneFn onDone);
    static std::unique_ptr<RunMotion> Loop(LoopFn onStep);

    ~RunMotion();
    RunMotion(const RunMotion&) = delete;
    RunMotion& operator=(const RunMotion&) = delete;

    // Stops without completion.
    void Kill();
    void SetSpeed(float speed);
    float Speed() const;
    float Elapsed() const;
    float Duration() const;
    bool Active() const;
    // Lets the motion run to its end after the handle is gone.
    void Detach();

    static void SetGlobalSpeed(float s);
    static float GlobalSpeed();
    // Advances every motion by dt (game seconds); the frame loop calls it once per frame
    // through its subsystem, tests call it by hand.
    static void StepAll(float dt);
    static void KillAll();
    static int ActiveCount();
    // Joins the frame loop (idempotent).
    static void Install();

    struct State;

private:
    explicit RunMotion(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
    bool detached_ = false;
};
