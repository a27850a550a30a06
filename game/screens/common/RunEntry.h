#pragma once
// The run-entry context that the run's start analytics report: how the next run was
// entered ("normal", "money", "ad", "next", "replay", "reward") and from where
// ("settlement", "lackpanel", ...). Screens that start a song set it just before.
#include <functional>
#include <string>

// The HUD reports it when the run starts.
struct RunEntry {
    static inline std::string enterType = "normal";
    static inline std::string placement = "newplayer";

    static void Set(const std::string& type, const std::string& where);
    static const std::string& EnterType();
    static const std::string& Placement();
    // Starting a song and replaying the last one go through these; tests put recorders in
    // their place (the defaults drive GameCtrl).
    static inline std::function<void(int songId, int scale)> starter;
    static inline std::function<void()> restarter;
    static void StartSong(int songId, int scale);
    static void Restart();
};
