#pragma once
// Helpers for tests that run the real executable headless and read what it wrote.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
