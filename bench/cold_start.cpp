// Cold start of the real game: from exec of the executable to its first drawn frame (the
// loading screen), with a cold shader cache (MESA_SHADER_CACHE_DISABLE) and a fresh data
// folder each run, as on a first start after installing. The game logs "first frame drawn"
// once the first picture is complete; the time that line reaches this process, counted from
// just before the fork, is the run's figure. The game's own count of the same moment (from
// its static start-up, after the dynamic linking) is reported beside it as inGameMs.
//
// Cases: headless with a capture at 0 s (the offscreen picture), and, when Xvfb is present,
// a real window on a private X server with the dummy sound driver and, when pulseaudio is
// present too, with a sound server to open. Each case runs the game kRuns times and reports
// the median, min and max in milliseconds. Software GL gets two threads (LP_NUM_THREADS=2)
// unless the caller set it; pin the benchmark with taskset to the cores to measure on.
// The goal is 300 ms.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PulseServer.h"
#include "TestAudio.h"
#include "XDisplay.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuild = ZIMVORA_TEST_BINARY_DIR;
constexpr int kRuns = 11;
constexpr const char* kMarker = "first frame drawn ";

struct Start {
    double wallMs = -1;    // exec to the marker, seen from outside
    double inGameMs = -1;  // the game's own figure from the marker line
};

// Runs the game once with a fresh data folder; the marker's arrival time, or -1 when the
// game ended without drawing.
Start RunOnce(const std::vector<std::string>& extra, const std::function<void()>& childEnv) {
    testaudio::TempDir data;
    std::vector<std::string> argv = {kBuild + "/bin/zimvora", "--data-dir", data.str(), "--until", "0"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    int fds[2];
    if (pipe(fds) != 0) return {};
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[1]);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        childEnv();
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return {};
    }
    Start s;
    std::string out;
    char buf[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) {  // a hung start: stop it
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (s.wallMs < 0) {
            const size_t at = out.find(kMarker);
            if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
                s.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                s.inGameMs = std::strtod(out.c_str() + at + std::strlen(kMarker), nullptr);
            }
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void Measure(benchmark::State& state, const std::vector<std::string>& extra, const std::function<void()>& childEnv) {
    std::vector<double> wall, inGame;
    for (auto _ : state) {
        RunOnce(extra, childEnv);  // warms the page cache; not counted
        for (int i = 0; i < kRuns; ++i) {
            const Start s = RunOnce(extra, childEnv);
            if (s.wallMs < 0) {
                state.SkipWithError("the game did not draw a frame or did not exit cleanly");
                return;
            }
            wall.push_back(s.wallMs);
            inGame.push_back(s.inGameMs);
        }
    }
    state.counters["medianMs"] = Median(wall);
    state.counters["minMs"] = *std::min_element(wall.begin(), wall.end());
    state.counters["maxMs"] = *std::max_element(wall.begin(), wall.end());
    state.counters["inGameMs"] = Median(inGame);
}

void BM_ColdStartHeadlessCapture(benchmark::State& state) {
    const std::string shot = "/tmp/zimvora-bench-cold-" + std::to_string(::getpid()) + ".png";
    Measure(state, {"--headless", "--screenshot", shot, "--at", "0"},
            [] { setenv("SDL_VIDEODRIVER", "offscreen", 1); });
    std::remove(shot.c_str());
}

std::function<void()> OnDisplay(const std::string& display, const std::string& pulse) {
    return [display, pulse] {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        if (pulse.empty()) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        } else {
            setenv("PULSE_SERVER", pulse.c_str(), 1);
            unsetenv("SDL_AUDIODRIVER");
        }
    };
}

void BM_ColdStartWindow(benchmark::State& state) {
    testaudio::XDisplay x(1280, 1024);
    if (!x.running()) {
        state.SkipWithError(x.error().c_str());
        return;
    }
    Measure(state, {}, OnDisplay(x.name(), ""));
}

void BM_ColdStartWindowWithSoundServer(benchmark::State& state) {
    testaudio::XDisplay x(1280, 1024);
    if (!x.running()) {
        state.SkipWithError(x.error().c_str());
        return;
    }
    testaudio::PulseServer pulse;
    if (!pulse.running()) {
        state.SkipWithError(pulse.error().c_str());
        return;
    }
    Measure(state, {}, OnDisplay(x.name(), pulse.address()));
}

}  // namespace

BENCHMARK(BM_ColdStartHeadlessCapture)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartWindowWithSoundServer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
