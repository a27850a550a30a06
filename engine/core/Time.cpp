#include "engine/core/Time.h"

namespace engine {

float Time::deltaTime_ = 0, Time::unscaledDeltaTime_ = 0, Time::timeScale_ = 1;
double Time::time_ = 0, Time::unscaledTime_ = 0, Time::realtime_ = 0;
std::int64_t Time::frameCount_ = 0;

void Time::Advance(float unscaledDelta, double realtimeNow) {
    unscaledDeltaTime_ = unscaledDelta;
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
}

}  // namespace engine
