// Cost of one save write: the whole record serialised, written atomically to its file
// (temporary file, fsync, rename, folder fsync) and committed to the key-value store.
// Each benchmark reports the median of its single operations as "median_ms", with the
// 90th and 99th percentiles and the slowest (disk syncs have a long tail).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "data/JsonDataTool.h"
#include "data/UserDataCtrl.h"
#include "data/UserDataTables.h"
#include "engine/platform/Device.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {
fs::path BenchDir() {
    const fs::path d = fs::path(ZIMVORA_TEST_BINARY_DIR) / ("bench_save_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A well-played record: 120 songs with results, 20 pass levels, a few skins and favourites.
void Fill(UserDataCtrl& ctrl) {
    for (int i = 0; i < 120; ++i) ctrl.UpdateSongData(1000 + i, i % 4, 1000 + 37 * i, 100 + i);
    for (int i = 2; i < 12; ++i) ctrl.UpdatePlayerID(i);
    for (int i = 0; i < 15; ++i) ctrl.AddCollection(1000 + 3 * i);
}

template <class F>
void Measure(benchmark::State& state, F&& op) {
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        op();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

struct Setup {
    fs::path dir = BenchDir();
    Setup() {
        engine::Device::SetPersistentDataPath(dir.string());
        UserDataTables::Install(UserDataTables{[](int) { return std::optional<int>(0); },
                                               [](int) { return std::optional<int>(0); },
                                               [](int) { return std::optional<int>(1); },
                                               [] {
                                                   std::vector<int> v;
                                                   for (int i = 1; i <= 20; ++i) v.push_back(i);
                                                   return v;
                                               },
                                               10});
        UserDataCtrl::ResetForTests();
        Fill(UserDataCtrl::Instance());
    }
    ~Setup() {
        UserDataCtrl::ResetForTests();
        engine::KeyValueStore::Shared().Close();
        fs::remove_all(dir);
    }
};
}  // namespace

// One change through the save controller, as the game makes it.
static void BM_SaveWrite(benchmark::State& state) {
    Setup s;
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    state.counters["record_bytes"] = static_cast<double>(JsonDataTool::Serialize(ctrl.Data()).size());
    Measure(state, [&] { ctrl.UpdateGold(1); });
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond)->Iterations(2000);

// Its parts: serialising, the atomic file write, the key-value commit.
static void BM_SaveSerialize(benchmark::State& state) {
    Setup s;
    const UserData& d = UserDataCtrl::Instance().Data();
    Measure(state, [&] { benchmark::DoNotOptimize(JsonDataTool::Serialize(d)); });
}
BENCHMARK(BM_SaveSerialize)->Unit(benchmark::kMillisecond)->Iterations(2000);

static void BM_SaveFileOnly(benchmark::State& state) {
    Setup s;
    const std::string text = JsonDataTool::Serialize(UserDataCtrl::Instance().Data());
    const std::string path = (s.dir / "json" / "userData.json").string();
    Measure(state, [&] { engine::AtomicFile::Write(path, text); });
}
BENCHMARK(BM_SaveFileOnly)->Unit(benchmark::kMillisecond)->Iterations(2000);

static void BM_SaveBackupOnly(benchmark::State& state) {
    Setup s;
    const std::string text = JsonDataTool::Serialize(UserDataCtrl::Instance().Data());
    auto& kv = engine::KeyValueStore::Shared();
    Measure(state, [&] { kv.SetString("userData", text); });
}
BENCHMARK(BM_SaveBackupOnly)->Unit(benchmark::kMillisecond)->Iterations(2000);

BENCHMARK_MAIN();
