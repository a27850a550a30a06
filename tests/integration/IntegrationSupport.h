#pragma once
// Helpers for tests that run the real executable headless and read what it wrote.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/zimvora-it-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

inline std::string GameBinary() {
    const char* bin = std::getenv("ZIMVORA_BIN");
    return std::string(bin ? bin : ZIMVORA_TEST_BINARY_DIR "/bin") + "/zimvora";
}

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Runs the game with these arguments; the environment selects the offscreen video driver.
inline RunResult RunGame(const std::vector<std::string>& args) {
    std::string cmd = "SDL_VIDEODRIVER=offscreen " + Quote(GameBinary());
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// Frame timings are measured, not simulated: drop them before comparing two reports.
inline void StripMeasuredTimes(nlohmann::json& j) {
    if (j.is_object()) {
        j.erase("frames");
        j.erase("updateMsMean");
        j.erase("updateMsMax");
        for (auto& [k, v] : j.items()) StripMeasuredTimes(v);
    } else if (j.is_array()) {
        for (auto& v : j) StripMeasuredTimes(v);
    }
}

// The game in a child process of its own. `childEnv` sets the child's environment before
// the game starts; its output goes to `log` (to the test's own when `log` is empty). A
// process still running when this ends is killed.
struct GameProcess {
    int pid = -1;
    GameProcess(const std::vector<std::string>& args, const std::string& log, const std::function<void()>& childEnv) {
        pid = fork();
        if (pid == 0) {
            childEnv();
            if (!log.empty()) {
                std::freopen(log.c_str(), "w", stdout);
                dup2(fileno(stdout), fileno(stderr));
            }
            std::vector<std::string> all = {GameBinary()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    // Exit code, or -1 when it did not end within `seconds` (it is killed at the end).
    int Wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    // Kills it at once, as a crash or a power cut would; whether the kill is what ended it.
    bool Kill() {
        if (pid <= 0) return false;
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFSIGNALED(status);
    }
    ~GameProcess() { Kill(); }
};

// Polls `done` until it holds or `seconds` of wall time pass; whether it held. Tests of the
// game in real time wait for what they need with generous deadlines: a sanitizer build on a
// loaded machine starts and draws many times slower, and a condition that holds ends the
// wait at once.
inline bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Whether the analytics log of data folder `data` holds `event` (the desktop service writes
// one JSON line per event and flushes it at once). A running game shows through it what it
// has reached: "start_enter" when a run is readied under the HUD.
inline bool AnalyticsLogged(const std::filesystem::path& data, const std::string& event) {
    std::ifstream in(data / "analytics" / "tracking.jsonl");
    const std::string needle = "\"event\":\"" + event + "\"";
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

// Waits until `file` exists, at most `seconds` of wall time; whether it does.
inline bool WaitForFile(const std::filesystem::path& file, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::filesystem::exists(file);
}

namespace walkthrough {

// Helpers of the scripted walk-throughs: a local time in Unix seconds, one script step,
// the save record a session left, and whether a session opened a screen.
inline std::int64_t LocalTime(int y, int mo, int d, int h) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

inline std::string At(double t, const std::string& step) { return "at " + std::to_string(t) + " " + step + "\n"; }

inline nlohmann::json SaveRecord(const std::filesystem::path& data) {
    std::ifstream in(data / "json" / "userData.json");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
    return nlohmann::json::parse(s);
}

inline bool Opened(const nlohmann::json& report, const std::string& panel) {
    for (const auto& s : report["screens"])
        if (s.value("open", "") == panel) return true;
    return false;
}

// One session of the game on the data folder `data` at local time `now`, with a script of
// timed steps (none when empty) and further options; fails the test on a non-zero exit.
// Its script and report are kept in `dir` under `name`; returns the report.
inline nlohmann::json Session(const std::filesystem::path& dir, const std::filesystem::path& data,
                              const std::string& name, std::int64_t now, const std::string& script,
                              std::vector<std::string> extra = {}) {
    const std::filesystem::path scriptFile = dir / (name + ".txt");
    std::ofstream(scriptFile) << script;
    const std::filesystem::path report = dir / (name + ".json");
    std::vector<std::string> args = {"--headless",    "--data-dir", data.string(),      "--report",
                                     report.string(), "--now",      std::to_string(now)};
    if (!script.empty()) {
        args.push_back("--script");
        args.push_back(scriptFile.string());
    }
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult r = RunGame(args);
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    return ReadJson(report);
}

}  // namespace walkthrough
