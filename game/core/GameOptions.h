#pragma once
// The game's own command-line flags; the engine parses the ones it owns
// (engine/platform/Options.h) and the game declares these on the same command line, so
// `--help` lists both. Adding a flag is one change here: its field below and its option in
// GameOptions::AddFlags (GameOptions.cpp). Any layer reads GameOptions::Current(); tests
// set fields there before they build their world (reset with the other globals).
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct GameOptions {
    std::string contentUrl;            // empty: from the config file, else the built-in default
    std::optional<int> song;           // ready this song after start-up
    std::string autoplay;              // "", "perfect", "sloppy", "miss-at:N"
    std::string ads = "ready";         // fill of the simulated ad service: ready, none, off
    std::string openPanel;             // open this screen kind after start-up
    bool gallery = false;              // open the widget gallery
    std::vector<std::string> imports;  // MP3 files to import as the player's own songs

    static GameOptions& Current();
    // Declares the flags above on `app`, writing into `into`.
    static void AddFlags(CLI::App& app, GameOptions& into);
};
