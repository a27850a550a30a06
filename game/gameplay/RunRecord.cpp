/*
 * Turns the figures gathered during a run into one ordered JSON object for the session report.
 * Counters are copied as they are, landings become rows with rounded times, and the ball's framing
 * is written lap by lap and also merged into one range for the whole run. The record itself is
 * left unchanged, so converting it does not disturb a run in progress.
 */
#include "gameplay/RunRecord.h"

#include <algorithm>
#include <cmath>

namespace {
// Report figures rounded to a tenth of a microsecond so that two identical runs print
// identical text.
double Round(double v, double unit) { return std::round(v / unit) * unit; }
}  // namespace

nlohmann::ordered_json RunRecord::ToJson() const {
    nlohmann::ordered_json j;
    j["song"] = song;
    j["outcome"] = outcome;
    j["ball"] = ball;
    j["scene"] = scene;
    j["fragmentScale"] = fragmentScale;
    j["enterType"] = enterType;
    j["placement"] = placement;
    j["score"] = score;
    j["diamonds"] = diamonds;
    j["stars"] = stars;
    j["tiles"] = tiles;
    j["tilesLanded"] = tilesLanded;
    j["deaths"] = deaths;
    j["laps"] = laps;
    j["fragments"] = fragments;
    auto arr = nlohmann::ordered_json::array();
    for (const auto& l : landings) {
        arr.push_back({{"tile", l.tile},
                       {"lap", l.lap},
                       {"beat", Round(l.beat, 1e-7)},
                       {"clock", Round(l.clock, 1e-7)},
                       {"errorMs", Round(l.errorMs, 1e-4)},
                       {"perfect", l.perfect}});
    }
    j["landings"] = std::move(arr);
    const auto framingJson = [](const Framing& f) {
        nlohmann::ordered_json o;
        o["lap"] = f.lap;
        o["frames"] = f.frames;
        // Divided last, so the figure is the double nearest to four decimals and prints so.
        const auto r4 = [](double v) { return std::round(v * 1e4) / 1e4; };
        // Two numbers in braces become a JSON array, minimum first; 0.123456 is written as 0.1235.
        o["ballX"] = {r4(f.minX), r4(f.maxX)};
        o["ballY"] = {r4(f.minY), r4(f.maxY)};
        return o;
    };
    auto laps = nlohmann::ordered_json::array();
    Framing all{0};
    for (const auto& f : framing) {
        laps.push_back(framingJson(f));
        if (f.frames == 0) continue;
        all.frames += f.frames;
        all.minX = std::min(all.minX, f.minX);
        all.maxX = std::max(all.maxX, f.maxX);
        all.minY = std::min(all.minY, f.minY);
        all.maxY = std::max(all.maxY, f.maxY);
    }
    nlohmann::ordered_json fr = framingJson(all);
    // The merged range belongs to no single lap, so its lap number 0 is dropped.
    fr.erase("lap");
    fr["laps"] = std::move(laps);
    if (dying.frames > 0) {
        auto d = framingJson(dying);
        d.erase("lap");
        fr["dying"] = std::move(d);
    }
    // Both stay -1 when no landing was counted, which sets that apart from a real count of 0.
    fr["tilesAhead"] = {tilesAheadMin, tilesAheadMax};
    j["framing"] = std::move(fr);
    // A run without frames reports a mean of 0 instead of dividing by zero.
    j["frames"] = {{"count", frameCount},
                   {"updateMsMean", frameCount ? updateMsSum / static_cast<double>(frameCount) : 0.0},
                   {"updateMsMax", updateMsMax}};
    return j;
}
