#pragma once
// The command line the engine owns: frame stepping, seed, data folders, capture and report,
// device facts. The program adds its own flags to the same command line when it parses
// (ParseOptions' `addProgramFlags`), so there is one --help and one error format; what
// those flags mean is the program's business.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace engine {

struct Options {
    bool headless = false;
    int fps = 60;
    std::uint64_t seed = 1;
    bool seedGiven = false;
    std::string dataDir;     // empty: $XDG_DATA_HOME/<the program's folder>
    std::string script;      // timed input and capture steps
    std::string screenshot;  // PNG written at `screenshotAt`
    double screenshotAt = 0;
    std::string report;                     // JSON report at exit ("-" = standard output)
    std::optional<int> lang;                // device language as the game's index 1..10
    int screenWidth = 0, screenHeight = 0;  // 0: the window's (or 720 x 1560 headless)
    std::string deviceModel;
    std::optional<int> memoryMB;      // device memory in megabytes (default: the machine's)
    std::optional<std::int64_t> now;  // device clock at start, Unix seconds
    int maxDownloadMB = 64;           // a download larger than this fails
    std::optional<double> until;      // stop after this much game time
    std::string assetsDir;            // override of the built-in resources folder
    std::string streamingDir;         // override of the packaged-data folder
};

struct ParseResult {
    bool ok = true;
    bool exit = false;  // --help / --version printed; exit with `exitCode`
    int exitCode = 0;
    std::string message;  // the error or the help text
};

ParseResult ParseOptions(int argc, const char* const* argv, Options& out,
                         const std::function<void(CLI::App&)>& addProgramFlags = {});

}  // namespace engine
