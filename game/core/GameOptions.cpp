/*
 * Holds the one set of game options, binds each command-line flag to its field, and registers a
 * reset that puts the defaults back. Parsing writes straight into the object given to AddFlags, so
 * it must outlive the parse.
 */
#include "core/GameOptions.h"

#include <CLI/CLI.hpp>

#include "core/ResettableGlobals.h"
#include "engine/core/Number.h"

GameOptions& GameOptions::Current() {
    static GameOptions options;
    return options;
}

void GameOptions::AddFlags(CLI::App& app, GameOptions& o) {
    app.add_option("--content-url", o.contentUrl, "Base URL of the content server");
    app.add_option("--song", o.song, "Ready this song after start-up instead of the home screen")
        ->check(CLI::Range(1, 999999));  // the catalogue's ids and the imported songs'
    // A validator accepts by returning an empty string; other text is the error shown.
    app.add_option("--autoplay", o.autoplay, "A bot plays: perfect, sloppy or miss-at:N")
        ->check([](const std::string& v) -> std::string {
            if (v == "perfect" || v == "sloppy") return {};
            // Eight is the length of "miss-at:". A missing or unreadable number becomes -1 and is
            // refused, while "miss-at:0" passes.
            if (v.rfind("miss-at:", 0) == 0 && engine::Number::ParseInt(v.substr(8)).value_or(-1) >= 0) return {};
            return "must be perfect, sloppy or miss-at:N";
        });
    app.add_option("--ads", o.ads,
                   "Simulated ad service: ready (videos and banner fill), none (no fill), off (no service)")
        ->check(CLI::IsMember({"ready", "none", "off"}));
    app.add_option("--open-panel", o.openPanel, "Open a screen by its kind's name after start-up");
    app.add_flag("--gallery", o.gallery, "Open the widget gallery");
    // Each flag takes exactly one value, and TakeAll keeps the values of repeated flags.
    app.add_option("--import", o.imports, "Import an MP3 file as one of your songs (repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

namespace {
// Assigns over the existing object, so references from Current() stay valid.
const bool registered = ResettableGlobals::Add("GameOptions", ResettableGlobals::Phase::Last,
                                               [] { GameOptions::Current() = GameOptions{}; });
}  // namespace
