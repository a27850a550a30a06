// The home screen's rules as values: row controls by lock state and ownership, the song
// purchase threshold, tab membership and the daily songs' saved cycle.
#include <gtest/gtest.h>

#include <set>

#include "data/SongList.h"
#include "screens/common/SongRules.h"
#include "screens/home/DailyRules.h"

using namespace home;
using namespace screens;

namespace {
// Sets just the fields the tab cases vary; the others keep their SongList defaults.
SongList Song(int id, std::string label = "", int lockState = 0) {
    SongList s;
    s.id = id;
    s.label = std::move(label);
    s.lockState = lockState;
    return s;
}
}  // namespace

// Ownership wins over the lock: an owned song with lock 1 or 4 gets the same controls as a free
// one. The results screen (celebrate) drops gold only where a video is offered beside it, so lock
// 3 loses the gold button and lock 1, which has no other, keeps it.
TEST(SongRowRules, ControlsFollowLockStateAndOwnership) {
    const struct {
        const char* what;
        int lock;
        bool owned, endless, celebrate;
        // Filled by position, so reordering the fields of RowButtons would change what the rows
        // below expect.
        RowButtons want;
    } cases[] = {
        // play gold ad activity goldAtAdPos stars endless
        {"free", 0, false, false, false, {true, false, false, false, false, true, false}},
        {"gold only: one button, at the ad place",
         1,
         false,
         false,
         false,
         {false, true, false, false, true, false, false}},
        {"video only", 2, false, false, false, {false, false, true, false, false, false, false}},
        {"gold or video", 3, false, false, false, {false, true, true, false, false, false, false}},
        {"gold or video on the results screen: video only",
         3,
         false,
         false,
         true,
         {false, false, true, false, false, false, false}},
        {"event song", 4, false, false, false, {false, false, false, true, false, false, false}},
        {"owned event song plays with its stars",
         4,
         true,
         false,
         false,
         {true, false, false, false, false, true, false}},
        {"owned gold song", 1, true, false, false, {true, false, false, false, false, true, false}},
        {"endless song: the mark instead of the stars",
         0,
         true,
         true,
         false,
         {true, false, false, false, false, false, true}},
        {"gold only on the results screen keeps gold",
         1,
         false,
         false,
         true,
         {false, true, false, false, true, false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(RowButtonsFor(c.lock, c.owned, c.endless, c.celebrate), c.want) << c.what;
}

// The price comes first, then the gold held, and the comparison is strict: 300 gold does not buy a
// song priced 300, 301 does. Even a price of 0 needs one gold.
TEST(SongRowRules, GoldMustExceedThePrice) {
    EXPECT_FALSE(CanBuySong(300, 300));
    EXPECT_FALSE(CanBuySong(300, 299));
    EXPECT_TRUE(CanBuySong(300, 301));
    EXPECT_TRUE(CanBuySong(0, 1));
    EXPECT_FALSE(CanBuySong(0, 0));
}

TEST(SongRowRules, DifficultyWords) {
    EXPECT_EQ(LevelTextId("easy", 7), 63);
    EXPECT_EQ(LevelTextId("normal", 7), 64);
    EXPECT_EQ(LevelTextId("hard", 7), 65);
    // A word outside the three known ones gives back the second argument.
    EXPECT_EQ(LevelTextId("expert", 7), 7);
    // The card's lookup takes no fallback: an empty word gives 0, and expert shares the id of
    // hard.
    EXPECT_EQ(CardLevelTextId(""), 0);
    EXPECT_EQ(CardLevelTextId("expert"), 65);
}

// The label is matched first and case-sensitively: hot and piano choose their tab even with lock
// state 4, while Hot matches nothing. Lock state 4 then sends the remaining songs to Quor. A song
// that fits neither, such as 7, gets All.
TEST(SongTabRules, SecondTabIsExactAndHotBeatsEvent) {
    const struct {
        SongList song;
        SongTab want;
    } cases[] = {
        {Song(1, "hot"), SongTab::Hot},    {Song(2, "Hot"), SongTab::All},        {Song(3, "piano"), SongTab::Piano},
        {Song(4, "hot", 4), SongTab::Hot}, {Song(5, "", 4), SongTab::Quor},       {Song(6, "new", 4), SongTab::Quor},
        {Song(7, "new", 2), SongTab::All}, {Song(8, "piano", 4), SongTab::Piano},
    };
    for (const auto& c : cases) EXPECT_EQ(SecondTab(c.song), c.want) << "song " << c.song.id;
}

TEST(SongTabRules, ListsKeepCatalogueOrderAndSkipUnknownFavourites) {
    const SongList a = Song(10, "hot"), b = Song(11, "piano"), c = Song(12, "", 4), d = Song(13);
    const std::vector<const SongList*> listed = {&a, &b, &c, &d};
    // 99 is no longer in the catalogue; 12 is saved twice.
    const SongTabLists t = BuildSongTabs(listed, {13, 99, 12, 12, 10}, /*hideFromAll=*/11);
    // Song 11 is hidden from this list only; the Piano list still holds it.
    EXPECT_EQ(t[SongTab::All], (std::vector<int>{10, 12, 13}));
    EXPECT_EQ(t[SongTab::Hot], (std::vector<int>{10}));
    EXPECT_EQ(t[SongTab::Piano], (std::vector<int>{11}));
    EXPECT_EQ(t[SongTab::Quor], (std::vector<int>{12}));
    // This tab follows the order of saving, not the catalogue's, and a repeated id keeps its first
    // place.
    EXPECT_EQ(t[SongTab::My], (std::vector<int>{13, 12, 10}));
}

TEST(SongTabRules, EntryWords) {
    EXPECT_EQ(EntryWordForKind(0), "normal");
    EXPECT_EQ(EntryWordForKind(1), "money");
    EXPECT_EQ(EntryWordForKind(2), "ad");
    for (int k : {3, 4, 5, -1}) EXPECT_EQ(EntryWordForKind(k), "") << k;
}

TEST(DailyRules, SavedCycle) {
    // 20 -> 21 (pick) -> 10 (play) -> 11 (pick) -> 0 (play); any other number stays on play.
    EXPECT_EQ(DailyNumAfterPlay(21), 10);
    EXPECT_EQ(DailyNumAfterPlay(11), 0);
    // At 20 and 10 a pick is still due, so a play alone does not move the number.
    for (int n : {0, 10, 20, 5}) EXPECT_EQ(DailyNumAfterPlay(n), n) << n;
    const auto all = [](int) { return true; };
    const DailyPlan fresh = PlanDaily(20, {}, 3, all);
    EXPECT_TRUE(fresh.pickNew);
    EXPECT_EQ(fresh.savedNum, 21);
    EXPECT_EQ(fresh.playsLeft, 2);
    // A full saved set does not prevent the pick at 10: the number moves to 11 and one play is
    // left.
    const DailyPlan second = PlanDaily(10, {1, 2, 3}, 3, all);
    EXPECT_TRUE(second.pickNew);
    EXPECT_EQ(second.savedNum, 11);
    EXPECT_EQ(second.playsLeft, 1);
    const DailyPlan shown = PlanDaily(11, {4, 5, 6}, 3, all);
    EXPECT_FALSE(shown.pickNew);
    EXPECT_EQ(shown.songs, (std::vector<int>{4, 5, 6}));
    // At 0 the cycle is over, so even a full saved set yields no songs.
    const DailyPlan done = PlanDaily(0, {4, 5, 6}, 3, all);
    EXPECT_TRUE(done.complete);
    EXPECT_FALSE(done.pickNew);
    EXPECT_TRUE(done.songs.empty());
}

// At 21 the set has already been picked, and it is shown only if the first three ids, one per
// cell, are present and known. In {4, 5, 6, 99} the unknown id lies past the cells and is cut off,
// but {4, 99, 6} is rejected whole, with no songs kept.
TEST(DailyRules, APickedSetThatNoLongerFillsTheCellsIsPickedAnew) {
    const auto known = [](int id) { return id != 99; };
    const struct {
        const char* what;
        std::vector<int> saved;
        bool pickNew;
        std::vector<int> songs;
    } cases[] = {
        {"cleared by the loader", {}, true, {}},
        {"cut short", {4, 5}, true, {}},
        {"an unknown song among them", {4, 99, 6}, true, {}},
        {"an unknown song beyond the cells", {4, 5, 6, 99}, false, {4, 5, 6}},
        {"whole", {4, 5, 6}, false, {4, 5, 6}},
    };
    for (const auto& c : cases) {
        const DailyPlan p = PlanDaily(21, c.saved, 3, known);
        EXPECT_EQ(p.pickNew, c.pickNew) << c.what;
        EXPECT_EQ(p.songs, c.songs) << c.what;
        // Replacing a broken set keeps the place in the cycle: the number stays 21, so the player
        // loses no play.
        if (p.pickNew) {
            EXPECT_EQ(p.savedNum, 21) << c.what;
        }
    }
}

// 3661 s splits into 1 h, 1 min and 1 s, each padded to two digits. A negative remainder is held
// at zero, so a deadline already passed shows no minus sign.
TEST(DailyRules, CountdownFormat) {
    const struct {
        std::int64_t s;
        const char* want;
    } cases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3600 + 61, "01:01:01"}, {86399, "23:59:59"}, {-5, "00:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(FormatCountdown(c.s), c.want) << c.s;
}
