/*
 * Runs callbacks after a delay, once or repeatedly, from one shared list that Tick advances. The
 * list owns the timer cores; Timer handles refer to them weakly and turn inert once a core is
 * erased. Cancelling and pausing only set flags, which Tick reads, and finished entries are erased
 * after its loop, so callbacks may freely register, cancel or reset timers.
 */
#include "engine/tween/Timer.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"

namespace engine {
namespace detail {

struct TimerCore {
    float duration = 0;
    float elapsed = 0;
    bool looped = false;
    bool realTime = false;
    bool paused = false;
    bool cancelled = false;
    bool completed = false;
    // Kept apart from `owner`, because a null owner alone cannot tell "none was given" from "it
    // has been destroyed".
    bool hasOwner = false;
    Ptr<Object> owner;
    std::int64_t bornFrame = 0;
    std::function<void()> onComplete;
    std::function<void(float)> onUpdate;

    bool Done() const { return cancelled || completed; }
    void Release() {
        onComplete = nullptr;
        onUpdate = nullptr;
    }
};

}  // namespace detail

namespace {
struct TimerManager {
    std::vector<std::shared_ptr<detail::TimerCore>> list;
    bool ticking = false;
};
TimerManager& TM() {
    static TimerManager m;
    return m;
}
}  // namespace

void Timer::Cancel() {
    if (auto c = core_.lock()) c->cancelled = true;
}
void Timer::Pause() {
    if (auto c = core_.lock()) c->paused = true;
}
void Timer::Resume() {
    if (auto c = core_.lock()) c->paused = false;
}
bool Timer::IsDone() const {
    auto c = core_.lock();
    return !c || c->Done();
}
// Stays true only until the cancelled core is erased; from then on the handle answers false, while
// IsDone answers true.
bool Timer::IsCancelled() const {
    auto c = core_.lock();
    return c && c->cancelled;
}
bool Timer::IsPaused() const {
    auto c = core_.lock();
    return c && c->paused;
}
float Timer::Duration() const {
    auto c = core_.lock();
    return c ? c->duration : 0;
}
float Timer::Elapsed() const {
    auto c = core_.lock();
    return c ? c->elapsed : 0;
}
float Timer::Remaining() const {
    auto c = core_.lock();
    return c ? std::max(0.0f, c->duration - c->elapsed) : 0;
}

Timer Timers::Register(float duration, std::function<void()> onComplete, std::function<void(float)> onUpdate,
                       bool isLooped, bool useRealTime, Object* owner) {
    auto c = std::make_shared<detail::TimerCore>();
    c->duration = std::max(0.0f, duration);
    // A zero duration never loops, since Tick divides by it to count periods.
    c->looped = isLooped && c->duration > 0;
    c->realTime = useRealTime;
    c->onComplete = std::move(onComplete);
    c->onUpdate = std::move(onUpdate);
    c->hasOwner = owner != nullptr;
    c->owner = Ptr<Object>(owner);
    c->bornFrame = Time::frameCount();
    TM().list.push_back(c);
    return Timer(c);
}

void Timers::CancelAll() {
    for (auto& c : TM().list) c->cancelled = true;
}
void Timers::PauseAll() {
    for (auto& c : TM().list) c->paused = true;
}
void Timers::ResumeAll() {
    for (auto& c : TM().list) c->paused = false;
}
int Timers::ActiveCount() {
    int n = 0;
    for (auto& c : TM().list)
        if (!c->Done()) ++n;
    return n;
}

void Timers::Tick(float deltaTime, float unscaledDeltaTime) {
    auto& m = TM();
    if (m.ticking) return;
    m.ticking = true;
    const std::int64_t frame = Time::frameCount();
    // The count is fixed before callbacks run. They may append timers and make the vector
    // reallocate, but each core lives in its own allocation, so `c` stays valid.
    const size_t n = m.list.size();
    for (size_t i = 0; i < n; ++i) {
        detail::TimerCore* c = m.list[i].get();
        // A timer registered in frame 10 first advances in frame 11, so it is not charged for time
        // before it existed.
        if (c->Done() || c->paused || c->bornFrame >= frame) continue;
        if (c->hasOwner && c->owner == nullptr) {
            c->cancelled = true;
            continue;
        }
        c->elapsed += c->realTime ? unscaledDeltaTime : deltaTime;
        try {
            if (c->onUpdate) c->onUpdate(std::min(c->elapsed, c->duration));
            // Checked again because onUpdate may have cancelled this timer.
            if (c->Done() || c->elapsed < c->duration) continue;
            // Removes whole periods and keeps the remainder: duration 0.5 and elapsed 1.7 give 3
            // periods and leave 0.2. onComplete still runs once for that tick, not three times.
            if (c->looped)
                c->elapsed -= c->duration * static_cast<float>(static_cast<int>(c->elapsed / c->duration));
            else
                c->completed = true;
            if (c->onComplete) c->onComplete();
        } catch (const std::exception& e) {
            Log::Error(std::string("timer: a callback failed: ") + e.what());
            c->cancelled = true;
        }
    }
    m.ticking = false;
    std::erase_if(m.list, [](const std::shared_ptr<detail::TimerCore>& c) {
        if (!c->Done()) return false;
        c->Release();
        return true;
    });
}

void Timers::Reset() {
    auto& m = TM();
    for (auto& c : m.list) c->cancelled = true;
    // When called from a callback, the list is still being walked, so the entries are only flagged
    // here and Tick erases them after its loop.
    if (!m.ticking) {
        for (auto& c : m.list) c->Release();
        m.list.clear();
    }
}

}  // namespace engine
