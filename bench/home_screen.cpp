// The home screen in the whole game world, headless on the real resources: building and
// opening it (the view, the pooled rows of every tab, the card, the daily cells) with the
// shipped catalogue and with a generated one of 500 songs, one frame while the All list
// scrolls, and the visualiser worker's band computation. Figures compare with the 16.7 ms
// of a frame at 60 Hz.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "app/GameApp.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Random.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "frame/UIPanelManager.h"
#include "net/WebRequestManager.h"
#include "screens/home/MusicVisualiser.h"
#include "screens/home/SongPanel.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

fs::path AssetsDir() {
    const char* a = std::getenv("ZIMVORA_ASSETS");
    return a ? fs::path(a) : fs::path(ZIMVORA_TEST_BINARY_DIR "/assets");
}

// A resources folder like the built one whose catalogue has `songs` rows (the shipped rows,
// then copies with new ids and the shipped covers).
fs::path CatalogueOf(int songs) {
    static std::map<int, fs::path> made;
    if (auto it = made.find(songs); it != made.end()) return it->second;
    const fs::path root =
        fs::temp_directory_path() / ("zimvora_bench_home_" + std::to_string(::getpid()) + "_" + std::to_string(songs));
    fs::remove_all(root);
    fs::create_directories(root / "CSV");
    for (const auto& e : fs::directory_iterator(AssetsDir()))
        if (e.path().filename() != "CSV") fs::create_directory_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(AssetsDir() / "CSV"))
        if (e.path().filename().string().rfind("song_list", 0) != 0)
            fs::create_symlink(e.path(), root / "CSV" / e.path().filename());
    std::ifstream in(AssetsDir() / "CSV" / "song_list.csv");
    std::string head, line;
    std::getline(in, head);
    std::vector<std::string> rows;
    while (std::getline(in, line))
        if (!line.empty()) rows.push_back(line);
    std::ofstream out(root / "CSV" / "song_list.csv");
    out << head << "\n";
    const size_t shipped = rows.size();
    for (int i = 0; i < songs; ++i) {
        std::string row = rows[static_cast<size_t>(i) % shipped];
        if (static_cast<size_t>(i) >= shipped) row = std::to_string(5000 + i) + row.substr(row.find(','));
        out << row << "\n";
    }
    made[songs] = root;
    return root;
}

// One headless game world, as the executable builds it, with a returning player.
struct World {
    fs::path data;
    explicit World(const fs::path& assets) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        data = fs::temp_directory_path() / ("zimvora_bench_home_data_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        Options o;
        o.headless = true;
        o.fps = 60;
        o.seed = 7;
        o.dataDir = data.string();
        Device::Init(o, ZIMVORA_TEST_BINARY_DIR "/bin/zimvora");
        Device::SetScreenSize(720, 1560);
        Resources::SetRoot(assets);
        Random::Seed(o.seed);
        FrameLoop::Reset();
        FrameLoop::Configure(o);
        Tweens::Install();
        RegisterEngineComponents();
        RegisterGameComponents();
        GameObject* game = Resources::Instantiate("Scene/Game");
        if (game) game->SetName("Game");
        WebRequestManager::Instance();
        auto& u = UserDataCtrl::Instance();
        if (u.IsNewPlayer()) u.UpdateNewPlayer();
        for (int i = 0; i < 60 * 4; ++i) FrameLoop::Step();  // past the start-up run
    }
};

// The one world of the process; a change of catalogue reads the tables anew from the other
// resources folder and rebuilds the home screen on next opening.
World& TheWorld(const fs::path& assets) {
    static World* w = nullptr;
    static fs::path current;
    if (!w) {
        w = new World(assets);
        current = assets;
    } else if (current != assets) {
        current = assets;
        UIPanelManager::Instance().DestroyPanel(PanelType::SongPanel);
        FrameLoop::Step();
        Resources::SetRoot(assets);
        Resources::ClearCache();
        SongListManager::ResetForTests();
    }
    return *w;
}

void OpenFresh(benchmark::State& state, int songs) {
    const fs::path assets = songs > 0 ? CatalogueOf(songs) : AssetsDir();
    TheWorld(assets);
    auto& ui = UIPanelManager::Instance();
    for (auto _ : state) {
        ui.DestroyPanel(PanelType::SongPanel);
        FrameLoop::Step();
        const auto t0 = std::chrono::steady_clock::now();
        ui.OpenPanel(PanelType::SongPanel);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["songs"] = static_cast<double>(SongListManager::Instance().GetSongList().size());
    BasePanel* p = ui.GetLogic(PanelType::SongPanel) ? ui.GetLogic(PanelType::SongPanel)->uiPanel.get() : nullptr;
    if (auto* v = dynamic_cast<SongPanel*>(p)) state.counters["allRows"] = v->List(screens::SongTab::All)->PoolSize();
}

}  // namespace

static void BM_HomeOpenShipped(benchmark::State& state) { OpenFresh(state, 0); }

static void BM_HomeOpen500(benchmark::State& state) { OpenFresh(state, 500); }

// One whole frame (update, layout, draw list) while the All list scrolls by 37 units a frame.
static void BM_HomeScrollFrame(benchmark::State& state) {
    TheWorld(CatalogueOf(500));
    auto& ui = UIPanelManager::Instance();
    if (!ui.IsOpen(PanelType::SongPanel)) ui.OpenPanel(PanelType::SongPanel);
    auto* v = dynamic_cast<SongPanel*>(ui.GetLogic(PanelType::SongPanel)->uiPanel.get());
    SongListView* all = v->List(screens::SongTab::All);
    const float end = all->content()->sizeDelta().y - 1400;
    float y = 0;
    for (auto _ : state) {
        y += 37;
        if (y > end) y = 0;
        all->content()->SetAnchoredPosition({0, y});
        all->Layout();
        FrameLoop::Step();
    }
    state.counters["pool"] = all->PoolSize();
    state.counters["songs"] = static_cast<double>(all->Songs().size());
}

static void BM_VisualiserUpdate(benchmark::State& state) {
    MusicVisualiser v;
    MusicVisualiser::Spectrum s{};
    for (int i = 0; i < MusicVisualiser::kBins; ++i) s[static_cast<size_t>(i)] = 0.01f * static_cast<float>(i % 17);
    v.PushSpectrum(s);
    for (auto _ : state) {
        v.UpdateOnce();
        benchmark::DoNotOptimize(v.ReadBands());
    }
}

BENCHMARK(BM_HomeOpenShipped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HomeOpen500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HomeScrollFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualiserUpdate)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
