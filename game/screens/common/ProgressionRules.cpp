/*
 * Pure rules for the daily sign-in and the music pass: each function turns the facts it is given
 * into a reward, a look or a text, and keeps no state. Callers do the granting and drawing.
 */
#include "screens/common/ProgressionRules.h"

#include <algorithm>

// ---- daily sign-in ----------------------------------------------------------------------

SignInRules::Reward SignInRules::RewardOf(int day, int randomSong) {
    // Song days fall back to gold when no song id above 0 is supplied.
    const auto songOr400 = [&] {
        return randomSong > 0 ? Reward{Kind::Song, randomSong, 0} : Reward{Kind::Gold, kNoSongGold, 0};
    };
    switch (day) {
        case 0:
            return {Kind::Gold, 100, 200};
        case 1:
            return songOr400();
        case 2:
            return {Kind::Gold, 300, 600};
        case 3:
            return {Kind::Ball, kSkinDayBall, 0};
        case 4:
            return {Kind::Gold, 500, 1000};
        case 5:
            return songOr400();
        case 6:
            return {Kind::Gold, 1000, 0};
        default:
            return {Kind::Gold, 0, 0};
    }
}

// Matches the third number of RewardOf for days 0, 2 and 4, the days ShowsVideo accepts; change
// them together.
int SignInRules::VideoGold(int day) {
    if (day == 0) return 200;
    if (day == 2) return 600;
    return 1000;
}

bool SignInRules::ShowsVideo(const Facts& f) {
    if (!CanClaim(f) || !f.adReady) return false;
    return f.signDay == 0 || f.signDay == 2 || f.signDay == 4;
}

SignInRules::Cell SignInRules::CellOf(int itemId, const Facts& f) {
    Cell c;
    c.redDot = itemId == f.signDay && CanClaim(f);
    // Days before the current one are covered, except the last cell, which never is.
    c.claimedCover = itemId < f.signDay && itemId != kDays - 1;
    return c;
}

// ---- music pass -------------------------------------------------------------------------

PassRules::Badge PassRules::BadgeOf(int level, int pro, int need) {
    Badge b;
    // Above the top level the bar is full and the progress text stays empty; the top level itself
    // still shows progress.
    if (level > kMaxShownLevel) {
        b.shownLevel = kMaxShownLevel;
        b.fill = 1;
        b.complete = true;
        return b;
    }
    b.shownLevel = level;
    // A need of 0 gives an empty bar instead of a division by zero; 150 of 100 fills it to 1,
    // though the text still reads "150 / 100".
    b.fill = need > 0 ? std::clamp(static_cast<float>(pro) / static_cast<float>(need), 0.f, 1.f) : 0.f;
    b.progress = std::to_string(pro) + " / " + std::to_string(need);
    return b;
}

PassRules::RowLook PassRules::LookOf(const RowFacts& f) {
    RowLook r;
    r.mask = f.freeState == 0;
    // With curLv 5, row 5 counts as reached when show is set; otherwise only rows up to 4 do.
    const bool reached = f.show ? f.curLv >= f.lv : f.lv < f.curLv;
    r.freeClaim = reached && f.freeState == 1;
    r.passClaim = reached && f.passState == 1;
    r.freeLockShown = f.freeState != 1;
    r.passLockShown = f.passState != 1;
    r.freeLockOpen = f.freeState != 0;
    r.passLockOpen = f.passState != 0;
    r.badgeUnlocked = f.freeState != 0;
    // Only the row just above the current level offers the unlock: row 6 at level 5.
    r.unlockBtn = f.lv != 1 && f.show && f.lv == f.curLv + 1;
    return r;
}

PassRules::Claim PassRules::ClaimOf(int type, int value, bool songOwned) {
    switch (type) {
        case 1:
            // An owned song is paid out in gold instead.
            return songOwned ? Claim{Grant::Gold, kOwnedSongGold} : Claim{Grant::Song, value};
        case 2:
            return {Grant::Ball, value};
        case 3:
            return {Grant::Gold, value};
        case 4:
            return {Grant::Scene, value};
        case 6:
            return {Grant::Chest, value};
        default:
            return {};
    }
}

float PassRules::ScrollTarget(int index) {
    // Index 10 gives 276 + 7 * 206 = 1718. The cap of 3160 is what index 17 would give, so the
    // steps run evenly into it; -1 also goes to the end.
    if (index > 16 || index == -1) return 3160;
    return 276.f + static_cast<float>(index - 3) * 206.f;
}

std::string PassRules::BadgeCountdown(const std::string& tip, std::int64_t remaining) {
    if (remaining < 0) return {};
    // 100000 seconds reads "1D3H" after the tip; hours are rounded down, and a negative time gives
    // an empty text.
    return tip + " " + std::to_string(remaining / 86400) + "D" + std::to_string(remaining % 86400 / 3600) + "H";
}

std::string PassRules::PanelCountdown(std::int64_t remaining) {
    if (remaining < 0) return {};
    return std::to_string(remaining / 86400) + "D" + std::to_string(remaining % 86400 / 3600) + "H";
}

std::string PassRules::PanelTips(const std::string& tip, std::int64_t remaining) {
    if (remaining < 0) return {};
    return tip + " " + std::to_string(remaining / 86400) + "d" + std::to_string(remaining % 86400 / 3600) + "h";
}
