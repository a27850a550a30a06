#pragma once
// What one run did, as the session report shows it: one row per landing (tile, lap, beat
// time, music clock at the landing, error in milliseconds, perfect or not), the outcome and
// the counters at the end, and how long the run's frames took to update.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct RunRecord {
    struct Landing {
        int tile = 0;
        int lap = 1;
        double beat = 0;
        double clock = 0;
        double errorMs = 0;
        bool perfect = false;
    };
    int song = 0;
    std::string outcome;  // "finished", "died", "quit"
    int score = 0, diamonds = 0, stars = 0, tiles = 0, tilesLanded = 0, deaths = 0, laps = 1, fragments = 0;
    std::vector<Landing> landings;
    long frameCount = 0;
    double updateMsSum = 0, updateMsMax = 0;
    bool active = false;

    void AddFrame(double ms) {
        ++frameCount;
        updateMsSum += ms;
        if (ms > updateMsMax) updateMsMax = ms;
    }
    nlohmann::ordered_json ToJson() const;
};
