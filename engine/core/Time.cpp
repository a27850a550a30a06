/*
 * Keeps the frame clocks and the calendar time. Advance moves scaled and unscaled time by one
 * frame and stores the caller's realtime. Now and NowExact read the system clock until SetNow pins
 * them, after which they follow realtime_.
 */
#include "engine/core/Time.h"

namespace engine {

float Time::deltaTime_ = 0, Time::unscaledDeltaTime_ = 0, Time::timeScale_ = 1;
double Time::time_ = 0, Time::unscaledTime_ = 0, Time::realtime_ = 0;
std::int64_t Time::frameCount_ = 0;
bool Time::nowPinned_ = false;
std::int64_t Time::nowBase_ = 0;
double Time::nowBaseRealtime_ = 0;

double Time::NowExact() {
    if (!nowPinned_) {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
    return static_cast<double>(nowBase_) + (realtime_ - nowBaseRealtime_);
}

std::int64_t Time::Now() {
    if (!nowPinned_) return static_cast<std::int64_t>(std::time(nullptr));
    const double since = realtime_ - nowBaseRealtime_;
    // Pinned at 1000 with realtime_ at 5, a realtime_ of 7.9 gives 1002, while NowExact gives
    // 1002.9. A negative elapsed time counts as 0 here.
    return nowBase_ + static_cast<std::int64_t>(since < 0 ? 0 : since);
}

void Time::SetNow(std::int64_t epochSeconds) {
    nowPinned_ = true;
    nowBase_ = epochSeconds;
    // Remembers the moment of pinning, so only time elapsed since then is added.
    nowBaseRealtime_ = realtime_;
}

void Time::ClearNow() { nowPinned_ = false; }

void Time::Advance(float unscaledDelta, double realtimeNow) {
    unscaledDeltaTime_ = unscaledDelta;
    // A timeScale_ of 0 freezes time_, while unscaled time and the frame count go on.
    deltaTime_ = unscaledDelta * timeScale_;
    unscaledTime_ += unscaledDelta;
    time_ += deltaTime_;
    realtime_ = realtimeNow;
    ++frameCount_;
}

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    time_ = unscaledTime_ = realtime_ = 0;
    frameCount_ = 0;
    nowPinned_ = false;
}

}  // namespace engine
