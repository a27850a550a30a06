#pragma once
// Where the tiles of one beat map go, computed from the map alone: the z of every tile
// (speed x beat gap, 10 units per second until the fast marker, 15 after), the jump
// durations, the step-down of close tiles, the tiles that carry the stars and the
// progress numbers, the diamonds hung between tiles and the bonus field after the end.
// BlockManager builds the scene objects from it; tests check the rules on it directly.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "gameplay/JumpPlan.h"

struct TrackLayout {
    static constexpr float OriginSpeed = 10;
    static constexpr float PowerSpeed = 15;
    static constexpr float CloseGap = 0.3f;  // tiles this close in time step down
    static constexpr float StepDown = 0.02f;
    static constexpr float LongTileRaise = 0.37f;
    static constexpr int BonusDiamondCount = 30;
    // Tiles are in place this many jumps ahead of the ball (the first TilesAhead + 1 from
    // the start, the others moved in as the ball comes within reach).
    static constexpr int TilesAhead = 8;
    // Beat times are authored in milliseconds; comparisons allow for float rounding so that
    // a gap written as 0.3 s or a tile at exactly 25 % of the song counts as such.
    static constexpr float Eps = 1e-4f;

    struct Tile {
        float z = 0;
        float y = 0;  // world y after the long-tile raise and the close-tile step-down
        bool speedPower = false;
        bool longTile = false;
        float speed = OriginSpeed;  // build speed at this tile (the diamond arc uses it)
    };

    std::vector<Tile> tiles;
    std::vector<float> disList;  // [time0, time1 - time0, ...]
    float totalLength = 0;       // time of the last entry
    int starTiles[3] = {-1, -1, -1};
    int progressTiles[4] = {-1, -1, -1, -1};                // numbers 20, 40, 60, 80
    std::vector<std::pair<int, engine::Vector3>> diamonds;  // (tile, world position at rest)

    int BlockLength() const { return static_cast<int>(tiles.size()); }
    float LastZ() const { return tiles.empty() ? 0 : tiles.back().z; }
    // The z the ball starts from so that its first jump (10 x the first entry's time)
    // comes down on tile 0 at z = 0.
    float StartZ() const { return disList.empty() ? 0 : -OriginSpeed * disList[0]; }
    // One endless lap: from tile 0 of a lap to tile 0 of the next, which the ball reaches
    // from the last tile with the first jump again (10 x the first entry's time).
    float LapLength() const { return LastZ() - StartZ(); }

    static bool IsLongType(const std::string& type) { return type == "c3" || type == "c8"; }

    // Diamond k of n on the arc from s to e (k from -n/2 to n/2, 0 skipped for even n).
    static std::vector<engine::Vector3> DiamondArc(engine::Vector3 s, engine::Vector3 e, int n, float h) {
        std::vector<engine::Vector3> out;
        const int half = n / 2;
        for (int k = -half; k <= half; ++k) {
            if (k == 0 && n % 2 == 0) continue;
            const float f = 0.5f * (1 + 0.5f * static_cast<float>(k));
            out.push_back(s + (e - s) * f +
                          engine::Vector3{0, h * (1.5f - 0.2f * std::fabs(static_cast<float>(k))), 0});
        }
        return out;
    }

    // Bonus diamond k (0..29): ten rows of three, 3 units apart, from 40 units past the last tile.
    static engine::Vector3 BonusDiamondPos(int k, float lastZ) {
        return {static_cast<float>((k % 3) - 1) * 2.0f, 2.0f, lastZ + static_cast<float>(k / 3) * 3.0f + 40.0f};
    }

    static constexpr int kMaxDiamondsPerGap = 16;

    // Entry needs: time, type, pos_x, other (the beat-map entry's fields).
    template <class Entry>
    static TrackLayout Build(const std::vector<Entry>& entries) {
        TrackLayout L;
        if (entries.empty()) return L;
        const float T = entries.back().time;
        L.totalLength = T;
        L.disList.push_back(entries[0].time);
        float speed = OriginSpeed;
        bool power = false;
        int starIndex = 0, progressIndex = 0;
        static constexpr float starLo[3] = {0.25f, 0.55f, 1.0f};
        static constexpr float starHi[3] = {0.55f, 0.95f, 1e30f};
        static constexpr float progLo[4] = {0.2f, 0.4f, 0.6f, 0.8f};
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (i >= 1 && !power && entries[i - 1].other == 1) {
                power = true;
                speed = PowerSpeed;
            }
            Tile tile;
            tile.speedPower = power;
            tile.speed = speed;
            tile.longTile = IsLongType(e.type);
            float g = 0;
            if (i >= 1) {
                g = e.time - entries[i - 1].time;
                tile.z = L.tiles[i - 1].z + g * speed;
            }
            tile.y = tile.longTile ? LongTileRaise : 0;
            if (i >= 2 && g <= CloseGap + Eps) tile.y += L.tiles[i - 1].y - StepDown;
            if (e.other >= 2 && i + 1 < entries.size()) {
                const float g2 = entries[i + 1].time - e.time;
                const engine::Vector3 s{e.pos_x, 0, tile.z};
                const engine::Vector3 end{entries[i + 1].pos_x, 0, tile.z + g2 * speed};
                // However a map came to be, one gap holds a bounded number of diamonds.
                const int count = std::min(e.other, kMaxDiamondsPerGap);
                for (const auto& p : DiamondArc(s, end, count, JumpPlan::ArcHeight(g2)))
                    L.diamonds.emplace_back(static_cast<int>(i), p);
            }
            if (i + 1 < entries.size()) L.disList.push_back(entries[i + 1].time - e.time);
            const float t = e.time;
            if (starIndex < 3 && t >= starLo[starIndex] * T - Eps && t < starHi[starIndex] * T - Eps) {
                L.starTiles[starIndex++] = static_cast<int>(i);
            }
            if (progressIndex < 4 && t >= progLo[progressIndex] * T - Eps &&
                t < (progLo[progressIndex] + 0.05f) * T - Eps) {
                L.progressTiles[progressIndex++] = static_cast<int>(i);
            }
            L.tiles.push_back(tile);
        }
        return L;
    }
};
