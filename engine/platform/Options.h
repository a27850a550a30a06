#pragma once
// The command line of the executable. Every screen and every run is reachable headless
// through these flags; tests and benchmarks drive the game with them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Options {
    bool headless = false;
    int fps = 60;
    std::uint64_t seed = 1;
    bool seedGiven = false;
    std::string dataDir;          // empty: $XDG_DATA_HOME/zimvora
    std::string contentUrl;       // empty: from the config file, else the built-in default
    std::optional<int> song;      // ready this song after start-up
    std::string autoplay;         // "", "perfect", "sloppy", "miss-at:N"
    std::string script;           // timed input and capture steps
    std::string screenshot;       // PNG written at `screenshotAt`
    double screenshotAt = 0;
    std::string report;           // JSON report at exit ("-" = standard output)
    std::optional<int> lang;      // device language as the game's index 1..10
    int screenWidth = 0, screenHeight = 0;  // 0: the window's (or 720 x 1560 headless)
    std::string deviceModel;
    std::optional<int> memoryMB;        // device memory in megabytes (default: the machine's)
    std::optional<std::int64_t> now;    // device clock at start, Unix seconds
    std::string ads = "ready";          // fill of the simulated ad service: ready, none, off
    int maxDownloadMB = 64;             // a download larger than this fails
    std::optional<double> until;  // stop after this much game time
    std::string openPanel;        // open this screen kind after start-up
    bool gallery = false;
    std::string assetsDir;        // override of the built-in resources folder
    std::string streamingDir;     // override of the packaged-data folder
};

struct ParseResult {
    bool ok = true;
    bool exit = false;   // --help / --version printed; exit with `exitCode`
    int exitCode = 0;
    std::string message; // the error or the help text
};

ParseResult ParseOptions(int argc, const char* const* argv, Options& out);

}  // namespace engine
