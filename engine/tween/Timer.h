#pragma once
// One-shot (or repeating) timers, advanced by the tween subsystem each frame after the
// tweens. A timer counts game time (Time::deltaTime, which follows Time::timeScale but not
// the global tween speed) or real time (Time::unscaledDeltaTime). Like tweens, a timer
// starts counting in the frame after the one it was registered in.
//
//   Timer t = Timers::Register(3, [] { done(); }, [](float elapsed) { show(elapsed); });
//   t.Pause(); t.Resume(); t.Cancel();   // a cancelled timer calls nothing any more
//
// Each frame the update callback receives the elapsed seconds (at most the duration);
// once the duration is reached the completion callback runs (the update callback has
// run with the full duration just before). A repeating timer then starts over.
#include <functional>
#include <memory>

namespace engine {

class Object;

namespace detail {
struct TimerCore;
}

class Timer {
public:
    Timer() = default;
    explicit Timer(const std::shared_ptr<detail::TimerCore>& core) : core_(core) {}

    void Cancel();
    void Pause();
    void Resume();
    bool IsValid() const { return !core_.expired(); }
    bool IsDone() const;  // completed (one-shot) or cancelled; true for an empty handle
    bool IsCancelled() const;
    bool IsPaused() const;
    float Duration() const;
    float Elapsed() const;
    float Remaining() const;
    bool operator==(const Timer& o) const { return core_.lock() == o.core_.lock(); }

private:
    std::weak_ptr<detail::TimerCore> core_;
};

class Timers {
public:
    // `owner`: the timer cancels itself once this object is destroyed.
    static Timer Register(float duration, std::function<void()> onComplete,
                          std::function<void(float)> onUpdate = nullptr, bool isLooped = false,
                          bool useRealTime = false, Object* owner = nullptr);
    static void CancelAll();
    static void PauseAll();
    static void ResumeAll();
    static int ActiveCount();

    static void Tick(float deltaTime, float unscaledDeltaTime);
    static void Reset();  // drops every timer without callbacks (tests, shutdown)
};

}  // namespace engine
