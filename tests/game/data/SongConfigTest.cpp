// Beat maps: the asset and its lookup, and the compiler that builds it from one table per
// song, including the build tool's failure on a broken map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DataFixture.h"
#include "data/BeatMapCompiler.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

namespace {
// Matches a part of a line, so a case can fix the file, line and reason without spelling out the
// whole message.
bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}
// Binary mode keeps line endings exactly as given. The temporary stream closes at the end of the
// statement, so the file is complete before anything reads it.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
}  // namespace

TEST(BeatMapCompiler, ParsesAMapWithCarriageReturnsAndBlankLines) {
    std::vector<SongConfig> out;
    std::vector<std::string> errors;
    // The blank line yields no entry, and the spaces around 1.25 are trimmed before conversion.
    ASSERT_TRUE(BeatMapCompiler::ParseMap("id,time,type,pos_x,other\r\n1,0.5,c1,0,0\r\n\r\n2, 1.25 ,c3,-1.5,2\r\n",
                                          "1004.csv", out, errors));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].id, 2);
    EXPECT_FLOAT_EQ(out[1].time, 1.25f);
    EXPECT_EQ(out[1].type, "c3");
    EXPECT_FLOAT_EQ(out[1].pos_x, -1.5f);
    EXPECT_EQ(out[1].other, 2);
}

TEST(BeatMapCompiler, RejectsBrokenMapsWithFileAndLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"id,time,type,pos_x,other\n1,0.5,c1,0,0\n2,0.5,c1,0,0\n",
         "m.csv:3: time 0.5000 is not after the time 0.5000 of line 2"},
        {"id,time,type,pos_x,other\n1,0.5,c1,0,0\n\n2,0.4,c1,0,0\n", "m.csv:4: time 0.4000 is not after"},
        {"id,time,type,pos_x,other\n1,abc,c1,0,0\n", "m.csv:2: time \"abc\""},
        {"id,time,type,pos_x,other\n1,0.5,c1,3.5,0\n", "m.csv:2: pos_x \"3.5\""},
        {"id,time,type,pos_x,other\n1,0.5,c1,0,-1\n", "m.csv:2: other \"-1\""},
        {"id,time,type,pos_x,other\n1,0.5,,0,0\n", "m.csv:2: type \"\""},
        {"id,time,type,pos_x,other\n1,0.5,c1,0\n", "m.csv:2: expected 5 values"},
        {"time,id,type,pos_x,other\n0.5,1,c1,0,0\n", "m.csv:1: the header is"},
        {"id,time,type,pos_x,other\n", "m.csv: the map has no tiles"},
        {"", "m.csv: the map is empty"},
    };
    for (const auto& c : cases) {
        // Fresh lists for each case keep a message from an earlier case from satisfying this one.
        std::vector<SongConfig> out;
        std::vector<std::string> errors;
        EXPECT_FALSE(BeatMapCompiler::ParseMap(c.text, "m.csv", out, errors)) << c.text;
        EXPECT_TRUE(Contains(errors, c.message)) << c.message << "\n got: " << (errors.empty() ? "" : errors[0]);
    }
}

TEST(BeatMapCompiler, SongIdsFromFileNames) {
    // The id is the run of leading digits, and it counts only when "_" or the .csv extension
    // follows. An x right after the digits gives no id.
    EXPECT_EQ(BeatMapCompiler::SongIdFromFileName("1004.csv"), 1004);
    EXPECT_EQ(BeatMapCompiler::SongIdFromFileName("1004_remix.csv"), 1004);
    EXPECT_FALSE(BeatMapCompiler::SongIdFromFileName("song.csv").has_value());
    EXPECT_FALSE(BeatMapCompiler::SongIdFromFileName("1004.txt").has_value());
    EXPECT_FALSE(BeatMapCompiler::SongIdFromFileName("1004x.csv").has_value());
}

class BeatMapFolderTest : public DataFixture {};

TEST_F(BeatMapFolderTest, RepeatedSongIdNamesBothFiles) {
    const std::string map = "id,time,type,pos_x,other\n1,0.5,c1,0,0\n";
    // Both names yield id 1004. The error is placed on 1004_alt.csv and cites the full path of
    // 1004.csv, so the plain name has to be read first.
    Write(Root() / "maps" / "1004.csv", map);
    Write(Root() / "maps" / "1004_alt.csv", map);
    std::map<int, BeatMapFile> maps;
    std::vector<std::string> errors;
    EXPECT_FALSE(BeatMapCompiler::ReadFolder(Root() / "maps", maps, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("1004_alt.csv:1: song id 1004 repeats"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find((Root() / "maps" / "1004.csv").string()), std::string::npos) << errors[0];
}

TEST_F(BeatMapFolderTest, GeneratedMapsReplacePlaceholdersOfTheSameId) {
    Write(Root() / "maps" / "1004.csv", "id,time,type,pos_x,other\n1,0.5,c1,0,0\n");
    Write(Root() / "maps" / "1005.csv", "id,time,type,pos_x,other\n1,0.7,c1,0,0\n");
    // The generated 1005 has two tiles and the one in maps has one, so the entry count tells which
    // was kept. 1004 has no generated version and stays as it was.
    Write(Root() / "gen" / "1005.csv", "id,time,type,pos_x,other\n1,0.25,c1,1,0\n2,0.75,c3,0,0\n");
    std::map<int, BeatMapFile> maps;
    std::vector<int> replaced;
    std::vector<std::string> errors;
    ASSERT_TRUE(BeatMapCompiler::Collect(Root() / "maps", Root() / "gen", maps, replaced, errors));
    EXPECT_EQ(replaced, (std::vector<int>{1005}));
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1005].entries.size(), 2u);
    EXPECT_EQ(maps[1004].entries.size(), 1u);
    // A missing generated folder is no error.
    maps.clear();
    // Clearing both containers makes the second call's result its own; otherwise 1005 would still
    // be listed as replaced.
    replaced.clear();
    EXPECT_TRUE(BeatMapCompiler::Collect(Root() / "maps", Root() / "nothing", maps, replaced, errors));
    EXPECT_TRUE(replaced.empty());
}

TEST_F(BeatMapFolderTest, AssetRoundTripsAndLoadsOnce) {
    SongConfigScriptableObject authored;
    // The list is sized first, then each song is put into its slot by index: 1004 into 0 and 1005
    // into 1.
    authored.InitConfigList(2);
    authored.ConvertConfigData(0, 1004, {{1, 0.5f, "c1", 0.0f, 0}, {2, 1.1f, "c3", -1.25f, 1}});
    authored.ConvertConfigData(1, 1005, {{1, 0.6f, "c2", 2.0f, 3}});
    // The file must be in place before the first lookup below, because the asset is loaded once
    // and then kept.
    Write(Root() / "assets" / "Config" / "SongConfig.json", authored.ToJsonText());

    SongConfigScriptableObject& a = SongConfigScriptableObject::Instance();
    EXPECT_EQ(&a, &SongConfigScriptableObject::Instance());
    const auto* map = a.GetSongConfigByID(1004);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->size(), 2u);
    EXPECT_FLOAT_EQ((*map)[1].time, 1.1f);
    EXPECT_EQ((*map)[1].type, "c3");
    EXPECT_FLOAT_EQ((*map)[1].pos_x, -1.25f);
    EXPECT_EQ((*map)[1].other, 1);
    // Replacing the file does not reload the asset.
    fs::remove(Root() / "assets" / "Config" / "SongConfig.json");
    // 1005 has not been looked up before the file is removed, so finding it shows that the whole
    // asset was loaded, not just the song asked for.
    EXPECT_NE(SongConfigScriptableObject::Instance().GetSongConfigByID(1005), nullptr);
    LogCapture log;
    EXPECT_EQ(a.GetSongConfigByID(1026), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "the id is not in the dic1026"));
}

TEST_F(BeatMapFolderTest, MissingOrMalformedAssetIsLoggedAndEmpty) {
    {
        // The inner scope ends this capture before the next one starts, so the count of 1 at the
        // end covers the malformed file alone.
        LogCapture log;
        EXPECT_EQ(SongConfigScriptableObject::Instance().GetSongConfigByID(1004), nullptr);
        EXPECT_TRUE(log.Has(LogLevel::Error, "the path obj is null, check the pathConfig/SongConfig"));
    }
    // Drops the instance that met the missing file, so the next call has to load the file written
    // below.
    SongConfigScriptableObject::ResetForTests();
    // The song entry has an id and no tiles. The whole array then comes back empty with a single
    // error, rather than holding a song without tiles.
    Write(Root() / "assets" / "Config" / "SongConfig.json", "{\"songConfigArr\": [{\"songID\": 5}]}");
    LogCapture log;
    EXPECT_TRUE(SongConfigScriptableObject::Instance().SongConfigArr().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(BeatMapFolderTest, BuildToolFailsOnABrokenMapAndWritesNothing) {
    // The variable names the folder that holds the songconfig executable. Without it the test is
    // skipped, not failed.
    const char* bin = std::getenv("ZIMVORA_BIN");
    if (!bin) GTEST_SKIP() << "ZIMVORA_BIN not set";
    const fs::path tool = fs::path(bin) / "songconfig";
    ASSERT_TRUE(fs::exists(tool));
    Write(Root() / "maps" / "1004.csv", "id,time,type,pos_x,other\n1,0.5,c1,0,0\n2,0.5,c1,0,0\n");
    const fs::path out = Root() / "out" / "SongConfig.json";
    // Both output streams go to log.txt, so the message is found whichever one the tool writes to.
    const std::string cmd = tool.string() + " compile --maps " + (Root() / "maps").string() + " --out " + out.string() +
                            " > " + (Root() / "log.txt").string() + " 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    // A failed compile must leave no output file behind, not even a partial one.
    EXPECT_FALSE(fs::exists(out));
    std::ifstream logFile(Root() / "log.txt");
    const std::string logText((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_NE(logText.find("1004.csv:3: time 0.5000 is not after"), std::string::npos) << logText;

    // With the second time raised from 0.5 to 0.9 the same command succeeds. The test never
    // creates the out folder, so the tool has to.
    Write(Root() / "maps" / "1004.csv", "id,time,type,pos_x,other\n1,0.5,c1,0,0\n2,0.9,c1,0,0\n");
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(fs::exists(out));
}

TEST(BeatMapCompiler, PlaceholderMapsArePlayable) {
    for (const char* level : {"Easy", "Normal", "Hard"}) {
        for (int bpm : {90, 124, 160}) {
            const auto map = BeatMapCompiler::PlaceholderMap(bpm, 90.0f, level, 7);
            // Being fatal, this check also guards the back() call below against an empty map.
            ASSERT_GT(map.size(), 40u);
            std::vector<std::string> errors;
            std::vector<SongConfig> parsed;
            // Passing the map through text and the parser holds generated maps to the same rules
            // as authored ones, such as strictly rising times and the pos_x range.
            ASSERT_TRUE(BeatMapCompiler::ParseMap(BeatMapCompiler::MapToCsv(map), "p.csv", parsed, errors))
                << level << bpm << (errors.empty() ? "" : errors[0]);
            EXPECT_EQ(parsed.size(), map.size());
            // With 90 passed as the second argument, the last tile may come no later than 89.
            EXPECT_LE(map.back().time, 89.0f);
            int fast = 0;
            // Each comparison adds 0 or 1, so this counts the tiles whose other is 1. Easy must
            // have none, Normal and Hard exactly one.
            for (const auto& e : map) fast += e.other == 1;
            EXPECT_EQ(fast, std::string(level) == "Easy" ? 0 : 1);
            // The same arguments give the same map.
            EXPECT_EQ(BeatMapCompiler::MapToCsv(map),
                      BeatMapCompiler::MapToCsv(BeatMapCompiler::PlaceholderMap(bpm, 90.0f, level, 7)));
        }
    }
}
