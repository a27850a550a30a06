// A player's own MP3 through the real executable, headless: a song composed by songgen
// (whose beats are known) is imported from the command line, its map is checked against
// the true beats, the bot plays it to the end and its result is saved; after a restart the
// song is still there, the remove button of its row in the "my" tab takes it out, and
// the start after that no longer knows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "IntegrationSupport.h"

namespace {
namespace fs = std::filesystem;

std::string Tool(const char* name) {
    const char* bin = std::getenv("ZIMVORA_BIN");
    return std::string(bin ? bin : ZIMVORA_TEST_BINARY_DIR "/bin") + "/" + name;
}

std::vector<double> ReadBeats(const fs::path& csv) {
    std::vector<double> beats;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);  // beat,time
    while (std::getline(in, line)) {
        const auto comma = line.find(',');
        if (comma != std::string::npos) beats.push_back(std::stod(line.substr(comma + 1)));
    }
    return beats;
}

double NearestGap(const std::vector<double>& sorted, double t) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), t);
    double best = 1e9;
    if (it != sorted.end()) best = std::min(best, std::abs(*it - t));
    if (it != sorted.begin()) best = std::min(best, std::abs(*std::prev(it) - t));
    return best;
}

nlohmann::json ReadUtf8Json(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace

TEST(SongImportRun, AnImportedSongIsMappedPlayedKeptAndRemoved) {
    TempDir dir;
    const fs::path data = dir.path / "data", song = dir.path / "Imported_Groove.mp3";
    const fs::path beatsFile = dir.path / "beats.csv";
    const std::string gen = Quote(Tool("songgen")) + " --seed 5 --style pop --bpm 112 --length 45 --out " +
                            Quote(dir.path.string()) + " --id Imported_Groove --beats " + Quote(beatsFile.string()) +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(gen.c_str()), 0) << gen;
    const std::vector<double> truth = ReadBeats(beatsFile);
    ASSERT_GT(truth.size(), 60u);

    // Imported headless from the command line, after a file that is not music (refused,
    // nothing of it kept).
    const fs::path notes = dir.path / "notes.mp3";
    std::ofstream(notes) << "not music\n";
    const fs::path r1 = dir.path / "import.json";
    RunResult run = RunGame({"--headless", "--data-dir", data.string(), "--import", notes.string(), "--import",
                             song.string(), "--until", "4", "--report", r1.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto report = ReadJson(r1);
    ASSERT_EQ(report["imports"].size(), 2u) << report.dump();
    EXPECT_EQ(report["imports"][0]["outcome"], "not-mp3");
    const auto& imported = report["imports"][1];
    EXPECT_EQ(imported["outcome"], "added");
    EXPECT_EQ(imported["title"], "Imported Groove");
    const int id = imported["song"];
    EXPECT_EQ(id, 900001);
    EXPECT_TRUE(fs::is_regular_file(data / "mp3" / (std::to_string(id) + ".mp3")));

    // Its beat grid and its tiles against the beats the song was composed on.
    const auto record = ReadUtf8Json(data / "json" / "importedSongs.json");
    ASSERT_EQ(record["songs"].size(), 1u);
    const std::string hash = record["songs"][0]["hash"];
    const auto cached = ReadUtf8Json(data / "mapcache" / (hash + ".json"));
    ASSERT_TRUE(cached.is_object());
    const auto found = cached["beats"].get<std::vector<double>>();
    ASSERT_GT(found.size(), truth.size() * 8 / 10);
    double sum = 0, worst = 0;
    for (double b : found) {
        const double gap = NearestGap(truth, b);
        sum += gap;
        worst = std::max(worst, gap);
    }
    const double mean = sum / static_cast<double>(found.size());
    std::printf("beat error against the composed beats: mean %.1f ms, max %.1f ms over %zu beats\n", mean * 1000,
                worst * 1000, found.size());
    EXPECT_LT(mean, 0.010);
    EXPECT_LT(worst, 0.030);
    std::vector<double> halves = truth;
    for (size_t i = 0; i + 1 < truth.size(); ++i) halves.push_back(0.5 * (truth[i] + truth[i + 1]));
    std::sort(halves.begin(), halves.end());
    std::istringstream map(cached["map"].get<std::string>());
    std::string line;
    std::getline(map, line);  // the header
    int tiles = 0;
    double tileWorst = 0;
    while (std::getline(map, line)) {
        const auto a = line.find(','), b = line.find(',', a + 1);
        tileWorst = std::max(tileWorst, NearestGap(halves, std::stod(line.substr(a + 1, b - a - 1))));
        ++tiles;
    }
    EXPECT_GT(tiles, 40);
    EXPECT_LT(tileWorst, 0.030);

    // Played by the bot to the end; the result is saved.
    const fs::path r2 = dir.path / "play.json";
    run = RunGame({"--headless", "--data-dir", data.string(), "--song", std::to_string(id), "--autoplay", "perfect",
                   "--until", "70", "--report", r2.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    report = ReadJson(r2);
    ASSERT_FALSE(report["runs"].empty());
    const auto& played = report["runs"][0];
    EXPECT_EQ(played["song"], id);
    EXPECT_EQ(played["outcome"], "finished");
    EXPECT_EQ(played["tiles"], tiles);
    EXPECT_EQ(played["tilesLanded"], tiles);
    // The player's own title stays on the device: the run's analytics name it "imported".
    const std::string analytics = report["analytics"].dump();
    EXPECT_EQ(analytics.find("Imported Groove"), std::string::npos) << analytics;
    EXPECT_NE(analytics.find("\"imported\""), std::string::npos) << analytics;
    auto save = ReadUtf8Json(data / "json" / "userData.json");
    auto result = std::find_if(save["songList"].begin(), save["songList"].end(),
                               [id](const nlohmann::json& s) { return s["songID"] == id; });
    ASSERT_NE(result, save["songList"].end()) << save["songList"].dump();
    EXPECT_EQ((*result)["star"], 3);

    // A song whose map went missing is left out; the game still starts (it is the
    // player's data, not a broken installation), and the song is back with its map.
    fs::rename(data / "mapcache", dir.path / "mapcache.away");
    run = RunGame({"--headless", "--data-dir", data.string(), "--until", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("broken"), std::string::npos) << run.output;
    fs::rename(dir.path / "mapcache.away", data / "mapcache");

    // After a restart it is still listed first in the "my" tab; its row's remove button
    // takes it out. The same file found again is not imported twice.
    // The same song also lies in the data folder's import/ (recognised, not added again),
    // and a file that is not music is dropped on the window.
    fs::create_directories(data / "import");
    fs::copy_file(song, data / "import" / "Again.mp3");
    const fs::path script = dir.path / "remove.txt";
    std::ofstream(script) << "at 5 press SignPanel/Anchor/CloseBtn\n"
                             "at 5.5 drop " +
                                 notes.string() +
                                 "\n"
                                 "at 6 press tab/MyBtn\n"
                                 "at 7 press RemoveBtn\n"
                                 "at 8 press tab/AllBtn\n"
                                 "at 9 press tab/MyBtn\n"
                                 "at 10 quit\n";
    const fs::path r3 = dir.path / "remove.json";
    run = RunGame({"--headless", "--data-dir", data.string(), "--script", script.string(), "--report", r3.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    report = ReadJson(r3);
    std::vector<size_t> myRows;
    for (const auto& h : report["home"])
        if (h.value("tab", "") == "My") myRows.push_back(h["rows"]);
    ASSERT_EQ(myRows.size(), 2u) << report["home"].dump();
    EXPECT_EQ(myRows[0], 1u) << "the imported song after the restart";
    EXPECT_EQ(myRows[1], 0u) << "after its removal";
    ASSERT_EQ(report["imports"].size(), 2u) << report["imports"].dump();
    EXPECT_EQ(report["imports"][0]["source"], "folder");
    EXPECT_EQ(report["imports"][0]["already"], true);
    EXPECT_EQ(report["imports"][0]["song"], id);
    EXPECT_EQ(report["imports"][1]["source"], "drop");
    EXPECT_EQ(report["imports"][1]["outcome"], "not-mp3");
    EXPECT_FALSE(fs::exists(data / "mp3" / (std::to_string(id) + ".mp3")));
    save = ReadUtf8Json(data / "json" / "userData.json");
    for (const auto& s : save["songList"]) EXPECT_NE(s["songID"], id) << "its result stayed";

    // The next start does not know the id any more.
    run = RunGame({"--headless", "--data-dir", data.string(), "--song", std::to_string(id), "--until", "1"});
    EXPECT_EQ(run.exitCode, 2) << run.output;
}

// A file of import/ that was refused is left alone at the next start (no second analysis,
// no second notice) until it changes; a changed file is tried again. A name that is not
// UTF-8 (a Latin-1 file system, a damaged name) is remembered the same way.
TEST(SongImportRun, ARefusedFileOfTheImportFolderIsTriedAgainOnlyOnceItChanges) {
    const struct {
        std::string file, shown;  // the name on disk, the name in the report
    } cases[] = {
        {"notes.mp3", "notes.mp3"},
        {"\xFF notes \xE9.mp3", "\xEF\xBF\xBD notes \xEF\xBF\xBD.mp3"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path data = dir.path / "data";
        fs::create_directories(data / "import");
        const fs::path bad = data / "import" / c.file;
        std::ofstream(bad) << "not music at all";
        auto refusals = [&](const std::string& name) {
            const fs::path r = dir.path / (name + ".json");
            const RunResult run =
                RunGame({"--headless", "--data-dir", data.string(), "--until", "2", "--report", r.string()});
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_EQ(run.output.find("json.exception"), std::string::npos) << c.shown << "\n" << run.output;
            int n = 0;
            const auto report = ReadJson(r);
            if (report.contains("imports"))
                for (const auto& i : report["imports"])
                    if (i.value("file", "") == c.shown && i.value("outcome", "") != "added") ++n;
            return n;
        };
        EXPECT_EQ(refusals("first"), 1) << c.shown;
        EXPECT_EQ(refusals("second"), 0) << c.shown << ": a refused file unchanged is left alone";
        std::ofstream(bad, std::ios::app) << " and more";
        EXPECT_EQ(refusals("changed"), 1) << c.shown << ": a changed file is tried again";
        fs::remove(bad);
        EXPECT_EQ(refusals("gone"), 0) << c.shown;
        // The record forgets a file that went away.
        std::ifstream in(data / "json" / "importRefused.json");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "[]") << c.shown;
    }
}

// The session ends while a file is being analysed (the headless analysis waits for each
// frame): the game still exits at once, and nothing of the file is kept.
TEST(SongImportRun, ASessionEndingDuringAnImportExitsAndKeepsNothing) {
    const fs::path song = fs::path(ZIMVORA_TEST_BINARY_DIR) / "streaming" / "mp3" / "1004.mp3";
    ASSERT_TRUE(fs::exists(song));
    for (const char* until : {"0", "0.05", "0.3"}) {
        TempDir dir;
        const fs::path data = dir.path / "data";
        // A time limit of its own: the fault this guards against is a process that never ends.
        const std::string cmd = "SDL_VIDEODRIVER=offscreen timeout 60 " + Quote(GameBinary()) + " --headless --until " +
                                until + " --data-dir " + Quote(data.string()) + " --import " + Quote(song.string()) +
                                " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << until << ": status " << status;
        EXPECT_FALSE(fs::exists(data / "mp3" / "900001.mp3")) << until;
        EXPECT_FALSE(fs::exists(data / "json" / "importedSongs.json")) << until;
    }
}
