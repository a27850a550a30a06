// The pattern designer on composed songs: every map is playable (what a run expects),
// follows the music it came from, and gets denser with difficulty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Composer.h"
#include "data/mapdesign/MapDesigner.h"

using mapdesign::Difficulty;
using mapdesign::Entry;
using mapdesign::SectionKind;
using songgen::Style;

namespace {

// The seed goes to the composer and, in the map test, to the designer as well, so one row is
// enough to reproduce a failure. Length is in seconds.
struct SongCase {
    Style style;
    double bpm, length;
    uint64_t seed;
};
const SongCase kSongs[] = {
    {Style::Edm, 128, 90, 1}, {Style::Piano, 92, 75, 2}, {Style::Pop, 112, 100, 3},
    {Style::Edm, 160, 60, 4}, {Style::Pop, 90, 150, 5},  {Style::Piano, 136, 120, 6},
};

songgen::Song Make(const SongCase& c) {
    songgen::ComposeOptions o;
    o.style = c.style;
    o.bpm = c.bpm;
    o.length = c.length;
    o.seed = c.seed;
    return songgen::Compose(o);
}

// Sections are half-open: a time exactly on a border belongs to the section that starts there, not
// to the one that ends. The result points into m.sections, so it is valid only while that vector
// lives unchanged; a time outside every section gives nullptr.
const mapdesign::Section* SectionAt(const mapdesign::Music& m, double t) {
    for (const auto& s : m.sections)
        if (t >= s.start && t < s.end) return &s;
    return nullptr;
}

}  // namespace

TEST(Composer, SongHasTheAskedShapeAndIsDeterministic) {
    for (const SongCase& c : kSongs) {
        SCOPED_TRACE(std::string(songgen::StyleName(c.style)) + " " + std::to_string(c.bpm));
        const songgen::Song a = Make(c), b = Make(c);
        EXPECT_NEAR(a.length, c.length, 4.0);
        ASSERT_GE(a.music.beats.size(), 16u);
        // At 128 bpm each step must be 0.46875 s. The tolerance leaves room for floating-point
        // rounding, not for humanised timing.
        for (size_t i = 1; i < a.music.beats.size(); ++i)
            ASSERT_NEAR(a.music.beats[i].time - a.music.beats[i - 1].time, 60.0 / c.bpm, 1e-9);
        ASSERT_FALSE(a.music.sections.empty());
        EXPECT_EQ(a.music.sections.front().kind, SectionKind::Intro);
        EXPECT_EQ(a.music.sections.back().kind, SectionKind::Outro);
        EXPECT_TRUE(std::any_of(a.music.sections.begin(), a.music.sections.end(),
                                [](const auto& s) { return s.kind == SectionKind::Drop; }));
        // The sizes must match before the loop may index b with a's positions. Values are compared
        // exactly, since equal options have to give identical notes, not merely close ones.
        ASSERT_EQ(a.notes.size(), b.notes.size());
        for (size_t i = 0; i < a.notes.size(); ++i) {
            ASSERT_EQ(a.notes[i].time, b.notes[i].time);
            ASSERT_EQ(a.notes[i].key, b.notes[i].key);
            ASSERT_EQ(a.notes[i].velocity, b.notes[i].velocity);
        }
        for (const auto& n : a.notes) {
            ASSERT_GE(n.key, 0);
            ASSERT_LE(n.key, 127);
            ASSERT_LT(n.time, a.length);
        }
    }
    // Another seed makes another song.
    SongCase other = kSongs[0];
    other.seed = 99;
    const auto x = Make(kSongs[0]), y = Make(other);
    bool differs = x.notes.size() != y.notes.size();
    // Runs only when both songs have the same number of notes, which keeps the index into y in
    // range, and stops at the first differing key. Times and velocities are not looked at.
    for (size_t i = 0; !differs && i < x.notes.size(); ++i) differs = x.notes[i].key != y.notes[i].key;
    EXPECT_TRUE(differs);
}

TEST(MapDesigner, MapsArePlayableFollowTheMusicAndScaleWithDifficulty) {
    // Filled over all songs and difficulties, so a tile kind passes the checks at the end if just
    // one of the 18 maps uses it.
    std::set<std::string> kinds;
    for (const SongCase& c : kSongs) {
        const songgen::Song song = Make(c);
        size_t count[3] = {0, 0, 0};
        for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
            SCOPED_TRACE(std::string(songgen::StyleName(c.style)) + " " + std::to_string(c.bpm) + " " +
                         mapdesign::DifficultyName(d));
            mapdesign::DesignOptions o;
            o.difficulty = d;
            o.seed = c.seed;
            const std::vector<Entry> map = mapdesign::Design(song.music, o);
            // An empty string means the map is accepted. This has to be an ASSERT: Validate
            // refuses an empty map, so front() and back() below have an entry to read.
            ASSERT_EQ(mapdesign::Validate(map), "");
            // The enum value is the index, so Easy, Normal and Hard must be 0, 1 and 2 for the
            // comparisons after the loop to hold.
            count[static_cast<int>(d)] = map.size();
            EXPECT_GE(map.front().time, 0.8);
            EXPECT_LE(map.front().time, 3.0);
            EXPECT_LT(map.back().time, song.length);
            int fast = 0;
            for (size_t i = 0; i < map.size(); ++i) {
                const Entry& e = map[i];
                kinds.insert(e.type);
                EXPECT_LE(std::abs(e.posX), 2.6);
                // Every tile stands on a beat or on a note of the melody.
                bool onBeat = false;
                for (const auto& b : song.music.beats) onBeat = onBeat || std::abs(b.time - e.time) < 1e-6;
                bool onNote = false;
                for (const auto& q : song.music.cues) onNote = onNote || std::abs(q.time - e.time) < 1e-6;
                EXPECT_TRUE(onBeat || onNote) << "entry " << e.id << " at " << e.time;
                if (i > 0) {
                    const double gap = e.time - map[i - 1].time;
                    // At 160 bpm half a beat is 0.1875 s and passes, while a quarter beat, about
                    // 0.094 s, would be too short.
                    EXPECT_GE(gap, 0.17) << "entry " << e.id;
                    // The sideways move allowed grows with the time available: a gap of 0.5 s
                    // permits 0.5 + 1.6 + 0.011 = 2.111 to either side.
                    EXPECT_LE(std::abs(e.posX - map[i - 1].posX), 0.5 + 3.2 * gap + 0.011) << "entry " << e.id;
                }
                // The fast marker needs a following tile, and it is that tile's time, not the
                // marker's own, that must fall in a Drop section.
                if (e.other == 1) {
                    ++fast;
                    ASSERT_LT(i + 1, map.size());
                    const auto* next = SectionAt(song.music, map[i + 1].time);
                    ASSERT_NE(next, nullptr);
                    EXPECT_EQ(next->kind, SectionKind::Drop) << "fast marker not before the drop";
                }
                // Reading map[i + 1] relies on the Validate call above, which refuses diamonds on
                // the last entry.
                if (e.other >= 2) {
                    EXPECT_GE(map[i + 1].time - e.time, 0.75) << "diamonds on a short gap";
                }
            }
            EXPECT_EQ(fast, 1);
        }
        EXPECT_LT(count[0], count[1]);
        EXPECT_LE(count[1], count[2]);
    }
    for (const char* k : {"c1", "c2", "c4", "c8"}) EXPECT_TRUE(kinds.count(k)) << k << " never used";
    EXPECT_TRUE(kinds.count("c5") || kinds.count("c6") || kinds.count("c7")) << "no obstacles";
    EXPECT_TRUE(kinds.count("c3")) << "no long tile at a section start";
}

TEST(MapDesigner, ValidateRejectsWhatARunCannotPlay) {
    // Each case damages a fresh copy of this accepted map in one way, so a refusal can only come
    // from that change. Ids run from 1 to 8 and times from 1.0 to 4.5 s in half-second steps.
    auto good = [] {
        std::vector<Entry> m;
        for (int i = 0; i < 8; ++i) m.push_back({i + 1, 1.0 + i * 0.5, "c1", 0.0, 0});
        return m;
    };
    EXPECT_EQ(mapdesign::Validate(good()), "");
    const struct {
        const char* what;
        void (*breakIt)(std::vector<Entry>&);
    } cases[] = {
        {"time not increasing", [](std::vector<Entry>& m) { m[4].time = m[3].time; }},
        {"first tile too early", [](std::vector<Entry>& m) { m[0].time = 0.2; }},
        {"diamonds on entry 3", [](std::vector<Entry>& m) { m[2].other = 2; }},
        {"diamonds after the last tile", [](std::vector<Entry>& m) { m.back().other = 3; }},
        {"unknown kind", [](std::vector<Entry>& m) { m[5].type = "c9"; }},
        {"off the track", [](std::vector<Entry>& m) { m[6].posX = 3.5; }},
        {"ids with a hole", [](std::vector<Entry>& m) { m[6].id = 9; }},
        {"empty", [](std::vector<Entry>& m) { m.clear(); }},
    };
    for (const auto& c : cases) {
        auto m = good();
        c.breakIt(m);
        EXPECT_NE(mapdesign::Validate(m), "") << c.what;
    }
}

TEST(MapDesigner, CsvHasTheTableColumns) {
    const std::vector<Entry> m = {{1, 1.25, "c1", 0.0, 0}, {2, 1.71875, "c8", -1.5, 1}};
    // 1.71875 lies exactly halfway between 1.7187 and 1.7188, so the expected text also fixes how
    // the fourth time decimal is rounded.
    EXPECT_EQ(mapdesign::ToCsv(m), "id,time,type,pos_x,other\n1,1.2500,c1,0.00,0\n2,1.7188,c8,-1.50,1\n");
}
