/*
 * Turns the command line into an Options record plus a ParseResult telling the caller whether to
 * run on or exit, with which code and text. Each option is bound to a field of the caller's
 * record, so a successful parse fills it directly and an absent option leaves the field's default.
 * The program's own flags join the same CLI11 parser before it runs, and the exceptions CLI11
 * throws for help, version and bad input become results here.
 */
#include "engine/platform/Options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/core/Number.h"
#include "engine/platform/AppIdentity.h"

namespace engine {

namespace {
// CLI11's number checks let "nan" and "inf" through; a time must be a finite number.
const CLI::Validator kFinite(
    [](const std::string& v) -> std::string {
        // CLI11 takes an empty string as a pass and any other text as the error to show.
        const auto d = Number::ParseDouble(v);
        return d && std::isfinite(*d) ? std::string() : "must be a finite number, not " + v;
    },
    "FINITE");
}  // namespace

// Options are checked and stored one after another, so after a failed parse the record may already
// hold some new values.
ParseResult ParseOptions(int argc, const char* const* argv, Options& o,
                         const std::function<void(CLI::App&)>& addProgramFlags) {
    CLI::App app{AppIdentity::Get().description};
    app.set_version_flag("--version", ZIMVORA_VERSION);
    app.add_flag("--headless", o.headless, "No window and no audio device; fixed-step frames as fast as possible");
    app.add_option("--fps", o.fps, "Headless frame rate")->check(CLI::Range(1, 1000));
    // The option handle is kept because the value alone can't tell an explicit "--seed 1" from the
    // default 1.
    auto* seed = app.add_option("--seed", o.seed, "Seeds every random choice");
    app.add_option("--data-dir", o.dataDir, "Writable data folder (save, key-value store, downloads, analytics)")
        ->check([](const std::string& v) -> std::string {
            if (v.empty()) return "must name a folder";
            std::error_code ec;
            // A path that doesn't exist yet passes; only an existing non-folder is refused. The
            // error_code overloads keep a filesystem error from throwing.
            if (std::filesystem::exists(v, ec) && !std::filesystem::is_directory(v, ec)) return v + " is not a folder";
            return {};
        });
    app.add_option("--script", o.script, "Timed input and capture steps")->check(CLI::ExistingFile);
    app.add_option("--screenshot", o.screenshot, "Write the frame at --at seconds as PNG");
    app.add_option("--at", o.screenshotAt, "Game time of --screenshot")->check(kFinite & CLI::NonNegativeNumber);
    app.add_option("--report", o.report, "Write a JSON report at exit (- for standard output)");
    app.add_option("--lang", o.lang, "Device language: 1 English ... 10 Indonesian")->check(CLI::Range(1, 10));
    app.add_option(
           "--screen",
           [&o](const CLI::results_t& r) {
               const std::string& v = r[0];
               const auto x = v.find('x');
               if (x == std::string::npos) return false;
               auto w = Number::ParseInt(v.substr(0, x)), h = Number::ParseInt(v.substr(x + 1));
               // "720x1560" passes, while "720x8" fails on its height. Both sides are checked
               // before either is stored, so a refused size never sets just one; returning false
               // makes CLI11 raise a ParseError.
               if (!w || !h || *w < 16 || *h < 16 || *w > 16384 || *h > 16384) return false;
               o.screenWidth = *w;
               o.screenHeight = *h;
               return true;
           },
           "Screen size WxH in pixels")
        ->type_name("WxH");
    app.add_option("--device-model", o.deviceModel, "Device model name");
    app.add_option("--memory-mb", o.memoryMB, "Device memory in megabytes")->check(CLI::Range(1, 1 << 20));
    app.add_option("--now", o.now, "Device clock at start (Unix seconds); advances with game time when headless")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{4102444800}));
    app.add_option("--max-download-mb", o.maxDownloadMB, "Largest download accepted, in megabytes (default 64)")
        ->check(CLI::Range(1, 4096));
    app.add_option("--until", o.until, "Stop after this much game time")->check(kFinite & CLI::NonNegativeNumber);
    app.add_option("--assets", o.assetsDir, "Built-in resources folder (default: beside the executable)");
    app.add_option("--streaming", o.streamingDir, "Packaged-data folder (default: beside the executable)");
    // Must come before parse, or the program's flags would be rejected as unknown. A name already
    // used above makes CLI11 throw here, outside the try.
    if (addProgramFlags) addProgramFlags(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return {true, true, 0, app.help()};
    } catch (const CLI::CallForVersion& e) {
        return {true, true, 0, ZIMVORA_VERSION};
    } catch (const CLI::ParseError& e) {
        std::ostringstream ss;
        ss << AppIdentity::Get().folder << ": " << e.what() << "\nRun with --help for the list of options.";
        return {false, true, 2, ss.str()};
    }
    o.seedGiven = seed->count() > 0;
    if (!o.screenshot.empty() && o.screenshotAt <= 0 && !o.until) o.screenshotAt = 0;
    return {};
}

}  // namespace engine
