// The first minutes of a fresh install through the real executable: the loading screen's
// three-second start-up, then the first run's HUD; with --autoplay the bot starts the run
// by pressing the HUD's start area, dies where it is told to, and the death screen follows.
#include <gtest/gtest.h>

#include "IntegrationSupport.h"

namespace {

std::vector<std::string> Screens(const nlohmann::json& report) {
    std::vector<std::string> v;
    for (const auto& s : report["screens"])
        v.push_back(s.contains("open") ? "+" + s["open"].get<std::string>() : "-" + s["close"].get<std::string>());
    return v;
}

double TimeOf(const nlohmann::json& report, const std::string& key, const std::string& screen) {
    for (const auto& s : report["screens"])
        if (s.contains(key) && s[key] == screen) return s["t"].get<double>();
    return -1;
}

TEST(RunScreensStartup, AFreshInstallShowsTheLoadingScreenForThreeSecondsThenTheFirstRunsHud) {
    TempDir dir;
    const auto report = dir.path / "r.json";
    const RunResult r = RunGame(
        {"--headless", "--until", "5", "--data-dir", (dir.path / "data").string(), "--report", report.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto j = ReadJson(report);
    const auto screens = Screens(j);
    ASSERT_GE(screens.size(), 3u) << j["screens"].dump();
    EXPECT_EQ(screens.front(), "+LoadingPanel");
    EXPECT_NEAR(TimeOf(j, "open", "LoadingPanel"), 0.0, 1e-6);
    EXPECT_NEAR(TimeOf(j, "close", "LoadingPanel"), 3.0, 0.02);
    const double hud = TimeOf(j, "open", "GamePanel");
    EXPECT_GE(hud, 3.0);
    EXPECT_LT(hud, 5.0);
    EXPECT_EQ(std::count(screens.begin(), screens.end(), "+SongPanel"), 0);
    EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
    bool firstPage = false;
    for (const auto& e : j["analytics"]) firstPage = firstPage || e["event"] == "rookie_firstpage";
    EXPECT_TRUE(firstPage);
}

TEST(RunScreensStartup, TheBotPressesTheStartAreaAndADeathOpensTheDeathScreen) {
    TempDir dir;
    const auto report = dir.path / "r.json";
    const RunResult r = RunGame({"--headless", "--until", "30", "--autoplay", "miss-at:6", "--data-dir",
                                 (dir.path / "data").string(), "--report", report.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto j = ReadJson(report);
    // The run starts from the HUD's own start press: its start analytics are there.
    double tap = -1;
    for (const auto& e : j["analytics"])
        if (e["event"] == "start_tap" && tap < 0) tap = e["t"].get<double>();
    EXPECT_GT(tap, TimeOf(j, "open", "GamePanel"));
    EXPECT_LT(tap, TimeOf(j, "open", "GamePanel") + 0.2);
    EXPECT_GT(TimeOf(j, "open", "DiedPanel"), tap);
    bool revivalEnter = false;
    for (const auto& e : j["analytics"]) revivalEnter = revivalEnter || e["event"] == "revival_enter";
    EXPECT_TRUE(revivalEnter);
    ASSERT_FALSE(j["runs"].empty());
    EXPECT_EQ(j["runs"][0]["song"], 1004);
}

}  // namespace
