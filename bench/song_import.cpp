// How long does a player wait for an imported MP3 to become playable? A 3-minute song
// composed by songgen (a synthetic drum track when the tool is missing) is analysed from
// the file to a checked beat map, with an empty cache each time, and then once more from
// the cache (the same file imported again). Run it on two cores to see a small device:
//
//   taskset -c 0,1 build/dev/bin/bench_song_import
//
// Counters: seconds of audio, tiles of the map, and the share of the song's length the
// import took (realtime).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "TestAudio.h"
#include "data/SongImport.h"

namespace fs = std::filesystem;

namespace {

// The 3-minute MP3, made once per process.
const fs::path& SongFile() {
    static testaudio::TempDir dir;
    static const fs::path file = [] {
        const fs::path out = dir.path() / "three_minutes.mp3";
        const std::string tool = ZIMVORA_TEST_BINARY_DIR "/bin/songgen";
        const std::string cmd = "'" + tool + "' --seed 3 --style pop --bpm 124 --length 180 --out '" + dir.str() +
                                "' --id three_minutes >/dev/null 2>&1";
        if (!fs::exists(tool) || std::system(cmd.c_str()) != 0 || !fs::exists(out))
            testaudio::WriteFile(out, testaudio::EncodeMp3(testaudio::BeatTrack(124, 180, 44100), 1, 44100, 128));
        return out;
    }();
    return file;
}

void BM_ImportToPlayableMap(benchmark::State& state) {
    const fs::path& file = SongFile();
    testaudio::TempDir cache;
    SongAnalysis a;
    for (auto _ : state) {
        fs::remove_all(cache.path() / "maps");
        a = SongImport::Analyse(file.string(), (cache.path() / "maps").string(), nullptr);
        if (!a.ok() || a.fromCache) {
            state.SkipWithError(("the import failed: " + a.detail).c_str());
            return;
        }
    }
    state.counters["audioSeconds"] = a.seconds;
    state.counters["tiles"] = static_cast<double>(a.entries.size());
}
BENCHMARK(BM_ImportToPlayableMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ImportAgainFromTheCache(benchmark::State& state) {
    const fs::path& file = SongFile();
    testaudio::TempDir cache;
    const std::string dir = (cache.path() / "maps").string();
    SongImport::Analyse(file.string(), dir, nullptr);
    for (auto _ : state) {
        const SongAnalysis a = SongImport::Analyse(file.string(), dir, nullptr);
        if (!a.fromCache) {
            state.SkipWithError("the second import did not come from the cache");
            return;
        }
    }
}
BENCHMARK(BM_ImportAgainFromTheCache)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
