#pragma once
// What one run did, as the session report shows it: one row per landing (tile, lap, beat
// time, music clock at the landing, error in milliseconds, perfect or not), the outcome and
// the counters at the end, how long the run's frames took to update, and how the camera
// framed the ball: where the ball's projection fell on the screen in each lap (and while
// it fell after a miss), and how many of the eight tiles ahead were readable at each landing.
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
    // The ball's projected position (0..1 of the screen's width and height, from the
    // bottom-left) over the frames of one lap.
    struct Framing {
        int lap = 1;
        long frames = 0;
        double minX = 1, maxX = 0, minY = 1, maxY = 0;
        void Add(double x, double y) {
            ++frames;
            minX = x < minX ? x : minX;
            maxX = x > maxX ? x : maxX;
            minY = y < minY ? y : minY;
            maxY = y > maxY ? y : maxY;
        }
    };
    int song = 0;
    std::string outcome;  // "finished", "died", "quit"
    // The skin and theme of the run, its fragment multiplier, and how and from where it
    // was entered (the screens set the last two as they start a song).
    int ball = 1, scene = 1, fragmentScale = 1;
    std::string enterType, placement;
    static inline std::string nextEnterType = "normal", nextPlacement = "newplayer";
    int score = 0, diamonds = 0, stars = 0, tiles = 0, tilesLanded = 0, deaths = 0, laps = 1, fragments = 0;
    std::vector<Landing> landings;
    long frameCount = 0;
    double updateMsSum = 0, updateMsMax = 0;
    bool active = false;
    std::vector<Framing> framing;  // one per lap played
    Framing dying;                 // the fall after a miss, until the ball is hidden
    int tilesAheadMin = -1, tilesAheadMax = -1;

    void AddFraming(int lap, double x, double y) {
        if (framing.empty() || framing.back().lap != lap) framing.push_back(Framing{lap});
        framing.back().Add(x, y);
    }
    void AddTilesAhead(int n) {
        if (tilesAheadMin < 0 || n < tilesAheadMin) tilesAheadMin = n;
        if (n > tilesAheadMax) tilesAheadMax = n;
    }

    void AddFrame(double ms) {
        ++frameCount;
        updateMsSum += ms;
        if (ms > updateMsMax) updateMsMax = ms;
    }
    nlohmann::ordered_json ToJson() const;
};
