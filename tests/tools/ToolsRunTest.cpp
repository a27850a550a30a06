// Runs songgen and beatmap as a content author would: generated songs go in, beatmap
// must find the beats songgen composed, also on swung, humanised and fast material.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolsSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<double> Times(const fs::path& csv) {
    std::vector<double> t;
    std::ifstream f(csv);
    std::string line;
    std::getline(f, line);  // header
    while (std::getline(f, line)) {
        const size_t a = line.find(',');
        if (a == std::string::npos) continue;
        t.push_back(std::strtod(line.c_str() + a + 1, nullptr));
    }
    return t;
}

double Nearest(const std::vector<double>& v, double t) {
    auto it = std::lower_bound(v.begin(), v.end(), t);
    double d = 1e9;
    if (it != v.end()) d = std::min(d, std::abs(*it - t));
    if (it != v.begin()) d = std::min(d, std::abs(*(it - 1) - t));
    return d;
}

double PrintedTempo(const std::string& out) {
    const size_t p = out.find("tempo ");
    return p == std::string::npos ? 0 : std::strtod(out.c_str() + p + 6, nullptr);
}

}  // namespace

// The beats of a generated song, found again from its MP3: every tile of songgen's map
// that stands on a beat has a detected beat within 20 ms.
TEST(BeatmapTool, FindsTheBeatsSonggenWrote) {
    const struct {
        const char* style;
        int bpm;
        int seed;
    } cases[] = {{"edm", 128, 21}, {"piano", 96, 22}, {"pop", 112, 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + std::to_string(c.bpm));
        const fs::path dir = WorkDir(std::string("beats_") + c.style);
        const std::string gen = Bin("songgen") + " --seed " + std::to_string(c.seed) + " --style " + c.style +
                                " --bpm " + std::to_string(c.bpm) + " --length 30 --id s --out " + dir.string() +
                                " --beats " + (dir / "beats.csv").string();
        const CmdResult g = Exec(gen, dir);
        ASSERT_EQ(g.code, 0) << g.out;
        const CmdResult b = Exec(Bin("beatmap") + " " + (dir / "s.mp3").string() + " --out " +
                                     (dir / "bm.csv").string() + " --beats " + (dir / "found.csv").string(),
                                 dir);
        ASSERT_EQ(b.code, 0) << b.out;
        EXPECT_NEAR(PrintedTempo(b.out), c.bpm, c.bpm * 0.002) << b.out;
        EXPECT_NE(b.out.find("entries "), std::string::npos);
        const auto ref = Times(dir / "beats.csv"), found = Times(dir / "found.csv"), map = Times(dir / "s.csv");
        ASSERT_FALSE(found.empty());
        double worst = 0;
        int onBeat = 0;
        for (double t : map) {
            if (Nearest(ref, t) > 1e-4) continue;  // a melody note between beats
            ++onBeat;
            worst = std::max(worst, Nearest(found, t));
        }
        EXPECT_GT(onBeat, 10);
        EXPECT_LE(worst, 0.020) << "worst beat error " << worst * 1000 << " ms";
        // beatmap's own map stands on those beats too.
        const auto own = Times(dir / "bm.csv");
        ASSERT_FALSE(own.empty());
        for (double t : own) {
            const double half = 30.0 / c.bpm;
            const double d = std::min(Nearest(ref, t), std::abs(Nearest(ref, t - half)));
            EXPECT_LE(std::min(d, Nearest(ref, t + half)), 0.020) << "tile at " << t;
        }
    }
}

// Material closer to recordings: swing, humanised timing, sustained pads and the ends of
// the tempo range. Beats must still be found within 20 ms of the composed grid (the notes
// themselves scatter by up to the humanise amount around it).
TEST(BeatmapTool, FollowsSwungHumanisedAndFastMaterial) {
    const struct {
        const char* style;
        int bpm;
        double swing, humanize;
        bool halfTimeOk;  // a half-time backbeat (or a piano's left hand at speed) may be read at half the tempo
    } cases[] = {
        {"pop", 80, 0.3, 12, false}, {"piano", 80, 0.25, 15, false}, {"pop", 140, 0.2, 20, false},
        {"edm", 200, 0, 8, false},   {"piano", 200, 0, 10, true},    {"pop", 200, 0, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + std::to_string(c.bpm) + " swing " + std::to_string(c.swing));
        const fs::path dir = WorkDir(std::string("real_") + c.style + std::to_string(c.bpm));
        const CmdResult g =
            Exec(Bin("songgen") + " --seed 11 --style " + c.style + " --bpm " + std::to_string(c.bpm) + " --swing " +
                     std::to_string(c.swing) + " --humanize " + std::to_string(c.humanize) +
                     " --length 40 --id s --out " + dir.string() + " --beats " + (dir / "beats.csv").string(),
                 dir);
        ASSERT_EQ(g.code, 0) << g.out;
        const CmdResult b =
            Exec(Bin("beatmap") + " " + (dir / "s.mp3").string() + " --out " + (dir / "bm.csv").string() +
                     " --difficulty hard --beats " + (dir / "found.csv").string(),
                 dir);
        ASSERT_EQ(b.code, 0) << b.out;
        const double tempo = PrintedTempo(b.out);
        const bool half = c.halfTimeOk && std::abs(tempo - c.bpm / 2.0) < c.bpm * 0.005;
        if (!half) {
            EXPECT_NEAR(tempo, c.bpm, c.bpm * 0.005) << b.out;
        }
        const auto ref = Times(dir / "beats.csv"), found = Times(dir / "found.csv");
        ASSERT_GT(found.size(), 8u);
        // Every detected beat is a composed beat, and (at the full tempo) every composed
        // beat inside the detected span is found.
        for (double t : found) EXPECT_LE(Nearest(ref, t), 0.020) << "detected beat at " << t;
        if (!half) {
            for (double t : ref) {
                if (t >= found.front() && t <= found.back()) {
                    EXPECT_LE(Nearest(found, t), 0.020) << "beat at " << t;
                }
            }
        }
    }
}

TEST(ContentTools, BadInputGetsAClearErrorAndNoOutput) {
    const fs::path dir = WorkDir("bad");
    std::ofstream(dir / "not.mp3") << "this is not audio\n";
    const struct {
        std::string cmd;
        int code;
        const char* says;
    } cases[] = {
        {Bin("beatmap") + " " + (dir / "not.mp3").string() + " --out " + (dir / "a.csv").string(), 1, "beatmap:"},
        {Bin("beatmap") + " " + (dir / "missing.mp3").string() + " --out " + (dir / "b.csv").string(), 1,
         "missing.mp3"},
        {Bin("beatmap") + " " + (dir / "not.mp3").string(), 2, "--out"},
        {Bin("beatmap") + " x.mp3 --out y.csv --difficulty extreme", 2, "--difficulty"},
        {Bin("songgen") + " --seed 1 --style jazz --bpm 120 --length 30 --out " + dir.string(), 2, "--style"},
        {Bin("songgen") + " --seed 1 --style edm --bpm 120 --length 30", 2, "required"},
        {Bin("songgen") + " --seed 1 --style edm --bpm abc --length 30 --out " + dir.string(), 2, "--bpm"},
        {Bin("songgen") + " --seed 1 --style edm --bpm 120 --length 30 --id ../x --out " + dir.string(), 2, "--id"},
        {Bin("songgen") + " --analyse", 2, "--analyse"},
        {Bin("songgen") + " --analyse " + (dir / "not.mp3").string(), 1, "not.mp3"},
        {Bin("songgen") + " --analyse " + (dir / "missing.mp3").string(), 1, "missing.mp3"},
    };
    for (const auto& c : cases) {
        const CmdResult r = Exec(c.cmd, dir);
        EXPECT_EQ(r.code, c.code) << c.cmd << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.cmd << "\n" << r.out;
    }
    EXPECT_FALSE(fs::exists(dir / "a.csv"));
    EXPECT_FALSE(fs::exists(dir / "b.csv"));
}

TEST(SonggenTool, SameSeedGivesTheSameBytes) {
    const fs::path a = WorkDir("det_a"), b = WorkDir("det_b");
    for (const fs::path& d : {a, b}) {
        const CmdResult r =
            Exec(Bin("songgen") + " --seed 5 --style pop --bpm 104 --length 20 --id s --out " + d.string(), d);
        ASSERT_EQ(r.code, 0) << r.out;
    }
    auto bytes = [](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(a / "s.mp3"), bytes(b / "s.mp3"));
    EXPECT_EQ(bytes(a / "s.csv"), bytes(b / "s.csv"));
    EXPECT_GT(bytes(a / "s.mp3").size(), 100000u);
}

namespace {

// A number after "key=" in a line of --analyse output.
double Field(const std::string& line, const std::string& key) {
    const size_t p = line.find(" " + key + "=");
    EXPECT_NE(p, std::string::npos) << key << " in " << line;
    return p == std::string::npos ? 0 : std::strtod(line.c_str() + p + key.size() + 2, nullptr);
}

}  // namespace

// Songs as a phone plays them: decoded from the MP3, each keeps its level folded to one
// speaker, has no sample at or above -1 dBFS and sits at -14 LUFS. Leads and pads of
// several styles and tempos come from presets that render their sides opposite.
TEST(SonggenTool, SongsHoldUpOnOneSpeaker) {
    const struct {
        const char* style;
        int bpm, seed;
    } cases[] = {{"edm", 128, 41009},   {"edm", 150, 41011}, {"piano", 92, 41003},
                 {"piano", 136, 41021}, {"pop", 100, 41004}, {"pop", 122, 41016}};
    const fs::path dir = WorkDir("phone");
    std::string files;
    for (const auto& c : cases) {
        const std::string id = std::string(c.style) + std::to_string(c.seed);
        const CmdResult g =
            Exec(Bin("songgen") + " --seed " + std::to_string(c.seed) + " --style " + c.style + " --bpm " +
                     std::to_string(c.bpm) + " --length 24 --id " + id + " --out " + dir.string(),
                 dir);
        ASSERT_EQ(g.code, 0) << g.out;
        files += " " + (dir / (id + ".mp3")).string();
    }
    const CmdResult a = Exec(Bin("songgen") + " --analyse" + files, dir);
    ASSERT_EQ(a.code, 0) << a.out;
    std::istringstream lines(a.out);
    std::string line;
    int songs = 0;
    while (std::getline(lines, line)) {
        if (line.find(".mp3: seconds=") == std::string::npos) continue;
        ++songs;
        SCOPED_TRACE(line);
        EXPECT_GE(Field(line, "correlation"), 0.3);
        EXPECT_LE(Field(line, "mono_loss"), 1.5);
        EXPECT_LT(Field(line, "sample_peak"), -1.0);
        EXPECT_EQ(Field(line, "samples_over"), 0);
        EXPECT_NEAR(Field(line, "loudness"), -14.0, 1.0);
        EXPECT_NEAR(Field(line, "seconds"), 24.0, 1.0);
    }
    EXPECT_EQ(songs, 6);
    EXPECT_NE(a.out.find("similarity over 15 pairs"), std::string::npos) << a.out;
}
