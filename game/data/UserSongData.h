#pragma once
// One song's saved results, owned by the save record's song list. A record made by playing
// a song the player has not gained is marked playedOnly until the song is gained.
#include <nlohmann/json.hpp>

struct UserSongData {
    int songID = 0;
    int star = 0;      // best star count, 0..3
    int score = 0;     // best score
    int hitCount = 0;  // best number of tiles hit
    bool playedOnly = false;

    UserSongData() = default;
    UserSongData(int id, int star, int score, int hitCount, bool playedOnly = false)
        : songID(id), star(star), score(score), hitCount(hitCount), playedOnly(playedOnly) {}

    bool operator==(const UserSongData&) const = default;

    nlohmann::ordered_json ToJson() const;
    // Missing or mistyped members keep their defaults.
    static UserSongData FromJson(const nlohmann::ordered_json& j);
};
