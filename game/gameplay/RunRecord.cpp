#include "gameplay/RunRecord.h"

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
    j["frames"] = {{"count", frameCount},
                   {"updateMsMean", frameCount ? updateMsSum / static_cast<double>(frameCount) : 0.0},
                   {"updateMsMax", updateMsMax}};
    return j;
}
