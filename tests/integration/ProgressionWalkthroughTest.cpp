// A returning player's days on the real executable: the home entry's sign-in, the stars of
// a run flown into the pass badge, pass claims (a ball owned even with its dialog closed),
// the pass chest, the sign-in's doubled gold by video the next days, the rating prompt once
// it is due, and a kill while the sign-in gold flies.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <thread>

#include "IntegrationSupport.h"

namespace fs = std::filesystem;
using namespace walkthrough;

namespace {

// A player back after a first run of song 1004 (three stars pending for the pass).
fs::path ReturningPlayer(const fs::path& dir, std::int64_t now) {
    const fs::path data = dir / "save";
    Session(dir, data, "first", now, "", {"--song", "1004", "--autoplay", "perfect", "--until", "120"});
    return data;
}

const nlohmann::json* PassRow(const nlohmann::json& save, int lv) {
    for (const auto& p : save["passItemList"])
        if (p["lv"] == lv) return &p;
    return nullptr;
}

const std::string kPassRow = "press PassPanel/Anchor/PassList/Viewport/Content/PassItem_";

TEST(ProgressionWalkthrough, AReturningPlayersDays) {
    TempDir dir;
    const fs::path data = ReturningPlayer(dir.path, LocalTime(2026, 3, 10, 18));
    const auto start = SaveRecord(data);
    ASSERT_EQ(start["obtainedStar"], 3);
    const int gold0 = start["goldCost"];

    // Day 1: the sign-in greets the player; claimed, the stars fly into the badge (level 2
    // to 3); the pass screen reveals level 2 and claims level 1's free gold, level 2's premium ball (its dialog
    // closed without receiving) and level 2's free chest, which opens and pays by itself.
    const std::string day1 = At(5, "press SignPanel/Anchor/ReceiveBtn") +
                             At(9, "press SongPanel/Anchor/SongList/PassBtn") +
                             At(11, kPassRow + "1/FreeIconBG/FreeClaimBtn") + At(14, kPassRow + "2/PassClaimBtn") +
                             At(19, "press RewardPanel/Anchor/SongBG/CloseBtn") +
                             At(20, kPassRow + "2/FreeIconBG/FreeClaimBtn") + At(32, "quit");
    const auto r1 = Session(dir.path, data, "day1", LocalTime(2026, 3, 11, 9), day1);
    EXPECT_TRUE(r1["errors"].empty()) << r1["errors"].dump();
    EXPECT_TRUE(Opened(r1, "SignPanel"));
    EXPECT_TRUE(Opened(r1, "PassPanel"));
    EXPECT_TRUE(Opened(r1, "RewardPanel"));
    const auto s1 = SaveRecord(data);
    EXPECT_EQ(s1["signDay"], 1);
    EXPECT_EQ(s1["obtainedStar"], 0);
    EXPECT_EQ(s1["totalStarCount"], 3);
    EXPECT_EQ((*PassRow(s1, 1))["freeDrawState"], 2);
    EXPECT_EQ((*PassRow(s1, 2))["passDrawState"], 2);
    EXPECT_EQ((*PassRow(s1, 2))["freeDrawState"], 2);
    const auto& balls = s1["playerList"];
    EXPECT_NE(std::find(balls.begin(), balls.end(), 21), balls.end()) << "the pass ball is owned";
    EXPECT_EQ(s1["chestState"], 0) << "the chest's prize was paid";
    EXPECT_GE(static_cast<int>(s1["goldCost"]), gold0 + 100 + 100);

    // Day 2: the song day (every song owned: 400 gold).
    const int gold1 = s1["goldCost"];
    Session(dir.path, data, "day2", LocalTime(2026, 3, 12, 9),
            At(5, "press SignPanel/Anchor/ReceiveBtn") + At(7, "quit"));
    const auto s2 = SaveRecord(data);
    EXPECT_EQ(s2["signDay"], 2);
    EXPECT_TRUE(s2["goldCost"] == gold1 + 400 || s2["songList"].size() > s1["songList"].size());

    // Day 3: the greeting closed, the sign-in button later (a video ready by then), the
    // video doubles the day's gold: 600 in place of 300, once.
    const int gold2 = s2["goldCost"];
    const std::string day3 = At(5, "press SignPanel/Anchor/CloseBtn") +
                             At(15, "press SongPanel/Anchor/SongList/SignAnchor/SignBtn") +
                             At(16.5, "press SignPanel/Anchor/ADBtn") + At(32, "quit");
    Session(dir.path, data, "day3", LocalTime(2026, 3, 13, 9), day3);
    const auto s3 = SaveRecord(data);
    EXPECT_EQ(s3["signDay"], 3);
    EXPECT_EQ(s3["goldCost"], gold2 + 600);
}

TEST(ProgressionWalkthrough, TheRatingPromptComesWhenDueAfterTheSignInAndFiveStarsOpenTheStorePage) {
    TempDir dir;
    const std::int64_t day = LocalTime(2026, 3, 10, 18);
    const fs::path data = ReturningPlayer(dir.path, day);
    // One three-star result so far: not yet due. The sign-in greets the player first.
    const auto r1 =
        Session(dir.path, data, "entry1", day + 600, At(5, "press SignPanel/Anchor/CloseBtn") + At(7, "quit"));
    EXPECT_TRUE(Opened(r1, "SignPanel"));
    EXPECT_FALSE(Opened(r1, "GradePanel"));
    // Later that day, two three-star runs in one session (the count starts again at every
    // start-up), then home: the sign-in was shown today, so the rating prompt comes; five
    // stars and the confirm button open the store page.
    const auto r2 = Session(
        dir.path, data, "entry2", day + 1800,
        At(78, "press CelebratePanel/Anchor/RestartBtn") + At(156, "press CelebratePanel/Anchor/HomeBtn") +
            At(160, "press GradePanel/Anchor/bg/5") + At(161, "press GradePanel/Anchor/ConfirmBtn") + At(163, "quit"),
        {"--song", "1004", "--autoplay", "perfect"});
    ASSERT_EQ(r2["runs"].size(), 2u);
    for (const auto& run : r2["runs"]) EXPECT_EQ(run["stars"], 3);
    EXPECT_FALSE(Opened(r2, "SignPanel"));
    ASSERT_TRUE(Opened(r2, "GradePanel"));
    ASSERT_TRUE(r2.contains("urls")) << r2.dump().substr(0, 2000);
    EXPECT_EQ(r2["urls"][0]["url"], "market://details?id=com.morvane.zimvora");
    EXPECT_TRUE(r2["errors"].empty()) << r2["errors"].dump();
    const auto s2 = SaveRecord(data);
    EXPECT_EQ(s2["starCount"], 0) << "the count starts again once the prompt has shown";
    EXPECT_EQ(s2["gradeCount"], 1);
}

TEST(ProgressionWalkthrough, KilledWhileTheSignInGoldFliesTheGoldIsThereOnce) {
    TempDir dir;
    const fs::path data = ReturningPlayer(dir.path, LocalTime(2026, 3, 10, 18));
    const int gold0 = SaveRecord(data)["goldCost"];
    const fs::path marker = dir.path / "marker.png";
    const fs::path scriptFile = dir.path / "kill.txt";
    // The icons fly for 0.7 s after the claim: the marker frame is in the middle of it.
    std::ofstream(scriptFile) << At(5, "press SignPanel/Anchor/ReceiveBtn") << At(5.3, "shot " + marker.string())
                              << At(60, "quit");
    const std::string now = std::to_string(LocalTime(2026, 3, 11, 9));
    GameProcess game({"--headless", "--data-dir", data.string(), "--now", now, "--script", scriptFile.string()}, "",
                     [] { setenv("SDL_VIDEODRIVER", "offscreen", 1); });
    ASSERT_GT(game.pid, 0);
    ASSERT_TRUE(WaitForFile(marker, 60));
    ASSERT_TRUE(game.Kill());
    const auto killed = SaveRecord(data);
    EXPECT_EQ(killed["goldCost"], gold0 + 100) << "credited before the icons flew";
    EXPECT_EQ(killed["signDay"], 1);

    // The next start the same day: the gold is there once and no sign-in greets the player.
    const auto next = Session(dir.path, data, "next", LocalTime(2026, 3, 11, 10), At(6, "quit"));
    EXPECT_FALSE(Opened(next, "SignPanel"));
    const auto after = SaveRecord(data);
    EXPECT_EQ(after["goldCost"], gold0 + 100);
    EXPECT_EQ(after["signDay"], 1);
}

}  // namespace
