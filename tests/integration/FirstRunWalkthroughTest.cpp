// A new player's first minutes through the real executable: the start-up run of the loading
// screen, the first run of song 1004, a death (the bot misses a tile), the revive on the
// death screen, the finish, the results screen in its new-player layout, and Next, which
// starts the next song. The taps land where the screens draw their buttons; their times
// come from earlier sessions of the same deterministic headless game.
#include <gtest/gtest.h>

#include <fstream>

#include "IntegrationSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMissAt = 12;
// Canvas points (top-left origin) of the buttons, from the screens' templates.
constexpr const char* kRevive = "360 1040";
constexpr const char* kNext = "360 770";  // the new player's Next, up in the fragment bar's place

std::vector<std::string> Screens(const nlohmann::json& report) {
    std::vector<std::string> v;
    for (const auto& s : report["screens"])
        v.push_back(s.contains("open") ? "+" + s["open"].get<std::string>() : "-" + s["close"].get<std::string>());
    return v;
}

double TimeOf(const nlohmann::json& report, const std::string& key, const std::string& screen, int nth = 0) {
    for (const auto& s : report["screens"])
        if (s.contains(key) && s[key] == screen && nth-- == 0) return s["t"].get<double>();
    return -1;
}

int Count(const nlohmann::json& report, const std::string& event) {
    int n = 0;
    for (const auto& e : report["analytics"]) n += e.value("event", "") == event;
    return n;
}

nlohmann::json Session(const fs::path& dir, const std::string& name, const std::string& script, double until) {
    const fs::path data = dir / name;
    fs::remove_all(data);
    const fs::path scriptFile = dir / (name + ".txt");
    std::ofstream(scriptFile) << script;
    const fs::path report = dir / (name + ".json");
    std::vector<std::string> args = {"--headless",
                                     "--data-dir",
                                     data.string(),
                                     "--report",
                                     report.string(),
                                     "--autoplay",
                                     "miss-at:" + std::to_string(kMissAt),
                                     "--until",
                                     std::to_string(until),
                                     "--script",
                                     scriptFile.string()};
    const RunResult r = RunGame(args);
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    return ReadJson(report);
}

TEST(FirstRunWalkthrough, StartUpRunDeathReviveResultsNextSong) {
    TempDir dir;
    // 1. Where the bot dies.
    auto j = Session(dir.path, "probe1", "", 120);
    const double died = TimeOf(j, "open", "DiedPanel");
    ASSERT_GT(died, 3) << j["screens"].dump();
    // 2. Revived: where the results screen opens.
    const std::string revive = "at " + std::to_string(died + 0.5) + " tap " + kRevive + "\n";
    j = Session(dir.path, "probe2", revive, 200);
    const double results = TimeOf(j, "open", "CelebratePanel");
    ASSERT_GT(results, died) << j["screens"].dump();
    // 3. The whole walk-through, with Next half a second into the results screen (the bot's
    // session ends one second after a run's end unless a new run is readied).
    const std::string next = "at " + std::to_string(results + 0.5) + " tap " + kNext + "\n";
    j = Session(dir.path, "walk", revive + next, results + 4);

    const auto screens = Screens(j);
    const std::vector<std::string> expected = {"+LoadingPanel",   "+GamePanel",      "+DiedPanel", "-DiedPanel",
                                               "+CelebratePanel", "-CelebratePanel", "+GamePanel"};
    size_t at = 0;
    for (const auto& s : screens)
        if (at < expected.size() && s == expected[at]) ++at;
    EXPECT_EQ(at, expected.size()) << j["screens"].dump();
    EXPECT_LT(TimeOf(j, "close", "LoadingPanel"), 4.0);           // the three-second start-up run
    EXPECT_GT(TimeOf(j, "open", "GamePanel", 2), results + 0.5);  // the next song's HUD, after Next

    // The first run: song 1004, one death, finished.
    ASSERT_GE(j["runs"].size(), 1u) << j.dump().substr(0, 2000);
    const auto& run = j["runs"][0];
    EXPECT_EQ(run["song"], 1004);
    EXPECT_EQ(run["deaths"], 1);
    EXPECT_EQ(run["outcome"], "finished");

    // The save: the result of 1004, the diamonds granted, no longer a new player.
    std::ifstream in(dir.path / "walk" / "json" / "userData.json");
    ASSERT_TRUE(in.good());
    const auto save = nlohmann::json::parse(in);
    bool stored = false;
    for (const auto& s : save["songList"])
        stored = stored || (s.value("songID", 0) == 1004 && s.value("star", -1) >= 0);
    EXPECT_TRUE(stored) << save.dump();
    EXPECT_NE(save["NewPlayer"], 0);
    int granted = -1;
    for (const auto& e : j["analytics"])
        if (e.value("event", "") == "diamond_gain" && e["params"].contains("value"))
            granted = e["params"]["value"].is_number() ? e["params"]["value"].get<int>()
                                                       : std::stoi(e["params"]["value"].get<std::string>());
    EXPECT_GE(granted, 0);
    EXPECT_EQ(save["goldCost"], granted);

    // Analytics of the death screen, the results screen and Next.
    for (const char* e :
         {"revival_enter", "revival_tap", "overpage_enter", "rookie_firstoverpage", "diamond_gain", "overpage_next"})
        EXPECT_GE(Count(j, e), 1) << e;
    EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
}

}  // namespace
