// The rules of the daily sign-in, the music pass and the rating prompt, from facts alone.
#include <gtest/gtest.h>

#include <ctime>

#include "data/UserData.h"
#include "screens/common/ProgressionRules.h"

namespace {
// Takes the full year and a month from 1 to 12, and shifts both to what std::tm expects. The -1
// lets mktime work out daylight saving, and the result follows the machine's own time zone, so the
// date cases below mean the same local dates wherever the tests run.
std::int64_t Local(int y, int mo, int d, int h, int mi) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}
using K = SignInRules::Kind;
}  // namespace

TEST(SignInRules, EachDayPaysItsReward) {
    // Days count from 0, and song is the id on offer, with -1 for none. Days 1 and 5 pay that
    // song, or 400 gold without one: {1, 9} gives song 9, {1, -1} gives 400 gold. Where a video
    // amount exists it is double the day's gold, as 300 and 600 on day 2; the last day pays 1000
    // gold and has none.
    const struct {
        int day, song;
        K kind;
        int value, video;
    } cases[] = {
        {0, 9, K::Gold, 100, 200}, {1, 9, K::Song, 9, 0},   {1, -1, K::Gold, 400, 0},
        {2, 9, K::Gold, 300, 600}, {3, 9, K::Ball, 25, 0},  {4, 9, K::Gold, 500, 1000},
        {5, -1, K::Gold, 400, 0},  {5, 12, K::Song, 12, 0}, {6, 9, K::Gold, 1000, 0},
    };
    for (const auto& c : cases) {
        const auto r = SignInRules::RewardOf(c.day, c.song);
        EXPECT_EQ(r.kind, c.kind) << "day " << c.day;
        EXPECT_EQ(r.value, c.value) << "day " << c.day;
        EXPECT_EQ(r.videoGold, c.video) << "day " << c.day;
    }
    // The video pays in place of the day's gold, not on top of it.
    EXPECT_EQ(SignInRules::VideoGold(0), 200);
    EXPECT_EQ(SignInRules::VideoGold(2), 600);
    EXPECT_EQ(SignInRules::VideoGold(4), 1000);
}

TEST(SignInRules, ClaimsVideoButtonAndCells) {
    // The facts are, in order, the days signed so far (also the index of the next day to claim),
    // whether today's claim is still open, and whether a video is ready. The video button needs
    // all of it: an open claim, a ready video and a day with a video amount, so {4, true, true}
    // shows it and {6, true, true} does not.
    const struct {
        const char* what;
        SignInRules::Facts f;
        bool claim, video;
    } cases[] = {
        {"first day, video ready", {0, true, true}, true, true},
        {"first day, no video", {0, true, false}, true, false},
        {"song day never offers a video", {1, true, true}, true, false},
        {"skin day", {3, true, true}, true, false},
        {"gold day 4", {4, true, true}, true, true},
        {"last day has no video", {6, true, true}, true, false},
        {"already claimed today", {2, false, true}, false, false},
        {"all seven days signed", {7, true, true}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignInRules::CanClaim(c.f), c.claim) << c.what;
        EXPECT_EQ(SignInRules::ShowsVideo(c.f), c.video) << c.what;
    }
    // Claimed days are covered, the day to claim has the dot; the last cell is never covered.
    const SignInRules::Facts midWeek{3, true, false};
    // With three days signed, cells 0 to 2 are covered, cell 3 has the dot, and cells 4 to 6 have
    // neither.
    for (int i = 0; i < 7; ++i) {
        const auto cell = SignInRules::CellOf(i, midWeek);
        EXPECT_EQ(cell.claimedCover, i < 3) << i;
        EXPECT_EQ(cell.redDot, i == 3) << i;
    }
    // Seven signed days would cover cell 6 by the plain "index below days signed" rule, so this
    // pins the exception for the last cell. No cell has index 7, so no dot remains either.
    const SignInRules::Facts done{7, true, false};
    EXPECT_FALSE(SignInRules::CellOf(6, done).claimedCover);
    EXPECT_FALSE(SignInRules::CellOf(6, done).redDot);
    // Cell 0 is next in line here, but today's claim is used up, so the dot stays away.
    EXPECT_FALSE(SignInRules::CellOf(0, {0, false, false}).redDot);
}

TEST(SignInRules, ANewDayIsALaterLocalDate) {
    // Calendar dates decide, not elapsed time: two minutes across midnight make a new day, while
    // almost 24 hours within one date do not. Comparing day numbers alone would fail both for 1
    // March to 1 April and for the clock set back from 5 April to 10 March.
    const struct {
        std::int64_t last, now;
        bool expected;
        const char* what;
    } cases[] = {
        {Local(2026, 3, 9, 23, 59), Local(2026, 3, 10, 0, 1), true, "across midnight"},
        {Local(2026, 3, 10, 0, 1), Local(2026, 3, 10, 23, 59), false, "same day"},
        {Local(2026, 1, 31, 20, 0), Local(2026, 2, 1, 7, 0), true, "across a month end"},
        {Local(2026, 2, 28, 20, 0), Local(2026, 3, 1, 7, 0), true, "end of February"},
        {Local(2026, 12, 31, 23, 0), Local(2027, 1, 1, 0, 5), true, "across the year end"},
        {Local(2026, 3, 1, 12, 0), Local(2026, 4, 1, 9, 0), true, "a month later, same day number"},
        // The clock set back: no day is given again until the date passes the last claim.
        {Local(2026, 4, 5, 12, 0), Local(2026, 3, 10, 12, 0), false, "clock back a month, later day number"},
        {Local(2027, 1, 2, 12, 0), Local(2026, 12, 31, 12, 0), false, "clock back over the year end"},
        {Local(2026, 3, 10, 12, 0), Local(2026, 3, 10, 6, 0), false, "clock back within the day"},
    };
    for (const auto& c : cases) EXPECT_EQ(UserData::IsLaterDateAt(c.last, c.now), c.expected) << c.what;
}

// BadgeOf takes the level, the progress within it and the amount it needs: 1 of 4 fills a quarter.
// Level 21 lies past the last one, so the badge stays at 20 with a full bar and counts as
// complete.
TEST(PassRules, BadgeAndRowLooks) {
    const auto mid = PassRules::BadgeOf(4, 1, 4);
    EXPECT_EQ(mid.shownLevel, 4);
    EXPECT_FLOAT_EQ(mid.fill, 0.25f);
    EXPECT_EQ(mid.progress, "1 / 4");
    EXPECT_FALSE(mid.complete);
    const auto done = PassRules::BadgeOf(21, 3, 3);
    EXPECT_EQ(done.shownLevel, 20);
    EXPECT_FLOAT_EQ(done.fill, 1);
    EXPECT_TRUE(done.complete);

    using R = PassRules::RowFacts;
    // The facts are the row's level, the free and pass reward states (0 locked, 1 claimable, 2
    // claimed), the player's level and whether the reveal animation is done. The free lock shows
    // closed on a row not reached and open once claimed; freeOpen also holds on reached rows whose
    // lock is hidden. The video button belongs to the row one above the player's level: at level
    // 4, row 5 has it and row 6 does not.
    const struct {
        const char* what;
        R f;
        bool mask, freeClaim, passClaim, freeLock, passLock, freeOpen, unlockBtn;
    } cases[] = {
        {"first row at the start, free claimable", {1, 1, 0, 1, true}, false, true, false, false, true, true, false},
        {"reached, both claimable", {3, 1, 1, 4, true}, false, true, true, false, false, true, false},
        {"reached, free claimed", {3, 2, 1, 4, true}, false, false, true, true, false, true, false},
        {"not reached: masked and locked", {6, 0, 0, 4, true}, true, false, false, true, true, false, false},
        {"the level after the one being filled has the video button",
         {5, 0, 0, 4, true},
         true,
         false,
         false,
         true,
         true,
         false,
         true},
        {"before the animation the row being revealed waits",
         {4, 1, 1, 4, false},
         false,
         false,
         false,
         false,
         false,
         true,
         false},
        {"no video button while hidden", {5, 0, 0, 4, false}, true, false, false, true, true, false, false},
        {"row 1 never has the video button", {1, 0, 0, 0, true}, true, false, false, true, true, false, false},
    };
    for (const auto& c : cases) {
        const auto r = PassRules::LookOf(c.f);
        EXPECT_EQ(r.mask, c.mask) << c.what;
        EXPECT_EQ(r.freeClaim, c.freeClaim) << c.what;
        EXPECT_EQ(r.passClaim, c.passClaim) << c.what;
        EXPECT_EQ(r.freeLockShown, c.freeLock) << c.what;
        EXPECT_EQ(r.passLockShown, c.passLock) << c.what;
        EXPECT_EQ(r.freeLockOpen, c.freeOpen) << c.what;
        EXPECT_EQ(r.unlockBtn, c.unlockBtn) << c.what;
    }
}

TEST(PassRules, ClaimsScrollAndCountdown) {
    using G = PassRules::Grant;
    // For type 1 the value is a song id, and a song already owned turns into 1000 gold, so the
    // claim is never empty. Types without a grant, such as 5, return value 0 whatever value came
    // in.
    const struct {
        int type, value;
        bool owned;
        G grant;
        int grantValue;
    } cases[] = {
        {1, 17, false, G::Song, 17},   {1, 17, true, G::Gold, 1000}, {2, 8, false, G::Ball, 8},
        {3, 250, false, G::Gold, 250}, {4, 5, false, G::Scene, 5},   {6, 2, false, G::Chest, 2},
        {-1, 0, false, G::Nothing, 0}, {5, 3, false, G::Nothing, 0},
    };
    for (const auto& c : cases) {
        const auto claim = PassRules::ClaimOf(c.type, c.value, c.owned);
        EXPECT_EQ(claim.grant, c.grant) << "type " << c.type;
        EXPECT_EQ(claim.value, c.grantValue) << "type " << c.type;
    }
    // The offset is 276 + (level - 3) * 206, so level 16 gives 2954 and level 17 gives 3160, the
    // end of the list. A level of -1 goes to that end too.
    EXPECT_FLOAT_EQ(PassRules::ScrollTarget(-1), 3160);
    EXPECT_FLOAT_EQ(PassRules::ScrollTarget(17), 3160);
    EXPECT_FLOAT_EQ(PassRules::ScrollTarget(16), 276 + 13 * 206);
    EXPECT_FLOAT_EQ(PassRules::ScrollTarget(0), 276 - 3 * 206);  // below the first row, kept

    // Leftover seconds are dropped, not rounded: two days, five hours and 59 seconds read as 2D5H.
    // Zero still prints 0D0H, while a negative time gives an empty string, without even the
    // prefix. PanelTips uses small letters, unlike the other two.
    EXPECT_EQ(PassRules::BadgeCountdown("Ends in", 2 * 86400 + 5 * 3600 + 59), "Ends in 2D5H");
    EXPECT_EQ(PassRules::PanelCountdown(0), "0D0H");
    EXPECT_EQ(PassRules::PanelTips("Ends in", 86400 + 3600), "Ends in 1d1h");
    EXPECT_EQ(PassRules::BadgeCountdown("Ends in", -1), "");
    EXPECT_EQ(PassRules::PanelCountdown(-1), "");
}

TEST(GradeRules, StarsConfirmAndStore) {
    // Stars fill from the left: with 3 chosen, indexes 0 to 2 use "star" and 3 and 4 use "star3".
    // Zero means nothing chosen yet, which also keeps the confirm button hidden.
    for (int chosen = 0; chosen <= 5; ++chosen)
        for (int i = 0; i < 5; ++i) EXPECT_STREQ(GradeRules::StarSprite(i, chosen), i < chosen ? "star" : "star3");
    EXPECT_FALSE(GradeRules::ShowsConfirm(0));
    EXPECT_TRUE(GradeRules::ShowsConfirm(1));
    // Four and five sit on either side of the limit: four stars do not open the store, five do.
    EXPECT_FALSE(GradeRules::OpensStore(4));
    EXPECT_TRUE(GradeRules::OpensStore(5));
    EXPECT_EQ(GradeRules::StoreAddress("com.zimvora.game"), "market://details?id=com.zimvora.game");
}
