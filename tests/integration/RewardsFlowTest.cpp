// Rewards, settings, language and advertising through the real executable, with prepared
// saves where a returning player is needed. Button presses go by object path through the
// input layer (the script's "press"); times come from earlier sessions of the same
// deterministic headless game, as a player's taps would.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "ContentServer.h"
#include "IntegrationSupport.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json Save(const fs::path& data) {
    std::ifstream in(data / "json" / "userData.json");
    std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (t.rfind("\xEF\xBB\xBF", 0) == 0) t.erase(0, 3);
    return nlohmann::json::parse(t, nullptr, false);
}

// A first start writes the save; then `change` edits it as an earlier session would have.
void Prepare(const fs::path& data, const std::function<void(nlohmann::json&)>& change) {
    ASSERT_EQ(RunGame({"--headless", "--until", "0.5", "--data-dir", data.string()}).exitCode, 0);
    nlohmann::json j = Save(data);
    change(j);
    std::ofstream(data / "json" / "userData.json", std::ios::trunc) << j.dump();
}

void Returning(nlohmann::json& j) { j["NewPlayer"] = 1; }

nlohmann::json Session(const fs::path& dir, const std::string& name, const fs::path& data,
                       std::vector<std::string> args, const std::string& script) {
    const fs::path scriptFile = dir / (name + ".txt");
    std::ofstream(scriptFile) << script;
    const fs::path report = dir / (name + ".json");
    args.insert(args.end(), {"--headless", "--data-dir", data.string(), "--report", report.string(), "--script",
                             scriptFile.string()});
    const RunResult r = RunGame(args);
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    return ReadJson(report);
}

double Opened(const nlohmann::json& j, const std::string& screen, int nth = 0) {
    for (const auto& s : j["screens"])
        if (s.value("open", "") == screen && nth-- == 0) return s["t"].get<double>();
    return -1;
}

int Count(const nlohmann::json& j, const std::string& event) {
    int n = 0;
    for (const auto& e : j["analytics"]) n += e.value("event", "") == event;
    return n;
}

std::string At(double t, const std::string& step) { return "at " + std::to_string(t) + " " + step + "\n"; }

// The ads entries of one placement's requests, as outcomes in order.
std::vector<std::string> Outcomes(const nlohmann::json& j, const std::string& placement) {
    std::vector<std::string> v;
    if (j.contains("ads"))
        for (const auto& a : j["ads"])
            if (a.value("placement", "") == placement) v.push_back(a["outcome"]);
    return v;
}

// ---- the reward dialog --------------------------------------------------------------------

TEST(RewardsFlow, TheNewPlayersFirstNextOpensTheRewardDialogAndReceiveStartsSong1026) {
    TempDir dir;
    testaudio::ContentServer server(ZIMVORA_TEST_BINARY_DIR "/content");
    ASSERT_TRUE(server.ok());
    const std::vector<std::string> args = {"--autoplay", "perfect",       "--until",
                                           "400",        "--content-url", server.baseUrl()};
    auto j = Session(dir.path, "p1", dir.path / "p1", args, "");
    const double results = Opened(j, "CelebratePanel");
    ASSERT_GT(results, 3);
    const std::string next = At(results + 0.5, "press CelebratePanel/Anchor/NextBtn");
    j = Session(dir.path, "p2", dir.path / "p2", args, next);
    const double reward = Opened(j, "RewardPanel");
    ASSERT_GT(reward, results) << j["screens"].dump();
    j = Session(dir.path, "walk", dir.path / "walk", args,
                // Song 1026 downloads in wall time while headless game time runs ~200x faster:
                // the quit leaves the download a wide margin even on a loaded machine.
                next + At(reward + 1, "press RewardPanel/Anchor/ReciveBtn") + At(reward + 120, "quit"));
    // The run that follows is song 1026's, readied by the dialog.
    bool started = false;
    for (const auto& e : j["analytics"])
        if (e.value("t", 0.0) > reward && e["params"].dump().find("1026") != std::string::npos) started = true;
    EXPECT_TRUE(started) << j["analytics"].dump().substr(0, 3000);
    EXPECT_GT(Opened(j, "GamePanel", 2), reward);
    // The report's run records: the first as a new player's, the last the reward's song.
    ASSERT_GE(j["runs"].size(), 3u) << j["runs"].dump().substr(0, 1000);
    EXPECT_EQ(j["runs"][0]["enterType"], "normal");
    EXPECT_EQ(j["runs"][0]["placement"], "newplayer");
    const auto& last = j["runs"].back();
    EXPECT_EQ(last["song"], 1026);
    EXPECT_EQ(last["enterType"], "reward");
    EXPECT_EQ(last["placement"], "settlement");
    EXPECT_EQ(last["ball"], 1);
    EXPECT_EQ(last["fragmentScale"], 1);
    EXPECT_TRUE(last.contains("scene"));
    EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
}

// ---- settings and language ------------------------------------------------------------------

TEST(RewardsFlow, SettingsFromTheHudSaveVolumeAndSensitivityAndKeepTheBanner) {
    TempDir dir;
    const fs::path data = dir.path / "d";
    Prepare(data, Returning);
    // The HUD of a returning player shows the banner once the ad service has one (about
    // five seconds after start); settings open over it, their sliders are pressed in the
    // middle, and closing leaves the banner.
    const std::string script = At(7, "press GamePanel/Anchor/SettingBtn") +
                               At(7.5, "press SettingPanel/Anchor/List/Viewport/Content/VolumeSlider/Slider") +
                               At(8, "press SensitivitySlider/Slider") + At(8.5, "press SettingPanel/Anchor/CloseBtn") +
                               At(9.5, "quit");
    const auto j = Session(dir.path, "s", data, {"--song", "1004"}, script);
    const auto save = Save(data);
    EXPECT_NEAR(save["soundVolmue"].get<double>(), 0.5, 0.03);
    EXPECT_NEAR(save["sensitivityVal"].get<double>(), 10, 0.5);
    EXPECT_GE(Opened(j, "SettingPanel"), 7);
    std::vector<std::string> banner;
    for (const auto& a : j["ads"])
        if (a.contains("banner")) banner.push_back(a["banner"]);
    EXPECT_EQ(banner, (std::vector<std::string>{"shown"})) << j["ads"].dump();
    EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
}

TEST(RewardsFlow, ALanguageChosenOnTheLanguageScreenReLocalisesEveryScreenAndSurvivesARestart) {
    TempDir dir;
    const fs::path data = dir.path / "d";
    Prepare(data, Returning);
    const std::string script = At(4, "press SettingPanel/Anchor/List/Viewport/Content/LanguageBtn") +
                               At(5, "press LanguageItem9") + At(6, "press LanguagePanel/Anchor/CloseBtn") +
                               At(7, "quit");
    const auto j = Session(dir.path, "l", data, {"--lang", "1", "--open-panel", "SettingPanel"}, script);
    ASSERT_TRUE(j.contains("languageRefresh")) << j.dump().substr(0, 2000);
    const auto& refresh = j["languageRefresh"][0];
    EXPECT_EQ(refresh["language"], 9);
    std::vector<std::string> screens = refresh["screens"];
    for (const char* s : {"SettingPanel", "LanguagePanel", "LoadingPanel"})
        EXPECT_NE(std::find(screens.begin(), screens.end(), s), screens.end()) << s;
    EXPECT_EQ(Save(data)["languageIndex"], 9);
    // A restart on an English device keeps the player's choice.
    Session(dir.path, "r", data, {"--lang", "1", "--until", "1"}, "");
    EXPECT_EQ(Save(data)["languageIndex"], 9);
    EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
}

// ---- the results chest -------------------------------------------------------------------

void NearlyFullChest(nlohmann::json& j) {
    Returning(j);
    j["curFragment"] = 399;  // the second chest (one filled so far) needs 400
    j["totalFragment"] = 1;
    j["goldCost"] = 50;
}

// What the save shows of a paid prize, given the gold before the chest.
void ExpectPaid(const nlohmann::json& save, int prize, int goldWithoutPrize) {
    const int kind = prize / 100000, value = prize % 100000;
    EXPECT_EQ(save["chestState"], 0);
    EXPECT_EQ(save["totalFragment"], 2);
    if (kind == 1) {
        EXPECT_EQ(save["goldCost"], goldWithoutPrize + value);
    } else if (kind == 2) {
        EXPECT_EQ(save["playerID"], value);
        EXPECT_EQ(save["goldCost"], goldWithoutPrize);
    } else {
        bool owned = false;
        for (const auto& s : save["songList"]) owned = owned || s.value("songID", 0) == value;
        EXPECT_TRUE(owned) << value;
    }
}

TEST(RewardsFlow, AChestFilledByARunOpensByItselfAndPaysItsPrizeOnce) {
    TempDir dir;
    const fs::path data = dir.path / "d";
    Prepare(data, NearlyFullChest);
    auto j = Session(dir.path, "c", data, {"--song", "1004", "--autoplay", "perfect"}, At(95, "quit"));
    ASSERT_TRUE(j.contains("chests")) << j.dump().substr(0, 2000);
    const auto& chests = j["chests"];
    ASSERT_EQ(chests.size(), 2u) << chests.dump();
    EXPECT_EQ(chests[0]["step"], "filled");
    EXPECT_EQ(chests[0]["type"], 1);
    EXPECT_EQ(chests[1]["step"], "collected");
    const int prize = chests[0]["prize"];
    EXPECT_EQ(chests[1]["prize"], prize);
    // Left alone: the hint after a second, the opening 3 s later, the collection 3 s after.
    const double filled = chests[0]["t"], collected = chests[1]["t"];
    EXPECT_NEAR(collected - filled, 1.3 + 1 + 3 + 3, 0.1);
    int runDiamonds = -1;
    for (const auto& e : j["analytics"])
        if (e.value("event", "") == "diamond_gain" && e["service"] == 2 && e["params"].contains("song_rewards"))
            runDiamonds = std::stoi(e["params"]["value"].get<std::string>());
    ASSERT_GE(runDiamonds, 0);
    ExpectPaid(Save(data), prize, 50 + runDiamonds);
    EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
}

// Killed while the chest overlay animates: the prize saved when the chest filled is paid
// at the next start, once.
TEST(RewardsFlow, KilledWhileTheChestAnimatesTheNextStartPaysThePrizeOnce) {
    TempDir dir;
    const fs::path data = dir.path / "d";
    Prepare(data, NearlyFullChest);
    // Where the chest fills in this deterministic session.
    fs::copy(data, dir.path / "probe", fs::copy_options::recursive);
    auto j =
        Session(dir.path, "probe", dir.path / "probe", {"--song", "1004", "--autoplay", "perfect"}, At(95, "quit"));
    ASSERT_TRUE(j.contains("chests"));
    const double filled = j["chests"][0]["t"];
    const int prize = j["chests"][0]["prize"];

    // The real session: a marker frame two seconds into the overlay, then killed.
    const fs::path marker = dir.path / "marker.png";
    const fs::path scriptFile = dir.path / "kill.txt";
    std::ofstream(scriptFile) << At(filled + 2, "shot " + marker.string()) << At(filled + 60, "quit");
    GameProcess game({"--headless", "--data-dir", data.string(), "--song", "1004", "--autoplay", "perfect", "--script",
                      scriptFile.string()},
                     "", [] { setenv("SDL_VIDEODRIVER", "offscreen", 1); });
    ASSERT_GT(game.pid, 0);
    ASSERT_TRUE(WaitForFile(marker, 60));
    ASSERT_TRUE(game.Kill());
    const auto killed = Save(data);
    EXPECT_EQ(killed["chestState"], prize) << "the prize is pending in the save";
    const int goldBefore = killed["goldCost"];

    Session(dir.path, "next", data, {"--until", "4"}, "");
    ExpectPaid(Save(data), prize, goldBefore);
    const auto again = Save(data);
    Session(dir.path, "third", data, {"--until", "4"}, "");
    EXPECT_EQ(Save(data)["goldCost"], again["goldCost"]) << "paid once";
}

// ---- advertising ----------------------------------------------------------------------------

struct Died {
    double at = -1;
};

Died DeathTime(const fs::path& dir, const fs::path& data) {
    fs::copy(data, dir / "death", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const auto j = Session(dir, "death", dir / "death", {"--song", "1004", "--autoplay", "miss-at:12"}, "");
    return {Opened(j, "DiedPanel")};
}

TEST(RewardsFlow, WithoutFillTheDeathScreensReviveShowsTheNoticeAndGrantsNothing) {
    TempDir dir;
    const fs::path data = dir.path / "d";
    Prepare(data, Returning);
    const double died = DeathTime(dir.path, data).at;
    ASSERT_GT(died, 3);
    const auto j = Session(dir.path, "none", data, {"--song", "1004", "--autoplay", "miss-at:12", "--ads", "none"},
                           At(died + 0.5, "press DiedPanel/Anchor/Revive") + At(died + 7, "quit"));
    EXPECT_EQ(Outcomes(j, "revive&revive"), (std::vector<std::string>{"not ready"}));
    EXPECT_GT(Opened(j, "TipPanel"), died);
    EXPECT_EQ(Count(j, "revival_success"), 0);
    ASSERT_EQ(j["runs"].size(), 1u);
    EXPECT_EQ(j["runs"][0]["outcome"], "died");
}

TEST(RewardsFlow, AListedDeviceModelGetsNoAdsAtAll) {
    TempDir dir;
    const fs::path data = dir.path / "d";
    Prepare(data, Returning);
    const auto j = Session(dir.path, "m", data, {"--device-model", "rmx2020", "--song", "1004", "--until", "15"}, "");
    ASSERT_TRUE(j.contains("ads"));
    ASSERT_EQ(j["ads"].size(), 1u) << j["ads"].dump();
    EXPECT_EQ(j["ads"][0]["off"], "device rmx2020");
    EXPECT_EQ(Count(j, "ad_mediation_init"), 0);
    EXPECT_EQ(Count(j, "ad_reward_request"), 0);
}

TEST(RewardsFlow, AReviveVideoWatchedToItsEndRevivesAndOneClosedEarlyDoesNot) {
    TempDir dir;
    const fs::path data = dir.path / "d";
    Prepare(data, Returning);
    const double died = DeathTime(dir.path, data).at;
    ASSERT_GT(died, 3);
    const std::vector<std::string> args = {"--song", "1004", "--autoplay", "miss-at:12"};
    const std::string revive = At(died + 0.5, "press DiedPanel/Anchor/Revive");

    fs::copy(data, dir.path / "watched", fs::copy_options::recursive);
    auto j = Session(dir.path, "w", dir.path / "watched", args,
                     revive + At(died + 9, "shot " + (dir.path / "w.png").string()));
    EXPECT_EQ(Outcomes(j, "revive&revive"), (std::vector<std::string>{"shown", "granted"}));
    EXPECT_EQ(Count(j, "revival_success"), 2);  // both services
    ASSERT_EQ(j["runs"].size(), 1u);
    EXPECT_EQ(j["runs"][0]["deaths"], 1);
    EXPECT_NE(j["runs"][0]["outcome"], "died");

    fs::copy(data, dir.path / "early", fs::copy_options::recursive);
    j = Session(dir.path, "e", dir.path / "early", args,
                revive + At(died + 2, "press AdVideo/CloseBtn") + At(died + 12, "quit"));
    EXPECT_EQ(Outcomes(j, "revive&revive"), (std::vector<std::string>{"shown", "closed", "dropped: count-down over"}));
    EXPECT_EQ(Count(j, "revival_success"), 0);
    ASSERT_EQ(j["runs"].size(), 1u);
    EXPECT_EQ(j["runs"][0]["outcome"], "died");
    EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
}

}  // namespace
