// The song catalogue's queries against a small catalogue and a fresh save, where every
// song of lock state 0-3 is owned and event songs (lock state 4) only once gained.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "DataFixture.h"
#include "data/SongCommonData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using engine::LogCapture;
using engine::LogLevel;

// Checks how the catalogue picks, orders and looks up songs, by asking the manager for ids and
// comparing them with eight hand-made rows. The fixture writes those rows before each test, and
// the answers then depend on that table plus the save in UserDataCtrl. Tests change ownership,
// stars, the last song or the daily list through the save and ask again, so the order of steps
// inside a test matters. Random picks are seeded first, which makes their counts repeatable.
class SongListManagerTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        MinimalTables();
        // The fourth column is the lock state, the last one marks a withdrawn song, and the one
        // before it holds the themes, split by "|". Level and tag spellings vary in case on
        // purpose of the hardest-song check: 1025 is "HARD" and "hot".
        Table("CSV/song_list", std::string(kSongHeader) +
                                   "1004,Hello,0,0,c4,A,100,Easy,63,0,,0,0,,1,0\n"
                                   "1001,Tide,300,1,c1,B,118,Normal,64,1,HoT,2,0,,2|5,0\n"
                                   "1058,Ember,0,4,c58,Q,148,Hard,65,1,,0,0,quor,6,0\n"
                                   "1009,Satellite,600,1,c9,C,140,hard,65,1,,1,0,,4,0\n"
                                   "1060,Mixtape,0,4,c60,L,120,Normal,64,1,,0,0,,3,1\n"
                                   "1025,Fever,300,3,c25,S,138,HARD,65,1,hot,0,0,,4,1\n"
                                   "1062,Hollow,0,4,c62,Q,96,Normal,64,0,piano,0,0,quor,7|5,0\n"
                                   "1020,Windows,250,2,c20,O,114,Easy,63,1,,0,0,,,0\n");
    }
    // Keeps the order of the rows, so comparisons check order too. The pointers must not be null.
    static std::vector<int> Ids(const std::vector<const SongList*>& rows) {
        std::vector<int> ids;
        for (const SongList* r : rows) ids.push_back(r->id);
        return ids;
    }
};

TEST_F(SongListManagerTest, WithdrawnSongsAreListedOnlyForTheirOwners) {
    auto& m = SongListManager::Instance();
    LogCapture log;
    // 1025 is withdrawn but owned (lock state 3); 1060 is a withdrawn event song not gained.
    EXPECT_EQ(Ids(m.GetSongList()), (std::vector<int>{1004, 1001, 1058, 1009, 1025, 1062, 1020}));
    EXPECT_TRUE(log.Has(LogLevel::Info, "expired song Mixtape"));
    UserDataCtrl::Instance().AddSongData(1060);
    // Gaining 1060 adds the one row that was held back: 7 + 1 = 8.
    EXPECT_EQ(m.GetSongList().size(), 8u);
}

TEST_F(SongListManagerTest, LookupsByIdAndPosition) {
    auto& m = SongListManager::Instance();
    // Positions here count from 1 over the whole table, including the unlisted 1060, so 0 is free
    // to mean an unknown id.
    EXPECT_EQ(m.GetSongIndexByID(1004), 1);
    EXPECT_EQ(m.GetSongIndexByID(1020), 8);
    EXPECT_EQ(m.GetSongIndexByID(7777), 0);
    EXPECT_EQ(m.GetSongIcon(1009), "c9");
    EXPECT_EQ(m.GetSongCost(1009), 600);
    // This index counts from 0, unlike the position above: 2 is the third row, and 8 is one past
    // the end.
    EXPECT_EQ(m.GetSongByIndex(2)->id, 1058);
    EXPECT_EQ(m.GetSongByIndex(8), nullptr);
    EXPECT_TRUE(m.GetDownLoadState(1062));
    EXPECT_FALSE(m.GetDownLoadState(1001));
    LogCapture log;
    EXPECT_EQ(m.GetSongByID(7777), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "the id not in the dic7777"));
}

TEST_F(SongListManagerTest, NextSongSkipsEventSongsAndWraps) {
    auto& m = SongListManager::Instance();
    const struct {
        int from, next;
    } cases[] = {
        {1004, 1001}, {1001, 1009}, {1009, 1025}, {1025, 1020}, {1020, 1004}, {1058, 1004},
    };
    for (const auto& c : cases) {
        const SongList* next = m.GetNextSongByID(c.from);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->id, c.next) << "after " << c.from;
    }
}

TEST_F(SongListManagerTest, RecommendationFallsBackToTheLastPlayedSong) {
    // Every buyable song is owned from the start, so the last played song is recommended.
    auto& user = UserDataCtrl::Instance();
    EXPECT_EQ(SongListManager::Instance().GetRecommendSong()->id, user.LastSongID());
    user.RecordeSongID(1009);
    EXPECT_EQ(SongListManager::Instance().GetRecommendSong()->id, 1009);
}

TEST_F(SongListManagerTest, DailySongsAvoidTheSavedDailyList) {
    auto& user = UserDataCtrl::Instance();
    user.UpdateDailyList({1004, 1001, 1058, 1060, 1025, 1062});
    for (int seed = 1; seed <= 10; ++seed) {
        engine::Random::Seed(static_cast<std::uint64_t>(seed));
        auto ids = Ids(SongListManager::Instance().GetDailySongArr());
        // The draw order depends on the seed, so only the set is compared. Six of the eight ids
        // are saved, which leaves just 1009 and 1020, fewer than the three given for an empty
        // list.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (std::vector<int>{1009, 1020}));
    }
    user.UpdateDailyList({});
    EXPECT_EQ(SongListManager::Instance().GetDailySongArr().size(), 3u);
}

TEST_F(SongListManagerTest, HardestAndLeastStarredOwnedSongs) {
    auto& m = SongListManager::Instance();
    auto& user = UserDataCtrl::Instance();
    // Hard + hot in any case wins (1025), even withdrawn; the event songs are not owned.
    EXPECT_EQ(m.GetLevelSongID(), 1025);
    // Fewest stars, then earliest: all at 0 stars, so the first row.
    EXPECT_EQ(m.GetStarSongID(), 1004);
    // With 1004 at one star, the next owned row still at zero is 1001.
    user.UpdateSongData(1004, 1, 10, 10);
    EXPECT_EQ(m.GetStarSongID(), 1001);
    for (int id : {1001, 1009, 1025, 1020}) user.UpdateSongData(id, 2, 10, 10);
    EXPECT_EQ(m.GetStarSongID(), 1004);  // one star beats two
    user.AddSongData(1058);
    EXPECT_EQ(m.GetStarSongID(), 1058);  // gained, never played: 0 stars
}

TEST_F(SongListManagerTest, UnlockAndEventPicks) {
    auto& m = SongListManager::Instance();
    EXPECT_EQ(m.GetRandomUnlockSong(), -1);  // every song of lock state 1-3 is owned
    // Unlike the random pick, this one still names a song when nothing is left to unlock.
    EXPECT_EQ(m.GetUnlockSong(), 1004);
    std::map<int, int> seen;
    engine::Random::Seed(3);
    for (int i = 0; i < 200; ++i) ++seen[m.GetRandomActivitySongId()];
    // Only 1058 and 1062 turn up, as event song 1060 is withdrawn. The size is read first because
    // operator[] below would insert a missing id.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[1058], 50);
    EXPECT_GT(seen[1062], 50);
}

TEST_F(SongListManagerTest, SceneOfASongIsOneOfItsThemes) {
    auto& m = SongListManager::Instance();
    std::map<int, int> seen;
    engine::Random::Seed(11);
    for (int i = 0; i < 400; ++i) ++seen[m.getSceneId(1001)];
    ASSERT_EQ(seen.size(), 2u);
    // An even split of 400 draws over themes 2 and 5 gives about 200 each, so 150 leaves room for
    // chance.
    EXPECT_GT(seen[2], 150);
    EXPECT_GT(seen[5], 150);
    EXPECT_EQ(m.getSceneId(1004), 1);
    EXPECT_EQ(m.getSceneId(1020), -1);  // no themes
}

TEST_F(SongListManagerTest, MusicIsLocalWhenPackagedOrDownloaded) {
    EXPECT_TRUE(SongCommonData::InStreaming(1004));
    EXPECT_TRUE(SongCommonData::InLocal(1004));
    EXPECT_FALSE(SongCommonData::InLocal(1001));
    std::filesystem::create_directories(Root() / "save" / "mp3");
    // One byte is enough, since the lookup does not need playable music. The temporary stream
    // closes at the end of the statement, before the checks.
    std::ofstream(Root() / "save" / "mp3" / "1001.mp3") << "x";
    EXPECT_EQ(SongCommonData::LocalPath(1001), (Root() / "save" / "mp3" / "1001.mp3").string());
    EXPECT_TRUE(SongCommonData::InLocal(1001));
    EXPECT_FALSE(SongCommonData::InStreaming(1001));
}
