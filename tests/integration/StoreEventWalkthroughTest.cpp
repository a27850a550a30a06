// A returning player's visit to the store and the collaboration event on the real
// executable: the free gift saved before its icons land, a ball and a theme picked and
// equipped in the skins list, the next run (a collaboration song) played with them, and
// the event screen's claims of the tasks that run completed and of the first prize.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "IntegrationSupport.h"

namespace fs = std::filesystem;
using namespace walkthrough;

namespace {

const std::string kTasks = "press QuorPanel/Anchor/Top/DailyList/Viewport/Content/";

TEST(StoreEventWalkthrough, GiftSkinsTheNextRunAndTheEventsClaims) {
    TempDir dir;
    const fs::path data = dir.path / "save";
    const std::int64_t day = LocalTime(2026, 3, 11, 9);
    // A first run of song 1004 the day before: a returning player.
    Session(dir.path, data, "first", LocalTime(2026, 3, 10, 18), "",
            {"--song", "1004", "--autoplay", "perfect", "--until", "120"});
    const int gold0 = SaveRecord(data)["goldCost"];

    // The store's free gift; the game quits while its icons are still in the air.
    const auto gift = Session(dir.path, data, "gift", day,
                              At(5, "press SignPanel/Anchor/CloseBtn") + At(6, "press SongPanel/Anchor/ShopBtn") +
                                  At(7.5, "press ShopPanel/DailyBG/ReceiveBtn") + At(7.6, "quit"),
                              {"--autoplay", "perfect"});
    EXPECT_TRUE(gift["errors"].empty()) << gift["errors"].dump();
    EXPECT_EQ(SaveRecord(data)["goldCost"], gold0 + 50) << "saved before the icons land";

    // Skins: ball 3 and theme 5 equipped, then a collaboration song from its tab.
    const std::string skins =
        At(4, "press SongPanel/Anchor/ShopBtn") + At(5, "press ShopPanel/BallBG/ReceiveBtn") +
        At(6, "press ShopList/ItemList/Viewport/Content/3") + At(7, "press ShopList/EquipPlayerBtn") +
        At(8, "press ShopList/SceneBtn") + At(9, "press ShopList/ItemList/SceneViewport/Content/5") +
        At(10, "press ShopList/EquipSceneBtn") + At(11, "press ShopList/CloseBtn") +
        At(12, "press SongPanel/Anchor/MusicBtn") + At(13, "press SongPanel/Anchor/SongList/tab/QuorBtn") +
        At(14, "press QuorViewport/Content/1063/PlayBtn") + At(150, "quit");
    const auto run = Session(dir.path, data, "run", day, skins, {"--autoplay", "perfect", "--until", "160"});
    EXPECT_TRUE(run["errors"].empty()) << run["errors"].dump();
    ASSERT_EQ(run["runs"].size(), 1u) << run["runs"].dump();
    const auto& r = run["runs"][0];
    EXPECT_EQ(r["song"], 1063);
    EXPECT_EQ(r["outcome"], "finished");
    EXPECT_EQ(r["ball"], 3) << "the ball equipped in the list";
    EXPECT_EQ(r["scene"], 5) << "the theme equipped in the list, not the song's own";
    EXPECT_TRUE(Opened(run, "CelebratePanel"));
    const auto afterRun = SaveRecord(data);
    EXPECT_EQ(afterRun["playerID"], 3);
    EXPECT_EQ(afterRun["sceneID"], 5);
    // The run counted toward today's tasks: one collaboration song, and three stars on one.
    ASSERT_EQ(r["stars"], 3);
    EXPECT_EQ(afterRun["quorTaskList"], nlohmann::json({1, 1, 0, 0, 1}));

    // The event screen: the three-star task and today's log-in claimed (10 points), which
    // reach the first prize; its 500 gold is saved with the claim.
    const int gold1 = afterRun["goldCost"];
    const auto event = Session(dir.path, data, "event", day + 600,
                               At(4, kTasks + "Task2/ReceiveBtn") + At(4.5, kTasks + "Task5/ReceiveBtn") +
                                   At(5, "press QuorPanel/Anchor/Bottom/RewardBG/RewardBtn1") + At(6, "quit"),
                               {"--autoplay", "perfect", "--open-panel", "QuorPanel"});
    EXPECT_TRUE(event["errors"].empty()) << event["errors"].dump();
    EXPECT_TRUE(Opened(event, "QuorPanel"));
    EXPECT_TRUE(Opened(event, "RewardPanel"));
    const auto end = SaveRecord(data);
    EXPECT_EQ(end["quorTaskList"], nlohmann::json({1, -1, 0, 0, -1}));
    EXPECT_EQ(end["quorPoint"], 10);
    EXPECT_EQ(end["quorPrizeList"], nlohmann::json({1}));
    EXPECT_EQ(end["goldCost"], gold1 + 500);
}

TEST(StoreEventWalkthrough, TheFreeGiftComesBackAtMidnightWithinOneSession) {
    TempDir dir;
    const fs::path data = dir.path / "save";
    Session(dir.path, data, "first", LocalTime(2026, 3, 10, 18), "",
            {"--song", "1004", "--autoplay", "perfect", "--until", "120"});
    const int gold0 = SaveRecord(data)["goldCost"];
    // Ten seconds before midnight; the clock follows the game's time.
    const std::int64_t late = LocalTime(2026, 3, 12, 0) - 10;
    const std::string script = At(4, "press SignPanel/Anchor/CloseBtn") + At(5, "press SongPanel/Anchor/ShopBtn") +
                               At(6, "press ShopPanel/DailyBG/ReceiveBtn") + At(7, "press SongPanel/Anchor/MusicBtn") +
                               At(12, "press SongPanel/Anchor/ShopBtn") + At(13, "press ShopPanel/DailyBG/ReceiveBtn") +
                               At(14, "quit");
    const auto r = Session(dir.path, data, "midnight", late, script);
    EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump();
    const auto save = SaveRecord(data);
    EXPECT_EQ(save["goldCost"], gold0 + 50 + 50) << "one free gift on each side of midnight";
    EXPECT_GE(static_cast<std::int64_t>(save["shopDailyTime"]), LocalTime(2026, 3, 12, 0));
}

}  // namespace
