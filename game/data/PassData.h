#pragma once
// One music-pass level's claim states, owned by the save record's pass list:
// 0 locked, 1 claimable, 2 claimed, for the free and the premium reward.
#include <nlohmann/json.hpp>

struct PassData {
    int lv = 0;
    int freeDrawState = 0;
    int passDrawState = 0;

    PassData() = default;
    explicit PassData(int lv) : lv(lv) {}

    bool operator==(const PassData&) const = default;

    nlohmann::ordered_json ToJson() const;
    static PassData FromJson(const nlohmann::ordered_json& j);
};
