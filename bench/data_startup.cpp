// Start-up cost of the data layer: reading every table through its manager, loading the
// beat-map asset, and a text lookup, against the built assets. Also the build step's
// compile of all beat maps from their tables.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "data/BeatMapCompiler.h"
#include "data/ChestListManager.h"
#include "data/ColorListManager.h"
#include "data/LanguageConfigManager.h"
#include "data/LanguageListManager.h"
#include "data/PassListManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/SongConfigScriptableObject.h"
#include "data/SongListManager.h"
#include "engine/resources/Resources.h"

namespace {

// Has to run before a manager reads its table, because the tables are found under the resources
// root; each benchmark that goes through the managers calls it first, outside its timed loop.
void UseBuiltAssets() { engine::Resources::SetRoot(std::filesystem::path(ZIMVORA_TEST_BINARY_DIR) / "assets"); }

// Drops what the manager holds before asking for its data, so a repeated call measures a new read
// instead of a table kept from the previous iteration. The row count it returns gives the caller a
// result that depends on the data.
template <class M>
std::size_t Fresh() {
    M::ResetForTests();
    return M::Instance().ReadData().size();
}

std::size_t ReadAllTables() {
    std::size_t rows = 0;
    rows += Fresh<PlayerInfoManager>();
    rows += Fresh<SceneListManager>();
    rows += Fresh<ColorListManager>();
    rows += Fresh<ChestListManager>();
    rows += Fresh<PassListManager>();
    rows += Fresh<SongListManager>();
    rows += Fresh<LanguageConfigManager>();
    // This manager is counted through LanguageDic() rather than ReadData(), so it can't go through
    // Fresh and the reset is written out here.
    LanguageListManager::ResetForTests();
    rows += LanguageListManager::Instance().LanguageDic().size();
    return rows;
}

std::size_t LoadBeatMaps() {
    SongConfigScriptableObject::ResetForTests();
    std::size_t tiles = 0;
    // Sums the tiles over the songs, so the total depends on every map in the asset.
    for (const auto& song : SongConfigScriptableObject::Instance().SongConfigArr()) tiles += song.songConfigArr.size();
    return tiles;
}

void BM_ReadAllTables(benchmark::State& state) {
    UseBuiltAssets();
    std::size_t rows = 0;
    // The assignment keeps the count of the latest pass, so the counter shows the rows of one full
    // read, not a sum over iterations.
    for (auto _ : state) benchmark::DoNotOptimize(rows = ReadAllTables());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReadAllTables)->Unit(benchmark::kMicrosecond);

void BM_LoadBeatMaps(benchmark::State& state) {
    UseBuiltAssets();
    std::size_t tiles = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tiles = LoadBeatMaps());
    state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BM_LoadBeatMaps)->Unit(benchmark::kMillisecond);

// Everything the data layer reads at start, as the first run and the home screen need it.
void BM_DataStartup(benchmark::State& state) {
    UseBuiltAssets();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAllTables());
        benchmark::DoNotOptimize(LoadBeatMaps());
    }
}
BENCHMARK(BM_DataStartup)->Unit(benchmark::kMillisecond);

void BM_TextLookup(benchmark::State& state) {
    UseBuiltAssets();
    // Reset once, ahead of the loop: the iterations share one instance and don't pay for a reset
    // each.
    LanguageListManager::ResetForTests();
    auto& texts = LanguageListManager::Instance();
    int id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(texts.GetLanguageById(id, 2));
        // Cycles the ids 1 to 20: 19 gives 20, and 20 % 20 + 1 goes back to 1.
        id = id % 20 + 1;
    }
}
BENCHMARK(BM_TextLookup);

void BM_CompileBeatMaps(benchmark::State& state) {
    // The source tree: ZIMVORA_SOURCE, else two levels above the preset's build folder.
    const char* env = std::getenv("ZIMVORA_SOURCE");
    // From /src/build/preset the two parent_path calls give /src. A trailing slash would use up
    // one of them and stop at /src/build.
    const std::filesystem::path source =
        env ? std::filesystem::path(env) : std::filesystem::path(ZIMVORA_TEST_BINARY_DIR).parent_path().parent_path();
    const auto maps = source / "content" / "beatmaps";
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Declared inside the loop so that each iteration collects into empty containers.
        std::map<int, BeatMapFile> all;
        std::vector<int> replaced;
        std::vector<std::string> errors;
        BeatMapCompiler::Collect(maps, {}, all, replaced, errors);
        // A local asset, so the shared Instance() is left alone.
        SongConfigScriptableObject asset;
        BeatMapCompiler::Fill(all, asset);
        // Writing the JSON text is part of the timed work, along with collecting and filling.
        bytes = asset.ToJsonText().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CompileBeatMaps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
