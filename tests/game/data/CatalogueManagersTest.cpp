// The five table managers: lookups, recommendations, random skin, colours, chest draws and
// pass levels, against small fixture tables and a fresh save.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "DataFixture.h"
#include "data/PassSeason.h"
#include "data/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {
// Every skin table in this file is this header plus rows of twelve fields in the same order. The
// trailing comma of most rows is an empty activityId.
const char* kPlayerHeader = "id,icon,name,path,lockType,cost,jewel,score,state,recommendVal,abcost,activityId\n";
}

// Runs the base set-up first, then writes the minimal tables. A test's own Table call comes later
// still, so its rows are the ones the manager is seen to read.
class PlayerInfoManagerTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        MinimalTables();
    }
};

// Covers hits and misses by id. GetIndexById gives the zero-based row, so id 2 is index 1, and an
// unknown id gives -1 instead of an empty value.
TEST_F(PlayerInfoManagerTest, LookupsAndMissingIds) {
    Table("CSV/player_list", std::string(kPlayerHeader) +
                                 "1,b1,Classic,Player_1,0,0,0,0,0,100,0,\n"
                                 "2,b2,Owl,Player_2,1,300,2,3,1,1,0,x\n");
    auto& m = PlayerInfoManager::Instance();
    EXPECT_EQ(m.GetPlayerPathByID(2), "Player_2");
    EXPECT_EQ(m.GetPlayerIconByID(2), "b2");
    EXPECT_EQ(m.GetPlayerRotateState(2), 1);
    EXPECT_EQ(m.GetJewelValueByID(2), 300);  // the price, not the bonus
    EXPECT_EQ(m.GetLockTypeById(2), 1);
    EXPECT_EQ(m.GetIndexById(2), 1);
    EXPECT_EQ(m.GetIndexById(5), -1);
    // The two failing lookups use different ids, 99 and 98, so each error line can be tied to its
    // own call. A skin lookup returns a null pointer on a miss, a path lookup an empty optional.
    LogCapture log;
    EXPECT_EQ(m.GetPlayerInfoByID(99), nullptr);
    EXPECT_FALSE(m.GetPlayerPathByID(98).has_value());
    EXPECT_TRUE(log.Has(LogLevel::Error, "the id is not in the excel99"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "the id is not in the excel98"));
}

// Among skins not yet owned, the lowest recommendVal wins. The return value is the row index and
// the out parameter receives the id, so the two differ by one in this table.
TEST_F(PlayerInfoManagerTest, RecommendationSkipsOwnedSkinsAndFallsBackToTheEquippedOne) {
    Table("CSV/player_list", std::string(kPlayerHeader) +
                                 "1,b1,Classic,Player_1,0,0,0,0,0,100,0,\n"
                                 "2,b2,A,Player_2,5,0,0,0,0,3,0,\n"
                                 "3,b3,B,Player_3,5,0,0,0,0,3,0,\n"
                                 "4,b4,C,Player_4,4,0,0,0,0,1,0,\n"
                                 "5,b5,D,Player_5,1,100,0,0,0,0,0,\n");  // rank 0 but owned (lock 1)
    auto& m = PlayerInfoManager::Instance();
    auto& user = UserDataCtrl::Instance();
    // Starts at a value no row has, so the check on it below shows that the call wrote the id.
    int cur = -7;
    // The ranks in row order are 100, 3, 3, 1 and 0. Skin 5 has the 0 but counts as owned, so the
    // 1 of skin 4 wins: index 3, id 4.
    EXPECT_EQ(m.GetRecommendPlayerIndex(cur), 3);
    EXPECT_EQ(cur, 4);
    user.AddPlayer(4);
    EXPECT_EQ(m.GetRecommendPlayerIndex(cur), 1);  // tie of rank 3: the earlier row
    EXPECT_EQ(cur, 2);
    user.AddPlayer(2);
    user.AddPlayer(3);
    // Equips the last row, so the fallback is told apart from a default of the first skin: index
    // 4, id 5.
    user.UpdatePlayerID(5);
    EXPECT_EQ(m.GetRecommendPlayerIndex(cur), 4);  // everything owned: the equipped skin
    EXPECT_EQ(cur, 5);
}

// With no rows there is no index to give, yet the out parameter still receives the equipped id
// from the save. A caller has to check for -1 before using the index.
TEST_F(PlayerInfoManagerTest, HeaderOnlyTableRecommendsTheEquippedSkinAtIndexMinusOne) {
    Table("CSV/player_list", kPlayerHeader);
    int cur = 0;
    EXPECT_EQ(PlayerInfoManager::Instance().GetRecommendPlayerIndex(cur), -1);
    EXPECT_EQ(cur, UserDataCtrl::Instance().PlayerID());
    EXPECT_EQ(PlayerInfoManager::Instance().GetRandomPlayer(), -1);
}

TEST_F(PlayerInfoManagerTest, RandomRewardSkinIsOnlyEverAnUnownedGoldOrAdSkin) {
    // Lock kinds 1 and 2 are owned from the start, so a reward never finds one.
    Table("CSV/player_list", std::string(kPlayerHeader) +
                                 "1,b1,Classic,Player_1,0,0,0,0,0,100,0,\n"
                                 "2,b2,A,Player_2,1,300,0,0,0,1,0,\n"
                                 "3,b3,B,Player_3,2,0,0,0,0,2,0,\n"
                                 "4,b4,C,Player_4,5,0,0,0,0,3,0,\n");
    // Repeats with twenty seeds, because a result that depended on the draw could give -1 by luck
    // with one seed.
    for (int seed = 1; seed <= 20; ++seed) {
        engine::Random::Seed(static_cast<std::uint64_t>(seed));
        EXPECT_EQ(PlayerInfoManager::Instance().GetRandomPlayer(), -1);
    }
}

// Four themes with gaps in their ids, so that a row index cannot pass for an id. The colour lists
// cover a full list, a short one, an empty one and one with an unreadable piece.
class SceneListManagerTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        MinimalTables();
        Table("CSV/scene_list",
              "id,icon,name,path,lockType,cost,colorState,recommendVal,abcost,colorType\n"
              "1,s1,Grid,Scene_1,0,0,0,100,0,1|2|3\n"
              "4,s4,Pulse,Scene_4,4,0,0,2,0,4|6\n"
              "6,s6,Club,Scene_6,5,900,0,1,0,\n"
              "7,s7,Lake,Scene_7,1,1200,0,0,0,x|5\n");
    }
};

// colorType is split at "|" and indexed by texture. Whatever yields no number falls back to colour
// 1: index 2 of "4|6" is past the end, theme 6 has an empty list, the "x" of theme 7 is no number,
// and -1 is out of range.
TEST_F(SceneListManagerTest, ColourTypesPerTexture) {
    auto& m = SceneListManager::Instance();
    const struct {
        int id, index, colour;
    } cases[] = {
        {4, 0, 4}, {4, 1, 6}, {4, 2, 1}, {1, 2, 3}, {6, 0, 1}, {7, 0, 1}, {7, 1, 5}, {4, -1, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(m.GetColorTypeById(c.id, c.index), c.colour) << c.id << "/" << c.index;
}

TEST_F(SceneListManagerTest, LookupsAndRecommendation) {
    auto& m = SceneListManager::Instance();
    EXPECT_EQ(m.GetScenePath(6), "Scene_6");
    EXPECT_EQ(m.GetJewelValueById(6), 900);
    EXPECT_EQ(m.GetLockTypeById(4), 4);
    EXPECT_EQ(m.GetSceneIndexById(7), 3);
    EXPECT_EQ(m.GetSceneIndexById(2), -1);
    int scene = 0;
    // Theme 7 has the lower rank 0 but lock type 1, so it is passed over as owned, just as with
    // the skins.
    EXPECT_EQ(m.GetRecommendScene(scene), 2);  // theme 6: rank 1, not owned
    EXPECT_EQ(scene, 6);
    // Choosing a theme also makes it count as owned: the next recommendation skips theme 6 and
    // goes on to theme 4 with rank 2.
    UserDataCtrl::Instance().UpdateSceneID(6);
    EXPECT_EQ(m.GetRecommendScene(scene), 1);
    EXPECT_EQ(scene, 4);
    UserDataCtrl::Instance().UpdateSceneID(4);
    EXPECT_EQ(m.GetRecommendScene(scene), 1);  // all owned: the current theme
    EXPECT_EQ(scene, 4);
}

class ColorListManagerTest : public DataFixture {};

// Index 0 ignores its table row, here #FF0000. Six digits give an opaque colour, eight add the
// alpha, so #00E5FF80 has alpha 0x80.
TEST_F(ColorListManagerTest, IndexZeroIsFixedAndBadValuesAreTransparent) {
    Table("CSV/color",
          "id,colorName,colorValue\n0,Red,#FF0000\n1,Violet,#7C4DFF\n2,Half,#00E5FF80\n3,Bad,7C4DFF\n"
          "4,Worse,#12345\n");
    auto& m = ColorListManager::Instance();
    EXPECT_EQ(m.GetColorByIndex(0), engine::Color::FromBytes(0x4C, 0x4F, 0x59));
    EXPECT_EQ(m.GetColorByIndex(1), engine::Color::FromBytes(0x7C, 0x4D, 0xFF));
    EXPECT_EQ(m.GetColorByIndex(2), engine::Color::FromBytes(0x00, 0xE5, 0xFF, 0x80));
    EXPECT_EQ(m.GetColorByIndex(3), engine::Color::Clear());  // no "#"
    EXPECT_EQ(m.GetColorByIndex(4), engine::Color::Clear());
    // The capture begins after the malformed values were read, so the count of one below belongs
    // to the unknown index 40 alone.
    LogCapture log;
    EXPECT_EQ(m.GetColorByIndex(40), engine::Color::Clear());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// The weights are added up in field order and the first sum that reaches the draw decides. For 50,
// 30, 10, 5, 5 the sums are 50, 80, 90, 95 and 100, so draw 80 is still outcome 2 and draw 81 is
// outcome 3.
TEST(ChestListManager, DrawFollowsCumulativeWeights) {
    const Chest chest{1, 50, 30, 10, 5, 5};
    // Every draw from 1 to 100, by the range of draws that gives each outcome.
    const struct {
        int first, last, outcome;
    } ranges[] = {
        {1, 50, 1}, {51, 80, 2}, {81, 90, 3}, {91, 95, 4}, {96, 100, 5},
    };
    for (const auto& r : ranges)
        for (int draw = r.first; draw <= r.last; ++draw)
            EXPECT_EQ(ChestOutcome(chest, draw), r.outcome) << "draw " << draw;
    // These weights add up to 90, so draws 91 to 100 pass the last sum and fall back to outcome 1.
    const Chest short90{2, 40, 30, 10, 5, 5};
    for (int draw = 91; draw <= 100; ++draw) EXPECT_EQ(ChestOutcome(short90, draw), 1) << "draw " << draw;
    // An outcome of weight 0 must not be drawn. The sums are 0, 0, 50, 50 and 100, so draw 1 skips
    // to outcome 3 and draw 51 skips outcome 4 for 5.
    const Chest zeroFirst{3, 0, 0, 50, 0, 50};
    EXPECT_EQ(ChestOutcome(zeroFirst, 1), 3);
    EXPECT_EQ(ChestOutcome(zeroFirst, 51), 5);
}

class ChestDrawTest : public DataFixture {};

TEST_F(ChestDrawTest, SeededDrawsRepeatAndCoverEveryOutcome) {
    Table("CSV/chest_list", "id,gold1,gold2,gold3,ball,music\n1,50,30,10,5,5\n");
    // Reseeds on each call, so two calls must give the same 400 draws. That many draws leave room
    // for the two outcomes of weight 5 to turn up.
    auto draws = [] {
        std::vector<int> out;
        engine::Random::Seed(42);
        for (int i = 0; i < 400; ++i) out.push_back(ChestListManager::Instance().GetChestByType(1));
        return out;
    };
    const auto a = draws();
    EXPECT_EQ(a, draws());
    EXPECT_EQ(std::set<int>(a.begin(), a.end()), (std::set<int>{1, 2, 3, 4, 5}));
    LogCapture log;
    // An unknown chest id does not stop the draw: it logs an error and gives outcome 1.
    EXPECT_EQ(ChestListManager::Instance().GetChestByType(9), 1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "the id is not in the excel9"));
}

// Each of the three levels needs 3 stars, so they fill up at totals of 3, 6 and 9.
class PassListManagerTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        MinimalTables();
        Table("CSV/pass_list",
              "lv,freeType,freeValue,passType,passValue,starCount\n"
              "1,3,100,3,200,3\n2,6,1,2,21,3\n3,3,150,3,300,3\n");
    }
};

// Each level's starCount is taken off the total until the rest no longer fills a row, and the
// level after that row is returned. A total of 8 leaves 8 - 3 - 3 = 2 of 3 in the third row, so
// the result is level 4 with progress 2. From 9 on no row is left and the result is -1.
TEST_F(PassListManagerTest, LevelsFromStarTotals) {
    auto& m = PassListManager::Instance();
    const struct {
        int total, level, pro, lvStar;
    } cases[] = {
        {0, 2, 0, 3}, {2, 2, 2, 3}, {3, 3, 0, 3}, {5, 3, 2, 3}, {8, 4, 2, 3}, {9, -1, -5, -5}, {40, -1, -5, -5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.GetLevel(c.total), c.level) << c.total;
        // The value -5 shows whether the call wrote its out parameters. At a total of 9 or more
        // they must stay as they were, so callers set them beforehand.
        int pro = -5, lvStar = -5;
        EXPECT_EQ(m.GetLevel(c.total, pro, lvStar), c.level) << c.total;
        EXPECT_EQ(pro, c.pro) << c.total;
        EXPECT_EQ(lvStar, c.lvStar) << c.total;
    }
}

// A total of 4 fills row 19 and leaves 1 of 7 in row 20, but the progress comes back as 3 of 3, a
// full bar. A total of 12 reaches row 21 and still gives 21, not 22.
TEST_F(PassListManagerTest, LevelTwentyAndAboveIsReportedAsComplete) {
    Table("CSV/pass_list",
          "lv,freeType,freeValue,passType,passValue,starCount\n"
          "19,3,100,3,200,3\n20,3,100,3,200,7\n21,3,100,3,200,7\n");
    auto& m = PassListManager::Instance();
    EXPECT_EQ(m.GetLevel(0), 20);
    EXPECT_EQ(m.GetLevel(4), 21);
    EXPECT_EQ(m.GetLevel(12), 21);
    int pro = 0, lvStar = 0;
    EXPECT_EQ(m.GetLevel(4, pro, lvStar), 21);
    EXPECT_EQ(pro, 3);
    EXPECT_EQ(lvStar, 3);
}

// The overloads without a total take it from the save: 5 stars fill the first row and leave 2 of
// 3.
TEST_F(PassListManagerTest, SavedTotalDrivesTheLevel) {
    auto& m = PassListManager::Instance();
    UserDataCtrl::Instance().UpdateTotalStar(5);
    int pro = 0, lvStar = 0;
    EXPECT_EQ(m.GetLevel(), 3);
    EXPECT_EQ(m.GetLevel(pro, lvStar), 3);
    EXPECT_EQ(pro, 2);
    EXPECT_EQ(lvStar, 3);
}

// Builds the expected time in the machine's own zone, so the test holds wherever it runs. The -1
// lets mktime work out daylight saving time for that date.
std::int64_t LocalTime(int y, int mo, int d, int h, int mi) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

// The text must match the whole format and name a real date and time. A trailing zone, a missing
// time, hour 24 and a bare number of seconds are refused as much as 31 April is.
TEST(PassSeason, EndTimesAreLocalDatesAndAnythingElseIsRefused) {
    const struct {
        const char* text;
        std::int64_t end;  // 0: refused
    } cases[] = {
        {"2023-05-10 00:00", LocalTime(2023, 5, 10, 0, 0)},
        {"2027-01-31 23:59", LocalTime(2027, 1, 31, 23, 59)},
        {"2028-02-29 12:00", LocalTime(2028, 2, 29, 12, 0)},  // a leap day
        {"2027-02-29 12:00", 0},                              // not one
        {"2027-04-31 00:00", 0},
        {"2027-13-01 00:00", 0},
        {"2027-05-10 24:00", 0},
        {"2027-05-10", 0},
        {"2027-05-10 00:00 UTC", 0},
        {"1679702400", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        const auto end = PassSeason::ParseEnd(c.text);
        if (c.end)
            EXPECT_EQ(end, std::optional<std::int64_t>(c.end)) << c.text;
        else
            EXPECT_FALSE(end) << c.text;
    }
}

TEST_F(PassListManagerTest, TheSeasonWithTheHighestIdEndsThePassAndABadOneLeavesTheSavedEnd) {
    auto& user = UserDataCtrl::Instance();
    const std::int64_t stored = user.GetPassEndTime().timestamp;
    EXPECT_EQ(stored, UserData::DefaultPassEndTime()) << "no season table: the record's own end";

    // The higher id stands in the first row, so taking the last row would give the wrong end.
    Table("CSV/pass_season", "id,endTime\n2,2027-03-01 00:00\n1,2023-05-10 00:00\n");
    // Dispose follows each rewrite of the table, so that the next question about the season end
    // reads the new rows.
    PassListManager::Instance().Dispose();
    EXPECT_EQ(user.GetPassEndTime().timestamp, LocalTime(2027, 3, 1, 0, 0)) << "a new season is one more row";

    LogCapture log;
    Table("CSV/pass_season", "id,endTime\n1,2023-05-10 00:00\n3,next spring\n");
    PassListManager::Instance().Dispose();
    // Season 3 has the highest id but an unreadable end. The result falls back to the saved end
    // and not to season 1, whose date is readable.
    EXPECT_EQ(user.GetPassEndTime().timestamp, stored);
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "CSV/pass_season: season 3: the end \"next spring\" is not a date like 2023-05-10 00:00; the "
                        "saved season end is used"))
        << "the broken row is named";
}
