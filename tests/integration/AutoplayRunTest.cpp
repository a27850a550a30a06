// Whole runs of the real executable, headless, played by the bot, with the game's own beat
// maps and tables. Packaged songs play their built music; a song to be downloaded finds a
// real MP3 where a download would have left it (<data>/mp3/<id>.mp3).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "IntegrationSupport.h"
#include "TestAudio.h"

namespace {
namespace fs = std::filesystem;

// The song's map as the game is built with it (the compiled beat-map asset).
struct Map {
    int tiles = 0;
    double lastBeat = 0;
};
Map MapOf(int song) {
    const char* assets = std::getenv("ZIMVORA_ASSETS");
    const fs::path file = fs::path(assets ? assets : ZIMVORA_TEST_BINARY_DIR "/assets") / "Config" / "SongConfig.json";
    const auto j = ReadJson(file);
    Map m;
    if (!j.is_object()) return m;
    for (const auto& s : j["songConfigArr"])
        if (s["songID"] == song && !s["songConfigArr"].empty()) {
            m.tiles = static_cast<int>(s["songConfigArr"].size());
            // An entry is a row [id, time, type, pos_x, other] or an object with those keys.
            const auto& last = s["songConfigArr"].back();
            m.lastBeat = last.is_array() ? last[1].get<double>() : last["time"].get<double>();
        }
    return m;
}
double LastBeat(int song) { return MapOf(song).lastBeat; }

// A data folder holding the song's music (as downloaded) and, optionally, a save record.
fs::path PrepareData(const fs::path& dir, int song, const std::string& save = {}) {
    fs::create_directories(dir / "mp3");
    EXPECT_TRUE(testaudio::WriteFile(dir / "mp3" / (std::to_string(song) + ".mp3"),
                                     testaudio::SineMp3(LastBeat(song) + 3, 220, 44100, 2)));
    if (!save.empty()) {
        fs::create_directories(dir / "json");
        std::ofstream(dir / "json" / "userData.json") << save;
    }
    return dir;
}

nlohmann::json Play(const fs::path& dir, std::vector<std::string> args) {
    const fs::path report = dir / "report.json";
    std::vector<std::string> all = {"--headless", "--data-dir", (dir / "data").string(), "--report", report.string()};
    all.insert(all.end(), args.begin(), args.end());
    const RunResult r = RunGame(all);
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    return ReadJson(report);
}

constexpr double kFrameMs = 1000.0 / 60;
}  // namespace

TEST(AutoplayRun, PerfectLandsEveryTileOfTheSongOnItsBeat) {
    TempDir dir;
    PrepareData(dir.path / "data", 1004);
    // No --until: the session must end by itself after the results screen opens.
    const auto j = Play(dir.path, {"--song", "1004", "--autoplay", "perfect"});
    ASSERT_EQ(j["runs"].size(), 1u) << j.dump().substr(0, 2000);
    const auto& run = j["runs"][0];
    EXPECT_EQ(run["song"], 1004);
    EXPECT_EQ(run["outcome"], "finished");
    EXPECT_EQ(run["deaths"], 0);
    EXPECT_EQ(run["stars"], 3);
    EXPECT_EQ(run["laps"], 1);
    const int tiles = run["tiles"];
    EXPECT_EQ(tiles, MapOf(1004).tiles);
    ASSERT_GT(tiles, 20);
    EXPECT_EQ(run["tilesLanded"], tiles);
    const auto& landings = run["landings"];
    ASSERT_EQ(static_cast<int>(landings.size()), tiles);
    for (int i = 0; i < tiles; ++i) {
        const auto& l = landings[static_cast<size_t>(i)];
        EXPECT_EQ(l["tile"], i);
        EXPECT_TRUE(l["perfect"].get<bool>()) << "tile " << i;
        const double e = l["errorMs"];
        EXPECT_GE(e, -0.01) << "tile " << i;
        EXPECT_LT(e, kFrameMs) << "tile " << i;
    }
    // No drift: the last landing is as close to its beat as the first.
    EXPECT_LT(std::fabs(landings.back()["errorMs"].get<double>() - landings.front()["errorMs"].get<double>()),
              kFrameMs);
    // Streak scoring over a fully perfect run: 1 + 2 + ... + n minus the first landing's 1.
    EXPECT_EQ(run["score"], tiles * (tiles + 1) / 2);
    // Ended shortly after the bonus flight: last beat + 3 s flight + about a second.
    EXPECT_LT(j["gameTime"].get<double>(), LastBeat(1004) + 6);
    EXPECT_EQ(j["screens"].back()["open"], "CelebratePanel");
}

TEST(AutoplayRun, MusicThatStopsMidSongLeavesTheRunToFinishOnTheFrameClock) {
    // Half-way through the run the song's stream ends (as a decode error or a lost device
    // leaves it): the run's clock goes on from where the music was, and the bot lands every
    // tile that is left on its beat.
    TempDir dir;
    PrepareData(dir.path / "data", 1004);
    const fs::path script = dir.path / "stop.txt";
    std::ofstream(script) << "at 35 end-audio\n";
    const fs::path report = dir.path / "report.json";
    const RunResult r =
        RunGame({"--headless", "--data-dir", (dir.path / "data").string(), "--report", report.string(), "--song",
                 "1004", "--autoplay", "perfect", "--script", script.string(), "--until", "120"});
    ASSERT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    // One warning, telling where the music stopped: well inside the song.
    const std::string says = "the run's music stopped advancing at ";
    const auto at = r.output.find(says);
    ASSERT_NE(at, std::string::npos) << r.output.substr(0, 2000);
    EXPECT_EQ(r.output.find(says, at + 1), std::string::npos) << "warned more than once";
    const double stoppedAt = std::stod(r.output.substr(at + says.size()));
    EXPECT_GT(stoppedAt, 10.0);
    EXPECT_LT(stoppedAt, LastBeat(1004) - 10.0);

    const auto j = ReadJson(report);
    ASSERT_EQ(j["runs"].size(), 1u) << j.dump().substr(0, 2000);
    const auto& run = j["runs"][0];
    EXPECT_EQ(run["outcome"], "finished");
    EXPECT_EQ(run["deaths"], 0);
    const int tiles = run["tiles"];
    EXPECT_EQ(run["tilesLanded"], tiles);
    ASSERT_EQ(static_cast<int>(run["landings"].size()), tiles);
    int after = 0;
    for (const auto& l : run["landings"]) {
        const double e = l["errorMs"];
        EXPECT_GE(e, -0.01) << "tile " << l["tile"];
        EXPECT_LT(e, kFrameMs) << "tile " << l["tile"];
        after += l["beat"].get<double>() > stoppedAt;
    }
    EXPECT_GT(after, 10) << "landings after the music stopped";
    EXPECT_EQ(j["screens"].back()["open"], "CelebratePanel");
}

TEST(AutoplayRun, MissAtDiesOnThatTileAndTheSessionEnds) {
    TempDir dir;
    PrepareData(dir.path / "data", 1004);
    const auto j = Play(dir.path, {"--song", "1004", "--autoplay", "miss-at:10"});
    ASSERT_EQ(j["runs"].size(), 1u);
    const auto& run = j["runs"][0];
    EXPECT_EQ(run["outcome"], "died");
    EXPECT_EQ(run["deaths"], 1);
    EXPECT_EQ(run["tilesLanded"], 10);
    ASSERT_EQ(run["landings"].size(), 10u);
    EXPECT_EQ(run["landings"].back()["tile"], 9);
    bool died = false;
    for (const auto& s : j["screens"]) died = died || s.value("open", "") == "DiedPanel";
    EXPECT_TRUE(died);
    EXPECT_LT(j["gameTime"].get<double>(), 20.0);
}

TEST(AutoplayRun, SameFlagsAndSeedGiveTheSameReport) {
    TempDir dir;
    std::string text[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path d = dir.path / std::to_string(i);
        PrepareData(d / "data", 1004);
        auto j = Play(d, {"--song", "1004", "--autoplay", "sloppy", "--seed", "11"});
        ASSERT_EQ(j["runs"].size(), 1u);
        EXPECT_EQ(j["runs"][0]["outcome"], "finished");
        int perfect = 0;
        for (const auto& l : j["runs"][0]["landings"]) perfect += l["perfect"].get<bool>();
        EXPECT_LT(perfect, 60);  // sloppy lands off the centre most of the time
        StripMeasuredTimes(j);
        // The data folder differs between the two sessions; nothing else may.
        text[i] = j.dump();
    }
    EXPECT_EQ(text[0], text[1]);
}

TEST(AutoplayRun, EndlessLapsSpeedUpAndStayOnTheBeat) {
    // A player who has three stars on song 1013 and switched endless mode on.
    const std::string save = R"({"NewPlayer": 1, "endlessState": 1, "totalGameNum": 4, "lastSongID": 1013,
        "songList": [{"songID": 1013, "star": 3, "score": 500, "hitCount": 141, "playedOnly": false}],
        "playerList": [1, 7], "playerID": 7, "sceneList": [1], "sceneID": 1})";
    TempDir dir;
    PrepareData(dir.path / "data", 1013, save);
    const double lap = LastBeat(1013) + 0.5;
    double until = 0;
    for (int l = 1; l <= 5; ++l) until += lap / (1 + 0.2 * (l - 1));
    const auto j = Play(dir.path, {"--song", "1013", "--autoplay", "perfect", "--until", std::to_string(until + 3)});
    ASSERT_EQ(j["runs"].size(), 1u) << j["errors"].dump();
    const auto& run = j["runs"][0];
    EXPECT_EQ(run["deaths"], 0);
    EXPECT_EQ(run["outcome"], "quit");  // endless never ends by itself
    EXPECT_GE(run["laps"].get<int>(), 6);
    const int tiles = run["tiles"];
    std::map<int, int> perLap;
    for (const auto& l : run["landings"]) {
        const int lapNo = l["lap"];
        ++perLap[lapNo];
        const double pitch = 1 + 0.2 * (lapNo - 1);
        const double e = l["errorMs"];
        EXPECT_GE(e, -0.01) << "lap " << lapNo << " tile " << l["tile"];
        // One frame of real time is pitch x one frame of clip time.
        EXPECT_LT(e, kFrameMs * pitch + 1e-3) << "lap " << lapNo << " tile " << l["tile"];
        EXPECT_TRUE(l["perfect"].get<bool>()) << "lap " << lapNo << " tile " << l["tile"];
    }
    for (int l = 1; l <= 5; ++l) EXPECT_EQ(perLap[l], tiles) << "lap " << l;
    // The report frames the ball lap by lap, from its projection on the rendered screen.
    const auto& laps = run["framing"]["laps"];
    ASSERT_GE(laps.size(), 6u);
    for (const auto& f : laps) {
        EXPECT_GT(f["frames"].get<int>(), 0);
        EXPECT_GE(f["ballX"][0].get<double>(), 0.1) << "lap " << f["lap"];
        EXPECT_LE(f["ballX"][1].get<double>(), 0.9) << "lap " << f["lap"];
    }
    EXPECT_GE(run["framing"]["tilesAhead"][0].get<int>(), 7);
}

TEST(AutoplayRun, ASongWithoutMapOrMusicIsRefusedWithAClearLine) {
    const struct {
        int song;
        bool music;
        const char* says;
    } cases[] = {
        {1009, false, nullptr},  // to be downloaded, from no server: the download fails
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::create_directories(dir.path / "data" / "mp3");
        if (c.music)
            testaudio::WriteFile(dir.path / "data" / "mp3" / (std::to_string(c.song) + ".mp3"), testaudio::SineMp3(5));
        const auto j = Play(dir.path, {"--song", std::to_string(c.song), "--autoplay", "perfect"});
        EXPECT_TRUE(j["runs"].empty()) << c.song;
        bool said = false;
        if (c.says) {
            for (const auto& e : j["errors"]) said = said || e.get<std::string>().find(c.says) != std::string::npos;
        } else {
            // A failed download is told to the player in the notice screen's error box.
            for (const auto& e : j["screens"]) said = said || e.value("open", "") == "TipPanel";
        }
        EXPECT_TRUE(said) << j["errors"].dump() << j["screens"].dump();
        EXPECT_LT(j["gameTime"].get<double>(), 3.0);  // the session ended by itself
    }
}
