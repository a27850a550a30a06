#pragma once
// Frame time as the game reads it. The frame loop advances it once per frame: by the
// measured wall-clock step in a window, by exactly 1/fps in headless runs (so headless runs
// are deterministic, real time included).
#include <cstdint>
#include <ctime>

namespace engine {

class Time {
public:
    static float deltaTime() { return deltaTime_; }  // scaled by timeScale
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static double time() { return time_; }  // scaled game time
    static double unscaledTime() { return unscaledTime_; }
    static double realtimeSinceStartup() { return realtime_; }
    static std::int64_t frameCount() { return frameCount_; }

    // The device clock in Unix seconds: the system clock, or, once SetNow has pinned it
    // (--now), the pinned instant advanced by the real time since then. Headless real time
    // is simulated, so every day, midnight and count-down rule repeats exactly.
    static std::int64_t Now();
    static double NowExact();  // the same with the fraction of the second
    static void SetNow(std::int64_t epochSeconds);
    static void ClearNow();

    // Frame loop only (and tests that drive frames by hand).
    static void Advance(float unscaledDelta, double realtimeNow);
    static void Reset();

private:
    static float deltaTime_, unscaledDeltaTime_, timeScale_;
    static double time_, unscaledTime_, realtime_;
    static std::int64_t frameCount_;
    static bool nowPinned_;
    static std::int64_t nowBase_;
    static double nowBaseRealtime_;
};

}  // namespace engine
