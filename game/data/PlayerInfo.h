#pragma once
// One ball skin, a row of "CSV/player_list" (fields in column order).
#include <string>
#include <vector>

#include "data/CsvDataTools.h"

struct PlayerInfo {
    int id = 0;
    std::string icon;  // sprite in the atlas "Equip"
    std::string name;
    std::string path;  // ball template below "Players/"
    int lockType = 0;  // 0 free, 1 gold, 2 rewarded ad, 4 sign-in, 5 music pass
    int cost = 0;      // price in gold
    int jewel = 0;     // diamond bonus, percent
    int score = 0;     // score bonus, percent
    int state = 0;     // rotation mode of the model; 1 never spins
    int recommendVal = 0;
    int abcost = 0;
    std::string activityId;

    static constexpr const char* kCsvTypeName = "PlayerInfo";
    static const std::vector<CsvField<PlayerInfo>>& CsvFields() {
        static const std::vector<CsvField<PlayerInfo>> fields = {
            {"id", &PlayerInfo::id},
            {"icon", &PlayerInfo::icon},
            {"name", &PlayerInfo::name},
            {"path", &PlayerInfo::path},
            {"lockType", &PlayerInfo::lockType},
            {"cost", &PlayerInfo::cost},
            {"jewel", &PlayerInfo::jewel},
            {"score", &PlayerInfo::score},
            {"state", &PlayerInfo::state},
            {"recommendVal", &PlayerInfo::recommendVal},
            {"abcost", &PlayerInfo::abcost},
            {"activityId", &PlayerInfo::activityId},
        };
        return fields;
    }
};
