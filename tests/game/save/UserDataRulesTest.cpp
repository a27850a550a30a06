#include "SaveFixture.h"
#include "app/GameLinks.h"

#include "engine/core/Log.h"

#include <limits>

using namespace savetest;

using UserDataRules = SaveTest;

TEST_F(UserDataRules, NewDayComparesLocalCalendarDates) {
    const struct {
        std::int64_t last, now;
        bool expected;
        const char* what;
    } cases[] = {
        {Local(2025, 12, 31, 22, 0), Local(2026, 1, 1, 9, 0), true, "across the year end"},
        {Local(2026, 3, 9, 23, 59), Local(2026, 3, 10, 0, 1), true, "across midnight"},
        {Local(2026, 3, 10, 8, 0), Local(2026, 3, 10, 23, 0), false, "same day"},
        {Local(2026, 1, 31, 12, 0), Local(2026, 2, 1, 0, 0), true, "across a month end"},
        {Local(2026, 3, 10, 23, 30), Local(2026, 3, 10, 23, 59), false, "late the same day"},
        // Each of year, month and day is compared on its own: a later month in the past
        // year still counts, and a future day of an earlier month reports a new day.
        {Local(2027, 1, 20, 12, 0), Local(2026, 3, 10, 12, 0), true, "a stamp in the future"},
        {Local(2026, 4, 5, 12, 0), Local(2026, 3, 10, 12, 0), true, "next month, earlier day"},
        {Local(2026, 4, 15, 12, 0), Local(2026, 3, 10, 12, 0), false, "next month, later day"},
        // 23:30 UTC on 9 March is already 10 March in local time.
        {Local(2026, 3, 10, 0, 30), Local(2026, 3, 10, 20, 0), false, "local, not UTC, dates"},
    };
    for (const auto& c : cases) EXPECT_EQ(UserData::IsNewDayAt(c.last, c.now), c.expected) << c.what;

    UserData d;
    now = Local(2026, 3, 10, 8, 0);
    d.UpdateSignDay();
    EXPECT_EQ(d.signDay, 1);
    EXPECT_FALSE(d.NewSignDay());
    now = Local(2026, 3, 11, 0, 1);
    EXPECT_TRUE(d.NewSignDay());
    EXPECT_TRUE(d.NewSignShowDay());  // never shown: stamp 0 is 1970
}

// The record keeps 32-bit stamps; a clock past 19 January 2038 wraps them negative. Read
// back, they still stand for the time they were taken: one claim a day, and the refresh
// at the next midnight.
TEST_F(UserDataRules, DayRulesHoldForClocksPastTheYear2038) {
    const struct {
        std::int64_t then, later;
        bool newDay;
        const char* what;
    } cases[] = {
        {Local(2039, 9, 14, 10, 0), Local(2039, 9, 14, 10, 5), false, "the same day, past 2038"},
        {Local(2039, 9, 14, 10, 0), Local(2039, 9, 15, 0, 1), true, "the next day, past 2038"},
        {Local(2038, 1, 18, 12, 0), Local(2038, 1, 19, 12, 0), true, "across the wrap of the signed value"},
        {Local(2038, 1, 19, 12, 0), Local(2038, 1, 19, 20, 0), false, "the day of the wrap"},
        {Local(2037, 6, 1, 12, 0), Local(2099, 12, 31, 12, 0), true, "a stamp from before the wrap"},
    };
    for (const auto& c : cases) {
        UserData d;
        now = c.then;
        d.UpdateSignDay();
        d.UpdateSignShowDay();
        d.UpdateTimeStamp();
        d.UpdateShopDailyTimeStamp();
        d.UpdateDailyTime();
        now = c.later;
        EXPECT_EQ(d.NewSignDay(), c.newDay) << c.what;
        EXPECT_EQ(d.NewSignShowDay(), c.newDay) << c.what;
        EXPECT_EQ(d.NewGradeDay(), c.newDay) << c.what;
        EXPECT_EQ(d.NewShopDailyDay(), c.newDay) << c.what;
        const DateTime next = d.GetNextDailyTime();
        EXPECT_EQ(next.SecondsFromNow() <= 0, c.newDay) << c.what;
        const DateTime then = DateTime::FromTimestamp(c.then);
        EXPECT_EQ(next.timestamp, Local(then.year, then.month, then.day + 1)) << c.what;
    }
}

TEST_F(UserDataRules, NextDailyRefreshIsTheNextLocalMidnight) {
    const struct {
        std::int64_t now, expected;
    } cases[] = {
        {Local(2026, 3, 10, 12, 0), Local(2026, 3, 11, 0, 0)},
        {Local(2026, 3, 10, 0, 0), Local(2026, 3, 11, 0, 0)},
        {Local(2025, 12, 31, 23, 59, 59), Local(2026, 1, 1, 0, 0)},
        {Local(2028, 2, 28, 10, 0), Local(2028, 2, 29, 0, 0)},
        // The night the clocks go forward: midnight is still 24 wall-clock hours apart.
        {Local(2026, 3, 28, 18, 0), Local(2026, 3, 29, 0, 0)},
        {Local(2026, 3, 29, 18, 0), Local(2026, 3, 30, 0, 0)},
    };
    UserData d;
    for (const auto& c : cases) {
        now = c.now;
        d.UpdateDailyTime();
        EXPECT_EQ(d.nextDailyTime, c.expected) << c.now;
        const DateTime t = d.GetNextDailyTime();
        EXPECT_EQ(t.hour, 0);
        EXPECT_EQ(t.minute, 0);
    }
    const DateTime pass = d.GetPassEndTime();
    EXPECT_EQ(std::make_tuple(pass.year, pass.month, pass.day, pass.hour), std::make_tuple(2023, 5, 10, 0));
}

TEST_F(UserDataRules, FragmentThresholdsAndChestKinds) {
    const struct {
        int totalFragment, threshold, kind;
    } cases[] = {{1, 400, 1}, {2, 400, 1}, {3, 500, 2},  {4, 400, 1},
                 {6, 500, 2}, {9, 600, 3}, {18, 600, 3}, {27, 600, 3}};
    UserData d;
    for (const auto& c : cases) {
        d.totalFragment = c.totalFragment;
        EXPECT_EQ(d.TotalFragment(), c.threshold) << c.totalFragment;
        EXPECT_EQ(d.ChestType(), c.kind) << c.totalFragment;
    }

    d.totalFragment = 1;
    d.curFragment = 300;
    EXPECT_TRUE(d.UpdateFragment(150));
    EXPECT_EQ(d.curFragment, 50);
    EXPECT_FALSE(d.UpdateFragment(349));
    EXPECT_EQ(d.curFragment, 399);
    // A full chest keeps its threshold until the next chest is started.
    EXPECT_TRUE(d.UpdateFragment(1));
    EXPECT_EQ(d.curFragment, 0);
    d.UpdateTotalFragment();
    d.UpdateTotalFragment();
    EXPECT_EQ(d.TotalFragment(), 500);
    d.curFragment = 0;
    EXPECT_FALSE(d.UpdateFragment(499));
    EXPECT_TRUE(d.UpdateFragment(1));
}

TEST_F(UserDataRules, PassRecordsAreCreatedFromThePassTableAndUpdatedInOrder) {
    UserData d;
    ASSERT_EQ(d.passItemList.size(), 5u);
    EXPECT_EQ(d.passItemList[0].freeDrawState, 1);
    EXPECT_EQ(d.passItemList[0].passDrawState, 0);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(d.passItemList[i].lv, static_cast<int>(i + 1));
        EXPECT_EQ(d.passItemList[i].freeDrawState, 0);
    }

    auto states = [&d] {
        std::vector<std::pair<int, int>> s;
        for (const auto& p : d.passItemList) s.emplace_back(p.freeDrawState, p.passDrawState);
        return s;
    };
    // Reaching level 4 sets level 3 and unlocks every earlier level still locked.
    d.passItemList[0].freeDrawState = 2;  // already claimed: stays claimed
    d.UpdatePassData(4, 1, -1);
    EXPECT_EQ(states(), (std::vector<std::pair<int, int>>{{2, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 0}}));
    d.UpdatePassData(4, -1, 2);
    EXPECT_EQ(states()[2], (std::pair<int, int>{1, 2}));
    // A level not in the list changes only the levels below it.
    d.UpdatePassData(9, 1, 1);
    EXPECT_EQ(states(), (std::vector<std::pair<int, int>>{{2, 1}, {1, 1}, {1, 2}, {1, 1}, {1, 1}}));

    d.SetPassData(5, 2, -1);
    EXPECT_EQ(d.GetPassByLV(5)->freeDrawState, 2);
    EXPECT_EQ(d.GetPassByLV(5)->passDrawState, 1);
    d.SetPassData(42, 2, 2);  // no such level: nothing
    EXPECT_EQ(d.GetPassByLV(42), nullptr);
    d.ClearPassItemData();
    for (const auto& s : states()) EXPECT_EQ(s, (std::pair<int, int>{1, 1}));
}

TEST_F(UserDataRules, SongResultsOwnershipAndGaining) {
    UserData d;
    // Never played.
    EXPECT_EQ(d.GetSongScore(1010), -1);
    EXPECT_EQ(d.GetSongStar(1010), 0);
    EXPECT_EQ(d.GetSongHitNum(1010), -1);
    EXPECT_TRUE(d.GetAllStarState());

    // Ownership: every song but event songs; event songs once they have a record.
    EXPECT_TRUE(d.IsExistSong(1004));
    EXPECT_TRUE(d.IsExistSong(1010));
    EXPECT_FALSE(d.IsExistSong(1020));
    EXPECT_FALSE(d.IsExistSong(999999));  // not in the catalogue
    EXPECT_TRUE(d.GainedSong(1004));
    EXPECT_FALSE(d.GainedSong(1010));

    // Playing records results as played-only; each result only ever rises on its own.
    d.UpdateSongData(1020, 1, 500, 40);
    EXPECT_TRUE(d.IsExistSong(1020));
    EXPECT_FALSE(d.GainedSong(1020));
    d.UpdateSongData(1020, 3, 100, 30);
    EXPECT_EQ(d.GetSongStar(1020), 3);
    EXPECT_EQ(d.GetSongScore(1020), 500);
    EXPECT_EQ(d.GetSongHitNum(1020), 40);
    ASSERT_EQ(d.songList.size(), 1u);
    EXPECT_TRUE(d.songList[0].playedOnly);

    // Gaining keeps the results and clears played-only.
    d.AddUserSong(1020);
    EXPECT_EQ(d.songList[0], (UserSongData{1020, 3, 500, 40, false}));
    EXPECT_TRUE(d.GainedSong(1020));
    // A free song gets no record from gaining; a locked one an empty record.
    d.AddUserSong(1004);
    d.AddUserSong(1011);
    ASSERT_EQ(d.songList.size(), 2u);
    EXPECT_EQ(d.songList[1], (UserSongData{1011, 0, 0, 0, false}));
    EXPECT_FALSE(d.GetAllStarState());
}

TEST_F(UserDataRules, SkinsThemesFavouritesAndCounters) {
    UserData d;
    EXPECT_TRUE(d.IsExistPlayer(2));   // kind 1: owned from the start
    EXPECT_FALSE(d.IsExistPlayer(3));  // kind 4: only once gained
    EXPECT_FALSE(d.GainedPlayer(2));
    d.AddPlayer(3);
    d.AddPlayer(3);
    EXPECT_EQ(d.playerList, (std::vector<int>{1, 3}));
    EXPECT_TRUE(d.IsExistPlayer(3));
    d.AddScene(3);  // kind 2: already owned, not added
    d.AddScene(2);
    EXPECT_EQ(d.sceneList, (std::vector<int>{1, 2}));

    d.AddCollection(1010);
    d.AddCollection(1004);
    d.AddCollection(1010);
    EXPECT_EQ(d.collectionList, (std::vector<int>{1010, 1004}));
    d.DeleteCollection(1010);
    EXPECT_EQ(d.collectionList, (std::vector<int>{1004}));

    for (int i = 0; i < 5; ++i) d.UpdateGradeCount();
    EXPECT_EQ(d.gradeCount, 1);  // 1 2 1 2 1
}

TEST_F(UserDataRules, DeviceLanguageChoosesTheLanguageIndex) {
    using L = engine::SystemLanguage;
    const struct {
        L lang;
        int index;
    } cases[] = {{L::English, 1},
                 {L::ChineseSimplified, 2},
                 {L::ChineseTraditional, 3},
                 {L::French, 4},
                 {L::Korean, 5},
                 {L::Japanese, 6},
                 {L::Spanish, 7},
                 {L::Portuguese, 8},
                 {L::Russian, 9},
                 {L::Indonesian, 10},
                 {L::German, 1},
                 {L::Other, 1},
                 {L::Unknown, 1}};
    for (const auto& c : cases) {
        engine::Device::SetSystemLanguage(c.lang);
        EXPECT_EQ(UserData().languageIndex, c.index) << static_cast<int>(c.lang);
    }
}

TEST_F(UserDataRules, GoldChangesReportTheBalanceAsAUserProperty) {
    struct Capture : AnalyticsSink {
        std::vector<std::pair<std::string, std::string>>* props;
        std::string Start(const AnalyticsStartOptions&) override { return "available"; }
        void LogEvent(std::string_view, const std::vector<AnalyticsParam>&) override {}
        void SetUserProperty(std::string_view k, std::string_view v) override { props->emplace_back(k, v); }
        std::string DistinctId() override { return "x"; }
    };
    std::vector<std::pair<std::string, std::string>> props;
    auto sink = std::make_unique<Capture>();
    sink->props = &props;
    AnalyticsServices::InstallSecond(std::move(sink));
    InstallGameLinks();  // the diamond total reaches analytics through the app's link
    UserData d;
    d.UpdateGoldNum(150);
    d.UpdateGoldNum(-200);  // more than the balance: it stops at zero
    EXPECT_EQ(d.goldCost, 0);
    EXPECT_EQ(props, (std::vector<std::pair<std::string, std::string>>{{"coin_total", "150"}, {"coin_total", "0"}}));
}

TEST_F(UserDataRules, ValuesOutOfRangeAreClampedOnRead) {
    const struct {
        const char* json;
        float volume, sensitivity;
        int stars, fragments;
    } cases[] = {
        {R"({"soundVolmue": 1e30, "sensitivityVal": -1e30})", 1.0f, 2.0f, 0, 0},
        {R"({"soundVolmue": -3, "sensitivityVal": 1e39})", 0.0f, 8.0f, 0, 0},  // 1e39 is no float: default kept
        {R"({"soundVolmue": 0.25, "sensitivityVal": 12.5})", 0.25f, 12.5f, 0, 0},
        {R"({"starCount": -7, "curFragment": -1})", 1.0f, 8.0f, 0, 0},
        {R"({"starCount": 44, "curFragment": 3})", 1.0f, 8.0f, 44, 3},
    };
    for (const auto& c : cases) {
        UserData d;
        d.FromJson(nlohmann::ordered_json::parse(c.json));
        EXPECT_FLOAT_EQ(d.soundVolmue, c.volume) << c.json;
        EXPECT_FLOAT_EQ(d.sensitivityVal, c.sensitivity) << c.json;
        EXPECT_EQ(d.starCount, c.stars) << c.json;
        EXPECT_EQ(d.curFragment, c.fragments) << c.json;
    }
}

TEST_F(UserDataRules, DamagedDailyCountersStarsAndRepeatedIdsAreMendedOnRead) {
    // The daily counter's values in use stay; others become the nearest one in use, never
    // more than two plays.
    const struct {
        int stored, read;
    } daily[] = {{0, 0},   {10, 10}, {11, 11}, {20, 20}, {21, 21},         {99, 21},
                 {25, 21}, {30, 20}, {5, 0},   {-7, 0},  {2147483647, 21}, {-2147483647 - 1, 0}};
    for (const auto& c : daily) {
        UserData d;
        d.FromJson({{"dailyState", c.stored}});
        EXPECT_EQ(d.dailyState, c.read) << c.stored;
    }

    UserData d;
    d.FromJson(nlohmann::ordered_json::parse(R"({
        "songList": [{"songID": 1004, "star": 99, "score": 10, "hitCount": 5, "playedOnly": true},
                     {"songID": 1010, "star": -2, "score": 7, "hitCount": 3, "playedOnly": false},
                     {"songID": 1004, "star": 1, "score": 900, "hitCount": 2, "playedOnly": false}],
        "playerList": [1, 25, 1, 25, 3], "sceneList": [1, 1],
        "collectionList": [1004, 1010, 1004, 1004], "dailyList": [1010, 1010, 1011]})"));
    ASSERT_EQ(d.songList.size(), 2u);
    EXPECT_EQ(d.GetSongStar(1004), 3);
    EXPECT_EQ(d.GetSongScore(1004), 900);
    EXPECT_EQ(d.GetSongHitNum(1004), 5);
    EXPECT_TRUE(d.GainedSong(1004)) << "one of the records was gained";
    EXPECT_EQ(d.GetSongStar(1010), 0);
    EXPECT_EQ(d.playerList, (std::vector<int>{1, 25, 3}));
    EXPECT_EQ(d.sceneList, (std::vector<int>{1}));
    EXPECT_EQ(d.collectionList, (std::vector<int>{1004, 1010}));
    EXPECT_EQ(d.dailyList, (std::vector<int>{1010, 1011}));
    // A favourite taken out is out.
    d.DeleteCollection(1004);
    EXPECT_FALSE(d.IsExistCollection(1004));
    // A new daily set is stored as it reads back.
    d.UpdateDailyList({1012, 1012, 1013});
    EXPECT_EQ(d.dailyList, (std::vector<int>{1012, 1013}));
}

TEST_F(UserDataRules, CountersStopAtTheEndOfTheirRangeInsteadOfWrapping) {
    UserData d;
    d.goldCost = std::numeric_limits<int>::max() - 5;
    d.UpdateGoldNum(40);  // one run's diamonds
    EXPECT_EQ(d.goldCost, std::numeric_limits<int>::max());
    d.UpdateGoldNum(-10);
    EXPECT_EQ(d.goldCost, std::numeric_limits<int>::max() - 10);
    d.totalStarCount = std::numeric_limits<int>::max();
    d.UpdateTotalStar(3);
    EXPECT_EQ(d.totalStarCount, std::numeric_limits<int>::max());
    d.playGameCount = std::numeric_limits<int>::max();
    d.UpdatePlayGameCount();
    EXPECT_EQ(d.playGameCount, std::numeric_limits<int>::max());
    // The saved record reads back the same, never as a negative number.
    UserData back;
    back.FromJson(d.ToJson());
    EXPECT_EQ(back.goldCost, d.goldCost);
}
