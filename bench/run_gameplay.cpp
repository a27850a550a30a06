// The run on the real start-up: the game's scene, tables, save controller and run services,
// headless at 60 fps with the autoplay bot, on the longest song of the catalogue.
//   BM_BuildLongestTrack   LoadConfigByID of that song (tiles, markers, diamonds, scenery)
//                          with the pools already warm, as every run after the first
//   BM_GameplayFrame       one whole frame (input, components, run controller, motions,
//                          tweens, audio mix) while the bot plays that song
//   BM_WholeRun            readying and playing the song to its results screen; the counter
//                          "sim_s_per_s" is simulated game seconds per real second
// The music is a silent WAV of the song's length put where a download would leave it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "data/SongConfigScriptableObject.h"
#include "engine/core/Random.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Options.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "app/GameApp.h"
#include "gameplay/BlockManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
int LongestSong() {
    int best = 0;
    size_t most = 0;
    for (const auto& s : SongConfigScriptableObject::Instance().SongConfigArr())
        if (s.songConfigArr.size() > most) {
            most = s.songConfigArr.size();
            best = s.songID;
        }
    return best;
}

void WriteSilentWav(const fs::path& p, double seconds) {
    const std::uint32_t rate = 22050, frames = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream o(p, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    o.write("RIFF", 4);
    u32(36 + frames * 2);
    o.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    o.write("data", 4);
    u32(frames * 2);
    const std::string zeros(frames * 2, '\0');
    o.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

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
    o.autoplay = "perfect";
    Device::Init(o, std::string(ZIMVORA_TEST_BINARY_DIR) + "/bin/zimvora");
    Resources::SetRoot(Device::assetsPath());
    Random::Seed(1);
    FrameLoop::Configure(o);
    Tweens::Install();
    Input::Start();
    RegisterEngineComponents();
    RegisterGameComponents();
    GameObject* game = Resources::Instantiate("Scene/Game");
    if (game) game->SetName("Game");
    FrameLoop::Step();  // start-up: every Start, the save, the run services
    song = LongestSong();
    const auto* map = SongConfigScriptableObject::Instance().GetSongConfigByID(song);
    WriteSilentWav(data / "mp3" / (std::to_string(song) + ".mp3"), map->back().time + 5.0);
}

// Readies the song and steps until the bot has started it.
void ReadyAndStart() {
    GameCtrl::Instance().GameReady(song, 1);
    for (int i = 0; i < 10 && GameCtrl::Instance().curState != GameState::GameRunning; ++i) FrameLoop::Step();
}

void BM_BuildLongestTrack(benchmark::State& state) {
    StartGame();
    BlockManager::Instance().LoadConfigByID(song);  // warms the pools and the scenery
    for (auto _ : state) BlockManager::Instance().LoadConfigByID(song);
    state.counters["tiles"] = BlockManager::Instance().BlockLength;
    BlockManager::Instance().GameEnd(true);
}
BENCHMARK(BM_BuildLongestTrack)->Unit(benchmark::kMillisecond);

void BM_GameplayFrame(benchmark::State& state) {
    StartGame();
    ReadyAndStart();
    for (auto _ : state) {
        FrameLoop::Step();
        if (GameCtrl::Instance().curState != GameState::GameRunning) {
            state.PauseTiming();
            if (GameCtrl::Instance().curState != GameState::GameEnd)
                GameCtrl::Instance().UpdateGameState(GameState::GameEnd);
            ReadyAndStart();
            state.ResumeTiming();
        }
    }
    state.counters["tiles"] = BlockManager::Instance().BlockLength;
    GameCtrl::Instance().UpdateGameState(GameState::GameEnd);
}
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMicrosecond);

void BM_WholeRun(benchmark::State& state) {
    StartGame();
    double simulated = 0;
    int landed = 0;
    for (auto _ : state) {
        const double t0 = Time::time();
        ReadyAndStart();
        while (GameCtrl::Instance().curState != GameState::GameEnd) FrameLoop::Step();
        simulated += Time::time() - t0;
        landed = PlayerManager::Instance().HitBlockNum;
    }
    state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["tiles_landed"] = landed;
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
