#include "engine/platform/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

namespace engine {

std::vector<FrameLoop::Entry> FrameLoop::subsystems_;
std::vector<std::function<void(bool)>> FrameLoop::pauseListeners_;
std::vector<std::pair<std::string, std::function<void()>>> FrameLoop::resetHooks_;
Options FrameLoop::options_;
bool FrameLoop::quit_ = false;
int FrameLoop::exitCode_ = 0;
bool FrameLoop::paused_ = false;
FramePacer FrameLoop::pacer_;

namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point startTime = Clock::now();
Clock::time_point lastFrame = startTime;
Clock::time_point lastStep{};  // start of the previous Step (both modes), for frame times
double lastStepGameTime = -1;  // the game time the previous Step ran at
bool firstFrame = true;

double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
}  // namespace

void FrameLoop::AddSubsystem(Subsystem* s, int order) {
    RemoveSubsystem(s);
    subsystems_.push_back({s, order});
    std::stable_sort(subsystems_.begin(), subsystems_.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

void FrameLoop::RemoveSubsystem(Subsystem* s) {
    std::erase_if(subsystems_, [s](const Entry& e) { return e.s == s; });
}

void FrameLoop::Configure(const Options& o) { options_ = o; }

void FrameLoop::Step() {
    const auto stepStart = Clock::now();
    if (lastStep != Clock::time_point{})
        pacer_.Record(std::chrono::duration<double>(stepStart - lastStep).count(), lastStepGameTime);
    lastStep = stepStart;
    float dt;
    double real;
    if (options_.headless) {
        // Simulated time only, so that runs repeat exactly.
        dt = firstFrame ? 0.0f : fixedDelta();
        real = Time::realtimeSinceStartup() + dt;
    } else {
        const auto now = Clock::now();
        dt = firstFrame ? 0.0f : static_cast<float>(std::chrono::duration<double>(now - lastFrame).count());
        dt = std::min(dt, 0.1f);  // a stall (debugger, window drag) must not teleport the game
        lastFrame = now;
        real = Since(startTime);
    }
    firstFrame = false;
    Time::Advance(dt, real);
    lastStepGameTime = Time::time();

    auto subs = subsystems_;  // a subsystem may add or remove others while running
    for (auto& e : subs) e.s->PollEvents();
    auto& scene = Scene::Get();
    scene.RunStart();
    scene.RunUpdate();
    for (auto& e : subs) e.s->Update();
    scene.RunLateUpdate();
    for (auto& e : subs) e.s->LateUpdate();
    scene.EndOfFrame();
    for (auto& e : subs) e.s->Render();
    if (!options_.headless) {
        const double wait = pacer_.EndFrame(Seconds(Clock::now()));
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }

    if (options_.until && Time::time() >= *options_.until - 1e-9) Quit(0);
}

#ifdef __EMSCRIPTEN__
// In a browser the loop gives the page its turn after every frame: in a window until the
// next animation frame (so frames follow the display and the canvas is shown), headless at
// once through a message to itself (a zero time-out would be clamped to 4 ms).
// clang-format off
EM_ASYNC_JS(void, WaitForBrowser, (int animationFrame), {
    if (!Module.zvFirstFrame) Module.zvFirstFrame = performance.now();  // since the page was opened
    await new Promise(function(resolve) {
        if (animationFrame) { requestAnimationFrame(function() { resolve(); }); return; }
        var c = new MessageChannel();
        c.port1.onmessage = function() { c.port1.close(); resolve(); };
        c.port2.postMessage(0);
    });
});
// clang-format on
#endif

int FrameLoop::Run() {
    quit_ = false;
    while (!quit_) {
        Step();
#ifdef __EMSCRIPTEN__
        WaitForBrowser(options_.headless ? 0 : 1);
#endif
    }
    Report::Root()["frames"] = pacer_.ToJson();
    for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it) it->s->Shutdown();
    return exitCode_;
}

void FrameLoop::Quit(int exitCode) {
    if (!quit_) exitCode_ = exitCode;
    quit_ = true;
}

void FrameLoop::NotifyPause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    for (auto& l : std::vector(pauseListeners_)) l(paused);
}

void FrameLoop::AddPauseListener(std::function<void(bool)> listener) { pauseListeners_.push_back(std::move(listener)); }

void FrameLoop::AtReset(const char* key, std::function<void()> hook) {
    std::erase_if(resetHooks_, [key](const auto& h) { return h.first == key; });
    resetHooks_.emplace_back(key, std::move(hook));
}

void FrameLoop::Reset() {
    const auto hooks = resetHooks_;  // a hook may register again
    for (const auto& [key, hook] : hooks) hook();
    subsystems_.clear();
    pauseListeners_.clear();
    quit_ = false;
    exitCode_ = 0;
    paused_ = false;
    firstFrame = true;
    lastStep = {};
    lastStepGameTime = -1;
    pacer_.Reset();
    startTime = lastFrame = Clock::now();
    Time::Reset();
}

}  // namespace engine
