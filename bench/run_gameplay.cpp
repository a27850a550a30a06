// The run on the real start-up: the game's scene, tables, save controller and run services,
// headless at 60 fps with the autoplay bot, on the longest song of the catalogue.
//   BM_BuildLongestTrack   LoadConfigByID of that song (tiles, markers, diamonds, scenery)
//                          with the pools already warm, as every run after the first
//   BM_WholeRun            the headless executable playing that song to its results screen;
//                          "sim_s_per_s" is simulated game seconds per real second
//   BM_GameplayFrame       one whole frame (input, components, run controller, motions,
//                          tweens, audio mix) with the full track: "frame_us" is the session's
//                          time less that of a session stopped after start-up, per frame
// The music is an MP3 of the song's length put where a download would leave it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "BenchGame.h"
#include "core/GameOptions.h"
#include "engine/core/Report.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Options.h"
#include "engine/resources/Resources.h"
#include "gameplay/BlockManager.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
int song = 0;

// The game as the executable starts it, once per process.
void StartGame() {
    static bool started = false;
    if (started) return;
    started = true;
    const fs::path data = fs::path(ZIMVORA_TEST_BINARY_DIR) / ("bench_run_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data / "mp3");
    Options o;
    o.headless = true;
    o.fps = 60;
    o.dataDir = data.string();
    GameOptions::Current().autoplay = "perfect";
    Device::Init(o, std::string(ZIMVORA_TEST_BINARY_DIR) + "/bin/zimvora");
    Resources::SetRoot(Device::assetsPath());
    bench::BuildGame(o);
    FrameLoop::Step();  // start-up: every Start, the save, the run services
    song = bench::LongestSong();
    bench::WriteSongMusic(data, song);  // the longest is not packaged
}

// The real executable, headless, on the prepared data folder; returns the wall seconds and
// the simulated game time its report gives.
struct Session {
    double wall = 0, gameTime = 0;
    bool ok = false;
};
Session RunExecutable(const std::vector<std::string>& extra) {
    // Every session starts from a new player's folder holding only the music: a folder a
    // finished run has written to would carry its save (and its endless switch) into the next.
    static int sessions = 0;
    const fs::path prepared = fs::path(Device::persistentDataPath());
    const fs::path data = prepared / ("session_" + std::to_string(++sessions));
    fs::remove_all(data);
    fs::create_directories(data / "mp3");
    const std::string mp3 = "mp3/" + std::to_string(song) + ".mp3";
    fs::copy_file(prepared / mp3, data / mp3);
    const fs::path report = data / "bench_report.json";
    std::string cmd = std::string(ZIMVORA_TEST_BINARY_DIR) + "/bin/zimvora --headless --song " + std::to_string(song) +
                      " --autoplay perfect --data-dir '" + data.string() + "' --report '" + report.string() + "'";
    for (const auto& e : extra) cmd += " " + e;
    cmd += " >/dev/null 2>&1";
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    Session s;
    s.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::ifstream in(report);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    s.ok = rc == 0 && j.is_object();
    if (s.ok) s.gameTime = j.value("gameTime", 0.0);
    if (s.ok && extra.empty()) s.ok = !j["runs"].empty() && j["runs"][0]["outcome"] == "finished";
    fs::remove_all(data);
    return s;
}

void BM_BuildLongestTrack(benchmark::State& state) {
    StartGame();
    BlockManager::Instance().LoadConfigByID(song);  // warms the pools and the scenery
    for (auto _ : state) BlockManager::Instance().LoadConfigByID(song);
    state.counters["tiles"] = BlockManager::Instance().BlockLength;
    BlockManager::Instance().GameEnd(true);
}
BENCHMARK(BM_BuildLongestTrack)->Unit(benchmark::kMillisecond);

// A whole session of the executable playing the song to its results screen.
void BM_WholeRun(benchmark::State& state) {
    StartGame();
    double wall = 0, simulated = 0;
    for (auto _ : state) {
        const Session s = RunExecutable({});
        if (!s.ok) {
            state.SkipWithError("the run did not play to its end");
            return;
        }
        wall += s.wall;
        simulated += s.gameTime;
    }
    state.counters["sim_s_per_s"] = simulated / wall;
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One gameplay frame with the full track: the whole session's time less that of a session
// stopped right after start-up, per frame of the run.
void BM_GameplayFrame(benchmark::State& state) {
    StartGame();
    double perFrameUs = 0;
    for (auto _ : state) {
        const Session full = RunExecutable({});
        const Session startup = RunExecutable({"--until", "0.1"});
        if (!full.ok || !startup.ok) {
            state.SkipWithError("the sessions did not run");
            return;
        }
        perFrameUs = (full.wall - startup.wall) / ((full.gameTime - startup.gameTime) * 60.0) * 1e6;
    }
    state.counters["frame_us"] = perFrameUs;
}
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
