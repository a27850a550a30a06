// The home screen through the real executable, picking up the save a new player's first
// finished run leaves: the start opens the home screen; every tab is shown with the rows
// the catalogue gives it; a preview loads with its progress and a second one stops it; a
// favourite appears under My; a row's play starts its run as "normal" from "homepage".
// Then the daily songs over one day and its midnight, with the device clock set by --now:
// two plays with double fragments, a new set after each, none left, a new set after
// midnight. Taps land where the templates draw the buttons (canvas points, top-left origin).
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "ContentServer.h"
#include "IntegrationSupport.h"

namespace {

namespace fs = std::filesystem;

struct Row {
    int id, lockState, expired;
    std::string label;
};

// The catalogue as the table has it.
std::vector<Row> Catalogue() {
    std::ifstream in(ZIMVORA_TEST_SOURCE_DIR "/content/CSV/song_list.csv");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> head;
    {
        std::stringstream h(line);
        for (std::string c; std::getline(h, c, ',');) head.push_back(c);
    }
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::map<std::string, std::string> f;
        std::stringstream s(line);
        size_t i = 0;
        for (std::string c; std::getline(s, c, ',') && i < head.size(); ++i) f[head[i]] = c;
        rows.push_back({std::stoi(f["id"]), std::stoi(f["lockState"]),
                        f["expired"].empty() ? 0 : std::stoi(f["expired"]), f["label"]});
    }
    return rows;
}

nlohmann::json Session(const fs::path& dir, const fs::path& data, const std::string& name,
                       const std::vector<std::string>& extra, const std::string& script) {
    const fs::path scriptFile = dir / (name + ".txt");
    std::ofstream(scriptFile) << script;
    const fs::path report = dir / (name + ".json");
    std::vector<std::string> args = {"--headless",    "--data-dir", data.string(),      "--report",
                                     report.string(), "--script",   scriptFile.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult r = RunGame(args);
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    return ReadJson(report);
}

// A save after a new player's first song, finished by the bot.
fs::path ReturningPlayer(const fs::path& dir) {
    const fs::path data = dir / "save";
    fs::remove_all(data);
    const nlohmann::json j =
        Session(dir, data, "first", {"--song", "1004", "--autoplay", "perfect", "--until", "120"}, "");
    EXPECT_EQ(j["runs"].size(), 1u);
    for (const auto& run : j["runs"]) EXPECT_EQ(run["outcome"], "finished");
    // Signed in on all seven days and rated: no greeting pop-up covers the home screen.
    const fs::path file = data / "json" / "userData.json";
    std::ifstream in(file);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
    auto save = nlohmann::json::parse(s);
    save["signDay"] = 7;
    save["gradeState"] = 1;
    std::ofstream(file) << save.dump();
    return data;
}

nlohmann::json Save(const fs::path& data) {
    std::ifstream in(data / "json" / "userData.json");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
    return nlohmann::json::parse(s);
}

std::vector<std::string> StartEnters(const nlohmann::json& report) {
    std::vector<std::string> v;
    for (const auto& e : report["analytics"])
        if (e.value("event", "") == "start_enter" && e.value("service", 0) == 2)
            v.push_back(e["params"].value("enter_type", "") + "@" + e["params"].value("placement", ""));
    return v;
}

// Canvas points of the home screen's controls.
constexpr const char* kTab[] = {"72 672", "216 672", "360 672", "504 672", "648 672"};  // All Hot My Piano Quor
constexpr const char* kRow1Preview = "76 802";
constexpr const char* kRow1Favourite = "514 778";
constexpr const char* kRow1Play = "626 802";
constexpr const char* kGiftBtn = "480 1470";
constexpr const char* kDailyPlay[] = {"132 1150", "360 1150", "588 1150"};

TEST(HomeWalkthrough, TabsPreviewsFavouriteAndARunFromARow) {
    TempDir dir;
    testaudio::ContentServer server(ZIMVORA_TEST_BINARY_DIR "/content");
    ASSERT_TRUE(server.ok());
    const fs::path data = ReturningPlayer(dir.path);
    std::ostringstream script;
    script << "at 4.0 tap " << kTab[1] << "\n"
           << "at 4.3 tap " << kTab[3] << "\n"
           << "at 4.6 tap " << kTab[2] << "\n"
           << "at 4.9 tap " << kTab[4] << "\n"
           << "at 5.2 tap " << kRow1Preview << "\n"  // the event tab's first song: downloaded
           << "at 7.5 tap " << kTab[0] << "\n"
           << "at 7.8 tap " << kRow1Preview << "\n"  // the All tab's first song: a second preview
           << "at 9.5 tap " << kRow1Favourite << "\n"
           << "at 9.8 tap " << kTab[2] << "\n"
           << "at 10.4 tap " << kTab[0] << "\n"
           << "at 10.7 tap " << kRow1Play << "\n";
    const nlohmann::json j =
        Session(dir.path, data, "home", {"--content-url", server.baseUrl(), "--autoplay", "perfect", "--until", "30"},
                script.str());
    ASSERT_TRUE(j.contains("home")) << j.dump().substr(0, 2000);
    const auto& home = j["home"];

    // Expected rows, from the table: a withdrawn song is listed only when owned (every song
    // but an event song is owned here); the recommended song has its card instead of an All row.
    int recommended = -1;
    for (const auto& e : home)
        if (e.contains("recommend")) recommended = e["recommend"];
    ASSERT_GT(recommended, 0);
    std::map<std::string, int> want;
    int firstQuor = -1, firstAll = -1;
    for (const Row& r : Catalogue()) {
        if (r.expired && r.lockState == 4) continue;
        if (r.id != recommended) {
            ++want["All"];
            if (firstAll < 0) firstAll = r.id;
        }
        if (r.label == "hot") {
            ++want["Hot"];
        } else if (r.label == "piano") {
            ++want["Piano"];
        } else if (r.lockState == 4) {
            ++want["Quor"];
            if (firstQuor < 0) firstQuor = r.id;
        }
    }
    std::vector<std::pair<std::string, int>> tabs;
    for (const auto& e : home)
        if (e.contains("tab")) tabs.emplace_back(e["tab"].get<std::string>(), e["rows"].get<int>());
    const std::vector<std::pair<std::string, int>> expected = {
        {"Hot", want["Hot"]},   {"Piano", want["Piano"]}, {"My", 0},
        {"Quor", want["Quor"]}, {"All", want["All"]},     {"My", 1},
        {"All", want["All"]}};
    EXPECT_EQ(tabs, expected) << home.dump();

    // A second preview replaces the first (whose download may or may not have finished in
    // the real time the fast headless frames left it) and plays. The loading progress of a
    // row is checked in-process, where the test can wait for real time.
    std::vector<std::string> previews;
    for (const auto& e : home) {
        if (e.contains("preview")) previews.push_back("preview " + std::to_string(e["preview"].get<int>()));
        if (e.contains("progress")) {
            EXPECT_LT(e["fill"].get<double>(), 1.0);
        }
        if (e.contains("playing") && e["t"].get<double>() > 5)
            previews.push_back("playing " + std::to_string(e["playing"].get<int>()));
    }
    const auto at = [&](const std::string& s) {
        return std::find(previews.begin(), previews.end(), s) - previews.begin();
    };
    const auto n = static_cast<long>(previews.size());
    ASSERT_LT(at("preview " + std::to_string(firstQuor)), n) << home.dump();
    EXPECT_LT(at("preview " + std::to_string(firstQuor)), at("preview " + std::to_string(firstAll)));
    EXPECT_LT(at("preview " + std::to_string(firstAll)), at("playing " + std::to_string(firstAll))) << home.dump();
    EXPECT_LT(at("playing " + std::to_string(firstAll)), n) << home.dump();

    // The favourite is saved; the row's play started its run with its context.
    const auto save = Save(data);
    EXPECT_EQ(save["collectionList"], nlohmann::json::array({firstAll}));
    ASSERT_FALSE(j["runs"].empty());
    EXPECT_EQ(j["runs"].back()["song"], firstAll);
    EXPECT_GT(j["runs"].back()["tilesLanded"].get<int>(), 0) << "the run plays on after the home screen closed";
    EXPECT_EQ(StartEnters(j), std::vector<std::string>{"normal@homepage"});
    EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
}

TEST(HomeWalkthrough, DailySongsTwoPlaysWithDoubleFragmentsThenANewSetAfterMidnight) {
    TempDir dir;
    testaudio::ContentServer server(ZIMVORA_TEST_BINARY_DIR "/content");
    ASSERT_TRUE(server.ok());
    const fs::path data = ReturningPlayer(dir.path);
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 14;
    tm.tm_hour = 10;
    tm.tm_isdst = -1;
    const std::int64_t morning = std::mktime(&tm);
    tm.tm_mday = 15;
    tm.tm_hour = 0;
    const std::int64_t midnight = std::mktime(&tm);
    const auto play = [&](const std::string& name, std::int64_t now, int cell) {
        const std::string script = std::string("at 4.0 tap ") + kGiftBtn + "\nat 4.5 tap " + kDailyPlay[cell] + "\n";
        return Session(dir.path, data, name,
                       {"--content-url", server.baseUrl(), "--now", std::to_string(now), "--autoplay", "perfect",
                        "--until", "300"},
                       script);
    };
    const auto checkDailyRun = [](const nlohmann::json& j, int song) {
        ASSERT_EQ(j["runs"].size(), 1u) << j["screens"].dump();
        const auto& run = j["runs"][0];
        EXPECT_EQ(run["song"], song);
        EXPECT_EQ(run["outcome"], "finished");
        EXPECT_EQ(run["fragments"].get<int>(), 2 * run["tilesLanded"].get<int>()) << "daily runs earn double fragments";
        EXPECT_EQ(StartEnters(j), std::vector<std::string>{"daily@homepage"});
        EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
    };

    // First play of the day: a set is picked (21), its first cell plays, one play is left (10).
    auto j = play("daily1", morning, 0);
    auto save = Save(data);
    const std::vector<int> first = save["dailyList"].get<std::vector<int>>();
    ASSERT_EQ(first.size(), 3u);
    checkDailyRun(j, first[0]);
    EXPECT_EQ(save["dailyState"], 10);
    EXPECT_EQ(save["nextDailyTime"].get<std::int64_t>(), midnight);
    // Second play, later the same day: a new set without the first one's songs, then none left.
    j = play("daily2", morning + 1800, 1);
    save = Save(data);
    const std::vector<int> second = save["dailyList"].get<std::vector<int>>();
    ASSERT_EQ(second.size(), 3u);
    for (int id : second) EXPECT_EQ(std::count(first.begin(), first.end(), id), 0) << id;
    checkDailyRun(j, second[1]);
    EXPECT_EQ(save["dailyState"], 0);
    // No plays left: a press where the cells were starts nothing.
    j = play("daily3", morning + 3600, 2);
    EXPECT_TRUE(j["runs"].empty());
    EXPECT_EQ(Save(data)["dailyState"], 0);
    // After midnight: two plays and a new set, picked on the first frame of the home screen.
    j = Session(dir.path, data, "daily4",
                {"--content-url", server.baseUrl(), "--now", std::to_string(midnight + 5), "--until", "5"},
                std::string("at 4.0 tap ") + kGiftBtn + "\n");
    save = Save(data);
    EXPECT_EQ(save["dailyState"], 21);
    EXPECT_EQ(save["dailyList"].size(), 3u);
    EXPECT_EQ(save["nextDailyTime"].get<std::int64_t>(), midnight + 24 * 3600);
    EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
}

}  // namespace
