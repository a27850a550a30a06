// The content tools refuse what they cannot use, with a message and a failing exit code,
// and leave nothing half-written behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ToolsSupport.h"

namespace {

std::string Source(const char* rel) { return std::string(ZIMVORA_TEST_SOURCE_DIR) + "/" + rel; }

// An ofstream does not create folders, so the parents come first. Binary mode keeps the bytes as
// given, and the temporary stream closes at the end of its statement, so the text is written out
// before a tool runs.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Matches .tmp anywhere in a file name and at any depth, so both s.csv.tmp and s.tmp1 count. A
// folder that does not exist makes the iterator throw.
bool AnyTemporary(const fs::path& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(SongconfigTool, TablesThatTheGameCannotUseFailTheStep) {
    const struct {
        const char* what;
        const char* table;
        std::string text;  // empty: the shipped table unchanged
        // A null message marks the case that has to succeed.
        const char* message;
    } cases[] = {
        {"the shipped tables", "song_list.csv", "", nullptr},
        {"header only", "player_list.csv", "id,name\n", "no rows"},
        {"empty file", "scene_list.csv", " \n", "no rows"},
        {"garbage", "song_list.csv", "\x01\x02garbage\nnot,a,table\n", "error line"},
    };
    for (const auto& c : cases) {
        const fs::path dir = WorkDir("tables");
        // Without options, copy takes only the files directly in the folder and throws if a target
        // file exists, so every round needs WorkDir to hand out the reused name empty.
        fs::copy(Source("content/CSV"), dir / "in");
        // Only one table is replaced and the rest stay as shipped, so the failure must come from
        // the table the message is expected to name.
        if (!c.text.empty()) Write(dir / "in" / c.table, c.text);
        const CmdResult r =
            Exec(Bin("songconfig") + " tables --in " + (dir / "in").string() + " --out " + (dir / "out").string(), dir);
        if (!c.message) {
            EXPECT_EQ(r.code, 0) << c.what << "\n" << r.out;
            continue;
        }
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.table), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_FALSE(fs::exists(dir / "out" / c.table)) << c.what;
    }
}

TEST(SongconfigTool, CompileFailsOnABrokenSongListOrAMapOutOfRange) {
    // Goes with the broken song lists, so that the map cannot be the cause of those failures.
    const std::string goodMap = "id,time,type,pos_x,other\n1,1.0,c1,0,0\n2,1.5,c1,0.5,0\n3,2.0,c8,0,0\n";
    const struct {
        const char* what;
        std::string songs;  // text of --songs; "-" for a file that does not exist
        std::string map;    // text of 1.csv
        const char* message;
    } cases[] = {
        {"garbage song list", "\x01garbage\n,,,\n", goodMap, "error line"},
        {"missing song list", "-", goodMap, "cannot read"},
        {"other past int range", "", "id,time,type,pos_x,other\n1,1.0,c1,0,2147483647\n2,1.5,c8,0,0\n", "other"},
        {"other of 100000 diamonds", "", "id,time,type,pos_x,other\n1,1.0,c1,0,100000\n2,1.5,c8,0,0\n", "other"},
        {"unknown tile type", "", "id,time,type,pos_x,other\n1,1.0,zz,0,0\n2,1.5,c8,0,0\n", "type"},
        {"negative id", "", "id,time,type,pos_x,other\n-4,1.0,c1,0,0\n2,1.5,c8,0,0\n", "id"},
        {"time past an hour", "", "id,time,type,pos_x,other\n1,1.0,c1,0,0\n2,99999,c8,0,0\n", "time"},
    };
    for (const auto& c : cases) {
        const fs::path dir = WorkDir("compile");
        Write(dir / "maps" / "1.csv", c.map);
        std::string songs = Source("content/CSV/song_list.csv");
        // The dash picks a name that this test never writes. An empty text keeps the shipped list,
        // which leaves the map as the only broken input.
        if (c.songs == "-")
            songs = (dir / "none.csv").string();
        else if (!c.songs.empty()) {
            songs = (dir / "song_list.csv").string();
            Write(songs, c.songs);
        }
        const fs::path out = dir / "out" / "SongConfig.json";
        const CmdResult r = Exec(Bin("songconfig") + " compile --maps " + (dir / "maps").string() + " --songs " +
                                     songs + " --out " + out.string(),
                                 dir);
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_FALSE(fs::exists(out)) << c.what;
    }
}

TEST(BeatmapTool, BadArgumentsAreRefusedAndNothingIsLeftBehind) {
    const fs::path dir = WorkDir("beatmap_args");
    // beatmap gets a real MP3, so a refusal cannot be put down to the audio. The cases below mean
    // nothing without it, hence the ASSERT on the exit code.
    const CmdResult g =
        Exec(Bin("songgen") + " --seed 5 --style pop --bpm 120 --length 12 --id s --out " + dir.string(), dir);
    ASSERT_EQ(g.code, 0) << g.out;
    const std::string mp3 = (dir / "s.mp3").string();
    fs::create_directories(dir / "folder");
    const struct {
        const char* what;
        std::string args;
        const char* message;
    } cases[] = {
        {"negative seed", "--out " + (dir / "a.csv").string() + " --seed -5", "--seed"},
        {"seed with a sign", "--out " + (dir / "a.csv").string() + " --seed +5", "--seed"},
        {"seed past 64 bits", "--out " + (dir / "a.csv").string() + " --seed 99999999999999999999999", "--seed"},
        {"output is a folder", "--out " + (dir / "folder").string(), "is a folder"},
        {"beats output is a folder", "--out " + (dir / "a.csv").string() + " --beats " + (dir / "folder").string(),
         "is a folder"},
    };
    for (const auto& c : cases) {
        const CmdResult r = Exec(Bin("beatmap") + " " + mp3 + " " + c.args, dir);
        // Refused arguments exit with 2, unlike the refused table and map contents above, which
        // exit with 1.
        EXPECT_EQ(r.code, 2) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    }
    // This covers the case with a folder as --beats too: its --out path is usable, yet no map may
    // remain there when the other output is refused.
    EXPECT_FALSE(fs::exists(dir / "a.csv"));
    EXPECT_FALSE(AnyTemporary(dir));
    // A good run on the same MP3 shows that the refusals came from the arguments, and the check
    // after it that success leaves no temporaries either.
    EXPECT_EQ(Exec(Bin("beatmap") + " " + mp3 + " --seed 7 --out " + (dir / "b.csv").string(), dir).code, 0);
    EXPECT_FALSE(AnyTemporary(dir));
}
