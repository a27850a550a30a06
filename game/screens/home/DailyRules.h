#pragma once
// The daily songs' saved cycle as plain values. The saved number's tens digit is the plays
// left today (2, 1, 0), its units digit 1 when the set on show was picked for the current
// play: 20 after the midnight reset, 21 set picked, 10 after the first play, 11 new set,
// 0 after the second play until the next midnight.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace home {

constexpr int kDailyResetNum = 20;

constexpr int DailyPlaysLeft(int dailyNum) { return dailyNum / 10; }
constexpr bool DailySetPicked(int dailyNum) { return dailyNum % 10 != 0; }

// After a daily song's run has been readied: 11 becomes 0 and 21 becomes 10; any other
// value stays.
constexpr int DailyNumAfterPlay(int dailyNum) {
    if (dailyNum == 11) return 0;
    if (dailyNum == 21) return 10;
    return dailyNum;
}

// What the gift page shows for the saved state.
struct DailyPlan {
    bool complete = false;   // no plays left: the completed view, every cell hidden
    int playsLeft = 0;       // shown as "{0} {1}/2"
    bool pickNew = false;    // pick a fresh set, then save it with `savedNum`
    std::vector<int> songs;  // the saved set to show (when not picking anew)
    int savedNum = 0;        // the number to save after a fresh pick (n + 1)
};

// `known` answers whether the catalogue still lists a song. Saved ids it does not know are
// dropped; a picked set that no longer fills every cell is picked anew instead of being
// shown short (the saved list may have been cleared or cut by the loader).
DailyPlan PlanDaily(int dailyNum, const std::vector<int>& savedList, int cells, const std::function<bool(int)>& known);

// Seconds left until `next` as "hh:mm:ss" (hours of the day, minutes, seconds, two digits
// each); a negative remainder shows "00:00:00".
std::string FormatCountdown(std::int64_t remainingSeconds);

}  // namespace home
