// Landings are judged at their own moment, between frames, whatever the frame rate: the
// bot's runs land within a millisecond or two of every beat at 30, 60 and 144 frames a
// second, and a run plays exactly as the recorded reference run of the same seed did, in
// everything but the judged error and the measured frame times.
//
// The reference runs live in golden/landing_runs.json; they were first written by the build
// that still judged each landing on the frame that noticed it, and matched it in all but the
// error. After a deliberate change of how a run plays (scoring, track, beat maps, bot),
// rewrite them with ZIMVORA_WRITE_GOLDEN=1 and look at the difference before committing it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "IntegrationSupport.h"
#include "TestAudio.h"

namespace {
namespace fs = std::filesystem;

double LastBeat(int song) {
    const char* assets = std::getenv("ZIMVORA_ASSETS");
    const fs::path file = fs::path(assets ? assets : ZIMVORA_TEST_BINARY_DIR "/assets") / "Config" / "SongConfig.json";
    const auto j = ReadJson(file);
    if (!j.is_object()) return 0;
    for (const auto& s : j["songConfigArr"])
        if (s["songID"] == song && !s["songConfigArr"].empty()) {
            const auto& last = s["songConfigArr"].back();
            return last.is_array() ? last[1].get<double>() : last["time"].get<double>();
        }
    return 0;
}

// One headless session of the bot on `song`, its music where a download leaves it.
nlohmann::json PlaySong(int song, const std::vector<std::string>& extra) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    fs::create_directories(data / "mp3");
    EXPECT_TRUE(testaudio::WriteFile(data / "mp3" / (std::to_string(song) + ".mp3"),
                                     testaudio::SineMp3(LastBeat(song) + 3, 220, 44100, 2)));
    const fs::path report = dir.path / "report.json";
    std::vector<std::string> args = {"--headless",    "--data-dir", data.string(),       "--report",
                                     report.string(), "--song",     std::to_string(song)};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult r = RunGame(args);
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    return ReadJson(report);
}

struct Reference {
    const char* name;
    int song;
    std::vector<std::string> args;
};
const Reference kReferences[] = {
    {"1004 perfect", 1004, {"--autoplay", "perfect", "--seed", "1"}},
    {"1013 sloppy", 1013, {"--autoplay", "sloppy", "--seed", "5"}},
    {"1066 sloppy at 30 fps", 1066, {"--autoplay", "sloppy", "--seed", "3", "--fps", "30"}},
    {"1004 miss at 25", 1004, {"--autoplay", "miss-at:25", "--seed", "2", "--fps", "144"}},
};

// A run as it played: everything but the judged error and the frame times.
nlohmann::json Played(const nlohmann::json& run) {
    nlohmann::json r = run;
    r.erase("frames");
    for (auto& l : r["landings"]) l.erase("errorMs");
    return r;
}

const fs::path kGolden = fs::path(ZIMVORA_TEST_SOURCE_DIR) / "tests" / "integration" / "golden" / "landing_runs.json";
}  // namespace

TEST(LandingJudgement, RunsPlayAsTheReferenceRunsButForTheJudgedError) {
    nlohmann::ordered_json played;
    for (const auto& ref : kReferences) {
        const auto j = PlaySong(ref.song, ref.args);
        ASSERT_TRUE(j.is_object() && !j["runs"].empty()) << ref.name;
        played[ref.name] = Played(j["runs"][0]);
    }
    if (std::getenv("ZIMVORA_WRITE_GOLDEN")) {
        std::ofstream(kGolden) << played.dump(1) << "\n";
        GTEST_SKIP() << "reference runs written to " << kGolden;
    }
    const auto golden = ReadJson(kGolden);
    ASSERT_TRUE(golden.is_object()) << kGolden;
    for (const auto& ref : kReferences) {
        SCOPED_TRACE(ref.name);
        ASSERT_TRUE(golden.contains(ref.name));
        const auto& want = golden[ref.name];
        const auto& got = played[ref.name];
        for (const auto& [key, value] : want.items()) {
            if (key == "landings") continue;
            EXPECT_EQ(got[key], value) << key;
        }
        ASSERT_EQ(got["landings"].size(), want["landings"].size());
        for (size_t i = 0; i < want["landings"].size(); ++i) {
            const auto& w = want["landings"][i];
            const auto& g = got["landings"][i];
            for (const char* key : {"tile", "lap", "beat", "perfect"})
                EXPECT_EQ(g[key], w[key]) << key << " of landing " << i;
            // The clock is read in double precision now; the reference read it as a float.
            EXPECT_NEAR(g["clock"].get<double>(), w["clock"].get<double>(), 2e-5) << "clock of landing " << i;
        }
    }
}

TEST(LandingJudgement, JudgedWithinAMillisecondOfTheBeatAtAnyFrameRate) {
    // Beats of these songs fall anywhere between frames; the landing is judged at the
    // jump's own end, so the frame rate must not show in the error.
    for (const int fps : {30, 60, 144}) {
        for (const int song : {1004, 1013, 1066}) {
            SCOPED_TRACE("song " + std::to_string(song) + " at " + std::to_string(fps) + " fps");
            std::vector<std::string> args = {"--autoplay", "perfect", "--fps", std::to_string(fps)};
            if (song == 1066) args.insert(args.end(), {"--until", "60"});
            const auto j = PlaySong(song, args);
            ASSERT_TRUE(j.is_object() && !j["runs"].empty());
            const auto& landings = j["runs"][0]["landings"];
            ASSERT_GT(landings.size(), 20u);
            double sum = 0, worst = 0;
            for (const auto& l : landings) {
                const double e = std::fabs(l["errorMs"].get<double>());
                sum += e;
                worst = std::max(worst, e);
                EXPECT_TRUE(l["perfect"].get<bool>()) << "tile " << l["tile"];
            }
            EXPECT_LE(sum / static_cast<double>(landings.size()), 1.0);
            EXPECT_LE(worst, 2.0);
        }
    }
}
