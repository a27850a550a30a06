// Peak memory of the real game playing the longest song (1066) with the bot, as a separate
// process so that nothing of the benchmark itself counts: its resident peak comes from the
// kernel (wait4's ru_maxrss). Cases: a whole headless run, a headless run that captures one
// frame (the renderer, atlases and fonts in use) and, when xvfb-run is present, 40 s in a
// real window (there the kernel reports the largest process of xvfb-run's tree, which is
// the game). The goal for a three-minute song in a window is 150 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBuild = ZIMVORA_TEST_BINARY_DIR;

// A fresh data folder holding the song's music, as a player who downloaded it has.
fs::path FreshData() {
    char tmpl[] = "/tmp/zimvora-bench-mem-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    fs::create_directories(dir / "mp3");
    std::error_code ec;
    fs::copy_file(kBuild + "/content/zimvora/1066.mp3", dir / "mp3" / "1066.mp3", ec);
    return dir;
}

// Runs the command and returns its peak resident set in KiB, or -1 when it failed.
long PeakKiB(const std::vector<std::string>& argv, bool offscreen) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

void Run(benchmark::State& state, std::vector<std::string> extra, bool window) {
    long peak = -1;
    for (auto _ : state) {
        const fs::path data = FreshData();
        std::vector<std::string> argv;
        if (window) argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
        for (const std::string& a : {kBuild + "/bin/zimvora", std::string("--data-dir"), data.string(),
                                     std::string("--song"), std::string("1066"), std::string("--autoplay"),
                                     std::string("perfect"), std::string("--seed"), std::string("1")})
            argv.push_back(a);
        argv.insert(argv.end(), extra.begin(), extra.end());
        peak = PeakKiB(argv, !window);
        fs::remove_all(data);
        if (peak < 0) {
            state.SkipWithError("the game did not finish cleanly");
            return;
        }
    }
    state.counters["peakMiB"] = static_cast<double>(peak) / 1024.0;
}

void BM_PeakHeadlessWholeRun(benchmark::State& state) { Run(state, {"--headless"}, false); }
void BM_PeakHeadlessWithCapture(benchmark::State& state) {
    const std::string shot = "/tmp/zimvora-bench-mem-" + std::to_string(::getpid()) + ".png";
    Run(state, {"--headless", "--screenshot", shot, "--at", "30"}, false);
    std::remove(shot.c_str());
}
void BM_PeakWindowed40s(benchmark::State& state) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        state.SkipWithError("xvfb-run is not installed");
        return;
    }
    Run(state, {"--until", "40"}, true);
}

}  // namespace

BENCHMARK(BM_PeakHeadlessWholeRun)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakHeadlessWithCapture)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakWindowed40s)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
