// What a real frame of the game costs to draw on the software rasteriser at the device size
// (720 x 1560): the game as the executable starts it, the bot playing the longest song of
// the catalogue, and the frame drawn offscreen (until the GPU work is done).
//   BM_RunFrame      20 s into the run: the run's own scene, tiles, decorations, sky, glows,
//                    particles and HUD; "draws" counts the draw calls, "cpu_ms" the processor
//                    time of the whole process (the rasteriser's threads too) per frame, which
//                    a busy machine disturbs less than the wall time
//   BM_ResultsFrame  the results screen after that run, over the scene behind it; the
//                    frame that opens it: "openMs" (update) and "openDrawMs" (its draw)
// Run pinned to two cores with LP_NUM_THREADS=2 to match a two-core device, for example
//   LP_NUM_THREADS=2 taskset -c 0,1 build/dev/bin/bench_screen_frames
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchGame.h"
#include "core/GameOptions.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Options.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "frame/UIPanelManager.h"
#include "gameplay/GameCtrl.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
fs::path dataDir;

// The game as the executable starts it, headless at 60 fps with the perfect bot, readying
// the longest song (its music put where a download leaves it). Once per process.
bool StartGame() {
    static bool started = false, ok = false;
    if (started) return ok;
    started = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    dataDir = fs::path(ZIMVORA_TEST_BINARY_DIR) / ("bench_frames_" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir / "mp3");
    Options o;
    o.headless = true;
    o.fps = 60;
    o.dataDir = dataDir.string();
    GameOptions::Current().autoplay = "perfect";
    o.screenWidth = 720;
    o.screenHeight = 1560;
    Device::Init(o, std::string(ZIMVORA_TEST_BINARY_DIR) + "/bin/zimvora");
    Resources::SetRoot(Device::assetsPath());
    const int song = bench::LongestSong();
    if (!bench::WriteSongMusic(dataDir, song)) return false;
    GameOptions::Current().song = song;
    if (!bench::BuildGame(o)) return false;
    ok = true;
    return ok;
}

// Steps frames until `done` holds or `limit` seconds of game time have passed.
template <class F>
bool StepUntil(F done, double limit) {
    const double end = Time::time() + limit;
    while (Time::time() < end) {
        FrameLoop::Step();
        if (done()) return true;
    }
    return false;
}

double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

void MeasureFrames(benchmark::State& state) {
    std::string error;
    if (!Renderer::DrawOffscreen(720, 1560, &error)) {  // first draw: shaders, uploads
        state.SkipWithError(error.c_str());
        return;
    }
    const double cpu0 = ProcessCpuMs();
    for (auto _ : state) Renderer::DrawOffscreen(720, 1560, &error);
    state.counters["draws"] = Renderer::Get().stats().drawCalls;
    state.counters["cpu_ms"] =
        (ProcessCpuMs() - cpu0) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

double runStart = -1;

void BM_RunFrame(benchmark::State& state) {
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    auto running = [] { return GameCtrl::Instance().curState == GameState::GameRunning; };
    if (runStart < 0) {
        if (!StepUntil(running, 30)) {
            state.SkipWithError("the run did not start");
            return;
        }
        runStart = Time::time();
        StepUntil([] { return Time::time() >= runStart + 20; }, 25);
    }
    if (!running()) {
        state.SkipWithError("the run is not going");
        return;
    }
    MeasureFrames(state);
}
BENCHMARK(BM_RunFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResultsFrame(benchmark::State& state) {
    if (!StartGame() || runStart < 0) {
        state.SkipWithError("no run was played");
        return;
    }
    // The rest of the song, the bonus flight, then the results screen's entrance. The frame
    // that opens it is timed on its own ("openMs": its update, "openDrawMs": its drawing),
    // as a player sees it: one long frame there is a visible stall.
    // (The library calls this more than once: only the first call sees the opening.)
    auto open = [] { return UIPanelManager::Instance().IsOpen(PanelType::CelebratePanel); };
    static double openMs = -1, openDrawMs = -1;
    const double end = Time::time() + 400;
    while (Time::time() < end && !open()) {
        const auto t0 = std::chrono::steady_clock::now();
        FrameLoop::Step();
        if (!open()) {
            // The bonus flight is drawn frame by frame, as on a screen: what the game does
            // ahead of the results screen has the flight's time to do it.
            if (GameCtrl::Instance().curState == GameState::GameDiamond) {
                std::string error;
                Renderer::DrawOffscreen(720, 1560, &error);
            }
            continue;
        }
        const auto t1 = std::chrono::steady_clock::now();
        std::string error;
        Renderer::DrawOffscreen(720, 1560, &error);
        const auto t2 = std::chrono::steady_clock::now();
        openMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        openDrawMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    if (!open()) {
        state.SkipWithError("the results screen did not open");
        return;
    }
    StepUntil([] { return false; }, 3);  // its entrance tweens settle
    MeasureFrames(state);
    state.counters["openMs"] = openMs;
    state.counters["openDrawMs"] = openDrawMs;
    fs::remove_all(dataDir);
}
BENCHMARK(BM_ResultsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
