#pragma once
// The frame loop. Each frame, in this order:
//   1. time advances (wall clock in a window; exactly 1/fps headless),
//   2. subsystems poll the platform (window events, input, scripted input, audio clock,
//      downloads) in their order,
//   3. components that were added start, then every component's Update runs,
//   4. subsystems update (tweens, timers),
//   5. every component's LateUpdate runs, then subsystems' late update,
//   6. deferred destruction whose time has come,
//   7. subsystems render (window, or offscreen when a capture is due),
//   8. in a window, the pacer sleeps when the swap does not wait for the display.
// Frame durations are measured in both modes; the report's "frames" block gives their
// percentiles.
// The loop ends when Quit is called, when the window closes, or at --until.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/FramePacer.h"
#include "engine/platform/Options.h"

namespace engine {

class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual const char* Name() const = 0;
    virtual void PollEvents() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void Render() {}
    virtual void Shutdown() {}
};

class FrameLoop {
public:
    // Subsystems run in ascending order; the loop does not own them.
    static void AddSubsystem(Subsystem* s, int order);
    static void RemoveSubsystem(Subsystem* s);

    static void Configure(const Options& options);
    static const Options& options() { return options_; }
    static bool headless() { return options_.headless; }
    static float fixedDelta() { return 1.0f / static_cast<float>(options_.fps); }

    // Runs frames until Quit; returns the exit code.
    static int Run();
    // One frame (tests drive the loop by hand).
    static void Step();
    static void Quit(int exitCode = 0);
    static bool quitting() { return quit_; }

    // App focus: the window subsystem (or a script) reports pause / resume.
    static void NotifyPause(bool paused);
    static void AddPauseListener(std::function<void(bool)> listener);
    // Tests: a new world. Every subsystem is dropped from the loop and the simulated clock
    // starts again at zero. The reset hooks run first: the subsystems that start themselves
    // on first use (the mixer, the HTTP client) stop, so that the next use starts them afresh
    // in the new loop instead of finding one that no longer runs, and state stamped on the
    // old clock (the input's pointer path) is cleared.
    static void Reset();
    // Runs `hook` at every Reset from now on (a later registration under the same key
    // replaces it).
    static void AtReset(const char* key, std::function<void()> hook);

    static FramePacer& pacer() { return pacer_; }

private:
    struct Entry {
        Subsystem* s;
        int order;
    };
    static std::vector<Entry> subsystems_;
    static std::vector<std::function<void(bool)>> pauseListeners_;
    static std::vector<std::pair<std::string, std::function<void()>>> resetHooks_;
    static Options options_;
    static bool quit_;
    static int exitCode_;
    static bool paused_;
    static FramePacer pacer_;
};

}  // namespace engine
