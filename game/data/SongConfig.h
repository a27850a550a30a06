#pragma once
// Beat-map records: one entry per tile, and one song's map.
#include <string>
#include <utility>
#include <vector>

// One tile of a beat map.
struct SongConfig {
    int id = 0;        // the entry's number within its map
    float time = 0;    // beat time in seconds from the start of the song
    std::string type;  // tile kind: "c1" ... "c8"
    float pos_x = 0;   // lateral position on the track, -3 ... 3
    int other = 0;     // 1: fast speed from the next tile on; 2 or more: diamonds to the next tile
};

// One song's map, entries in time order.
struct SongCSVConfig {
    int songID = 0;
    std::vector<SongConfig> songConfigArr;

    SongCSVConfig() = default;
    SongCSVConfig(int id, std::vector<SongConfig> arr) : songID(id), songConfigArr(std::move(arr)) {}
};
