/*
 * Turns the saved daily number and song list into a plan for the gift page and formats its
 * countdown. Nothing is stored here: after a fresh pick the caller has to save savedNum.
 */
#include "screens/home/DailyRules.h"

#include <cstdio>

namespace home {

DailyPlan PlanDaily(int n, const std::vector<int>& saved, int cells, const std::function<bool(int)>& known) {
    DailyPlan p;
    if (n <= 0) {
        p.complete = true;
        return p;
    }
    p.playsLeft = DailyPlaysLeft(n);
    if (DailySetPicked(n)) {
        for (int id : saved)
            if (!known || known(id)) p.songs.push_back(id);
        // Surplus songs are cut from the end. The empty test makes a set without songs count as
        // unusable even when cells is 0.
        if (static_cast<int>(p.songs.size()) >= cells && !p.songs.empty()) {
            p.songs.resize(static_cast<size_t>(cells));
            return p;
        }
        p.songs.clear();
        // The flag stays set; the fresh pick is saved under the same number.
        p.pickNew = true;
        p.savedNum = n;
        return p;
    }
    p.pickNew = true;
    // 20 becomes 21 and 10 becomes 11: the set is marked as picked and the plays left stay the
    // same.
    p.savedNum = n + 1;
    return p;
}

std::string FormatCountdown(std::int64_t remaining) {
    if (remaining < 0) remaining = 0;
    // Whole days are dropped: 90000 seconds show as "01:00:00".
    const int h = static_cast<int>((remaining / 3600) % 24);
    const int m = static_cast<int>((remaining / 60) % 60);
    const int s = static_cast<int>(remaining % 60);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return buf;
}

}  // namespace home
