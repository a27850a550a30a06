// The shipped content against what the code expects of it: every table parses cleanly,
// the catalogue covers every song and lock state the game refers to, every song has a
// beat map, every text id is written in all ten languages, and every template and sprite
// a table names exists among the built assets. A named asset that is missing fails the
// test, with every missing one listed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "DataFixture.h"
#include "core/TextIds.h"
#include "data/BeatMapCompiler.h"
#include "data/Chest.h"
#include "data/ColorList.h"
#include "data/LanguageConifg.h"
#include "data/LanguageList.h"
#include "data/PassItemList.h"
#include "data/PassSeason.h"
#include "data/PlayerInfo.h"
#include "data/SceneInfo.h"
#include "data/SongList.h"
#include "data/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Number.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// The environment variable wins over the path compiled in, so the same test binary can check
// assets built elsewhere.
fs::path AssetsDir() {
    const char* env = std::getenv("ZIMVORA_ASSETS");
    return env ? fs::path(env) : fs::path(ZIMVORA_TEST_BINARY_DIR) / "assets";
}
// Finds the source tree the same way. The side table, the committed beat maps and the scanned game
// code are read from here, not from the built assets.
fs::path SourceDir() {
    const char* env = std::getenv("ZIMVORA_SOURCE");
    return env ? fs::path(env) : fs::path(ZIMVORA_TEST_SOURCE_DIR);
}
// Reads the bytes as they are, without newline translation. A file that cannot be opened gives an
// empty string and no error, so callers notice it by what they then fail to find.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// Keeps empty pieces and returns at least one: "4|6" gives two, an empty text gives one empty
// piece, and a text ending in the separator ends with an empty piece.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}
// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 can be as plain char.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads a built table with the game's reader; any error line fails the test.
template <class T>
CsvTable<T> Built(const std::string& name) {
    // The checks in here are EXPECT and not ASSERT, because a fatal assertion can only be used in
    // a function that returns void. After a missing file the function goes on with empty text and
    // reports the empty table too.
    const fs::path file = AssetsDir() / "CSV" / (name + ".csv");
    EXPECT_TRUE(fs::exists(file)) << file;
    // Has to exist before the table is read, or the errors of the reader would not be collected.
    LogCapture log;
    auto table = CsvDataTools::ReadCsvText<T>(ReadAll(file), "CSV/" + name);
    for (const auto& line : log.Texts(LogLevel::Error)) ADD_FAILURE() << name << ": " << line;
    EXPECT_FALSE(table.empty()) << name;
    return table;
}

// The text ids the screens show, from the text catalogue.
std::vector<int> CatalogueTextIds() {
    // Both ends of a range are included. Ids in the gaps, such as 21, 24 or 93 to 106, are not
    // asked for here, but the text test still checks them if a song or the game code names them.
    std::vector<int> ids;
    auto range = [&](int a, int b) {
        for (int i = a; i <= b; ++i) ids.push_back(i);
    };
    range(1, 20);
    range(22, 23);
    range(25, 75);
    range(78, 92);
    range(107, 108);
    range(110, 114);
    range(116, 118);
    range(120, 134);
    return ids;
}

// Sprite names of an atlas, when the atlas is built and lists them ("sprites" or "frames").
std::optional<std::set<std::string>> AtlasSprites(const std::string& atlas) {
    // An empty optional means the atlas is missing or its JSON does not parse, an empty set that
    // it lists no names. The parser is called with exceptions off, so broken JSON comes back as a
    // discarded value.
    const fs::path file = AssetsDir() / "Atlas" / (atlas + ".json");
    if (!fs::exists(file)) return std::nullopt;
    auto json = nlohmann::json::parse(ReadAll(file), nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    // The first key present decides, even if its list turns out empty. The names are the keys of
    // an object, or the "name" strings of an array's entries; entries of another shape are
    // skipped.
    for (const char* key : {"sprites", "frames"}) {
        auto it = json.find(key);
        if (it == json.end()) continue;
        std::set<std::string> names;
        if (it->is_object()) {
            for (auto& [k, v] : it->items()) names.insert(k);
        } else if (it->is_array()) {
            for (const auto& e : *it)
                if (e.is_object() && e.contains("name") && e["name"].is_string())
                    names.insert(e["name"].get<std::string>());
        }
        return names;
    }
    return std::nullopt;
}

// Gathers missing assets and reports them as one failure, so one run shows the whole list. The set
// drops repeats, such as an icon shared by several rows. It must live inside the test body, since
// the report comes from its destructor.
class Pending {
public:
    void Check(bool present, const std::string& what) {
        if (!present) missing_.insert(what);
    }
    // Runs whenever the test body is left, also after a failed ASSERT returns early, so what was
    // found up to then is still listed.
    ~Pending() {
        if (missing_.empty()) return;
        std::ostringstream list;
        for (const auto& m : missing_) list << "\n    " << m;
        ADD_FAILURE() << missing_.size() << " named assets are missing:" << list.str();
    }

private:
    std::set<std::string> missing_;
};

}  // namespace

// Checks each song row by itself while collecting the values in use, then compares the collected
// sets with what the game knows. The sets must match exactly: an unused state fails as much as an
// unknown one.
TEST(Content, CatalogueCoversEverySongAndStateTheGameNames) {
    const auto songs = Built<SongList>("song_list");
    const auto scenes = Built<SceneInfo>("scene_list");
    EXPECT_GE(songs.size(), 24u);
    for (int id : {1004, 1005, 1026, 1058, 1061, 1062, 1063, 1064, 1065, 1066, 1067})
        EXPECT_TRUE(songs.Contains(id)) << "song " << id;
    EXPECT_EQ(songs.Rows()[0].id, 1004);  // the first playable song
    std::set<int> lockStates, downloads;
    std::set<std::string> labels, levels;
    int expired = 0, activity = 0;
    for (const SongList& s : songs.Rows()) {
        lockStates.insert(s.lockState);
        // Stored as 0 or 1, whatever nonzero number the table holds, so the set compared below has
        // just two possible members.
        downloads.insert(s.isDownload != 0);
        labels.insert(s.label);
        levels.insert(Lower(s.level));
        expired += s.expired == 1;
        activity += !s.activityId.empty();
        EXPECT_FALSE(s.name.empty()) << s.id;
        EXPECT_FALSE(s.author.empty()) << s.id;
        EXPECT_EQ(s.name.find('*'), std::string::npos) << s.id;
        // Ties the level word to the id of its text: "Hard" in any letter case must come with
        // levelId 65. The ASSERT after it guards the at() call, which throws for an unknown word.
        const std::map<std::string, int> levelText = {{"easy", 63}, {"normal", 64}, {"hard", 65}};
        ASSERT_TRUE(levelText.count(Lower(s.level))) << s.id << " level " << s.level;
        EXPECT_EQ(s.levelId, levelText.at(Lower(s.level))) << s.id;
        // A song may list several themes, as in "1|4". Each piece must be a number and an id of
        // the theme table.
        const auto themes = Split(s.sceneId, '|');
        EXPECT_FALSE(s.sceneId.empty()) << s.id;
        for (const auto& t : themes) {
            const auto theme = engine::Number::ParseInt(t);
            EXPECT_TRUE(theme && scenes.Contains(*theme)) << s.id << " theme " << t;
        }
        // Lock states 0, 2 and 4 need no price. That leaves 1 and 3, whose songs must cost more
        // than nothing.
        if (s.lockState == 0 || s.lockState == 4) continue;
        if (s.lockState != 2) {
            EXPECT_GT(s.goldNum, 0) << s.id;
        }
    }
    EXPECT_EQ(lockStates, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(downloads, (std::set<int>{0, 1}));
    EXPECT_TRUE(labels.count("hot"));
    EXPECT_TRUE(labels.count("piano"));
    EXPECT_EQ(levels, (std::set<std::string>{"easy", "normal", "hard"}));
    EXPECT_GE(expired, 1);
    EXPECT_GE(activity, 2);
    for (int id : {1004, 1005}) EXPECT_EQ(songs.Find(id)->lockState, 0) << id;
    // Lock state 4 is also what the pass test demands of a song given as a type 1 reward, so
    // changing one of these rows can break both tests.
    for (int id : {1058, 1061, 1062, 1063, 1064, 1065, 1066, 1067}) EXPECT_EQ(songs.Find(id)->lockState, 4) << id;
}

// The audio settings of the songs are kept apart from the catalogue, joined by song id. The tempo
// is written in both places and must be changed in both.
TEST(Content, SongAudioSideTableMatchesTheCatalogue) {
    const auto songs = Built<SongList>("song_list");
    const std::string text = ReadAll(SourceDir() / "content" / "songs_audio.csv");
    const auto lines = Split(text, '\n');
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "id,style,bpm,length_s,seed");
    std::map<int, std::vector<std::string>> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // A file that ends in a newline gives an empty last piece, which is not a row.
        if (lines[i].empty()) continue;
        auto p = Split(lines[i], ',');
        ASSERT_EQ(p.size(), 5u) << lines[i];
        // A repeated id overwrites the earlier row and an unreadable id is filed under -1. Either
        // one shows up in the comparison of sizes or in the lookups below.
        rows[engine::Number::ParseInt(p[0]).value_or(-1)] = p;
    }
    // Together with the lookup of each song below, equal sizes rule out a leftover row for a song
    // that is no longer in the catalogue.
    EXPECT_EQ(rows.size(), songs.size());
    for (const SongList& s : songs.Rows()) {
        ASSERT_TRUE(rows.count(s.id)) << s.id;
        const auto& r = rows[s.id];
        EXPECT_TRUE(r[1] == "edm" || r[1] == "piano" || r[1] == "pop") << s.id;
        // The parsed value is an optional, and an empty one equals no number, so an unreadable
        // tempo fails here as well.
        EXPECT_EQ(engine::Number::ParseInt(r[2]), s.bpm) << s.id;
        EXPECT_GE(s.bpm, 90) << s.id;
        EXPECT_LE(s.bpm, 160) << s.id;
        const auto length = engine::Number::ParseFloat(r[3]);
        ASSERT_TRUE(length) << s.id;
        EXPECT_GE(*length, 60.0f) << s.id;
        EXPECT_LE(*length, 150.0f) << s.id;
        EXPECT_TRUE(engine::Number::ParseInt64(r[4])) << s.id;
        // The rule runs one way: a song labelled piano must have the piano style, but a song in
        // that style may carry another label or none.
        if (s.label == "piano") {
            EXPECT_EQ(r[1], "piano") << s.id;
        }
    }
}

class ContentAssetTest : public DataFixture {};

// Checks the built beat maps and then the committed ones, since either can lack a song the other
// has. In the built set a map for a song outside the catalogue fails too.
TEST_F(ContentAssetTest, EverySongHasAPlayableBeatMap) {
    engine::Resources::SetRoot(AssetsDir());
    const auto songs = Built<SongList>("song_list");
    // Set up before the first use of the beat map asset in this test, so that errors logged while
    // it loads are counted.
    LogCapture log;
    const auto& asset = SongConfigScriptableObject::Instance();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    std::set<int> mapped;
    for (const auto& m : asset.SongConfigArr()) {
        // insert reports false in second when the id is already there, which is how a doubled map
        // is noticed.
        EXPECT_TRUE(mapped.insert(m.songID).second) << "song id " << m.songID << " twice";
        EXPECT_TRUE(songs.Contains(m.songID)) << "map of unknown song " << m.songID;
    }
    for (const SongList& s : songs.Rows()) {
        const auto* map = asset.GetSongConfigByID(s.id);
        ASSERT_NE(map, nullptr) << s.id;
        ASSERT_GE(map->size(), 20u) << s.id;
        // Times must rise strictly, so two entries at the same moment fail. The loop starts at 1
        // because each entry is compared with the one before it.
        for (std::size_t i = 1; i < map->size(); ++i)
            ASSERT_GT((*map)[i].time, (*map)[i - 1].time) << s.id << " entry " << i;
        // The sideways position may be anything from -3 to 3, with both ends allowed.
        for (const auto& e : *map) ASSERT_LE(std::abs(e.pos_x), 3.0f) << s.id;
    }
    // The committed maps compile without a problem.
    std::map<int, BeatMapFile> maps;
    // ReadFolder adds its problems to this list, and each becomes a failure of its own below, so
    // one run names them all.
    std::vector<std::string> errors;
    EXPECT_TRUE(BeatMapCompiler::ReadFolder(SourceDir() / "content" / "beatmaps", maps, errors));
    for (const auto& e : errors) ADD_FAILURE() << e;
    for (const SongList& s : songs.Rows()) EXPECT_TRUE(maps.count(s.id)) << "no committed map for " << s.id;
}

// Checks the remaining tables and the references between them: themes point at colours, and pass
// rewards at songs, skins and themes. A new reward or theme often needs a matching row in a second
// table.
TEST(Content, SkinsThemesColoursChestsAndPass) {
    const auto players = Built<PlayerInfo>("player_list");
    const auto scenes = Built<SceneInfo>("scene_list");
    const auto colours = Built<ColorList>("color");
    const auto chests = Built<Chest>("chest_list");
    const auto pass = Built<PassItemList>("pass_list");
    const auto songs = Built<SongList>("song_list");

    std::set<int> lockTypes;
    // Ids 1 to 26 must all be there, and the lock types are collected from these alone. The ASSERT
    // comes first because Find's result is used at once.
    for (int id = 1; id <= 26; ++id) {
        ASSERT_TRUE(players.Contains(id)) << "skin " << id;
        lockTypes.insert(players.Find(id)->lockType);
    }
    EXPECT_EQ(lockTypes, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(players.Find(1)->lockType, 0);   // the skin every save starts with
    EXPECT_EQ(players.Find(25)->lockType, 4);  // the sign-in's day-3 skin
    for (int id = 1; id <= 7; ++id) ASSERT_TRUE(scenes.Contains(id)) << "theme " << id;
    EXPECT_EQ(scenes.Find(1)->lockType, 0);

    for (int id = 1; id <= 16; ++id) {
        ASSERT_TRUE(colours.Contains(id)) << "colour " << id;
        const std::string& v = colours.Find(id)->colorValue;
        engine::Color c;
        // Stricter than the parser: exactly "#" and six digits. An eight-digit value with alpha
        // would parse but has nine characters, so it fails here.
        EXPECT_TRUE(v.size() == 7 && v[0] == '#' && engine::Color::TryParseHtml(v.c_str(), c)) << id << " " << v;
    }
    for (const SceneInfo& s : scenes.Rows()) {
        const auto pieces = Split(s.colorType, '|');
        // A list that is too short would not be noticed in play, since SceneListManager gives
        // colour 1 for an index past the end.
        EXPECT_EQ(pieces.size(), 3u) << "theme " << s.id << " needs one colour per scenery texture";
        for (const auto& p : pieces) {
            const auto id = engine::Number::ParseInt(p);
            EXPECT_TRUE(id && colours.Contains(*id)) << "theme " << s.id << " colour " << p;
        }
    }

    for (int kind = 1; kind <= 3; ++kind) {
        ASSERT_TRUE(chests.Contains(kind)) << "chest " << kind;
        const Chest& c = *chests.Find(kind);
        // Draws run from 1 to 100. With a smaller sum the draws above it would go to outcome 1 and
        // raise its share; with a larger one the last outcomes would lose theirs.
        EXPECT_EQ(c.gold1 + c.gold2 + c.gold3 + c.ball + c.music, 100) << "chest " << kind;
    }

    // The pass has exactly 20 levels, matching PassListManager, which reports level 20 and above
    // as complete.
    ASSERT_EQ(pass.size(), 20u);
    int previousNeed = 0;
    std::set<int> rewardKinds;
    for (std::size_t i = 0; i < pass.size(); ++i) {
        const PassItemList& row = pass.Rows()[i];
        // Rows must be in level order without gaps: the first row is level 1, the last level 20.
        EXPECT_EQ(row.lv, static_cast<int>(i) + 1);
        // A level may need as many stars as the one before it, but not fewer.
        EXPECT_GE(row.starCount, previousNeed) << "level " << row.lv;
        EXPECT_GT(row.starCount, 0);
        previousNeed = row.starCount;
        // Runs the free reward and the paid one through the same rules. The type decides what the
        // value means: an id, an amount or a kind.
        for (auto [type, value] : {std::pair{row.freeType, row.freeValue}, std::pair{row.passType, row.passValue}}) {
            rewardKinds.insert(type);
            switch (type) {
                // Type -1 has no rule for its value, so whatever stands there is ignored.
                case -1:
                    break;
                // The value is a song id, and the song's lock state must be 4.
                case 1:
                    EXPECT_TRUE(songs.Contains(value) && songs.Find(value)->lockState == 4) << "level " << row.lv;
                    break;
                // The value is a skin id, and the skin must have lock type 5. The loop at the end
                // of the test checks the opposite direction.
                case 2:
                    EXPECT_TRUE(players.Contains(value) && players.Find(value)->lockType == 5) << "level " << row.lv;
                    break;
                case 3:
                    EXPECT_GT(value, 0) << "level " << row.lv;
                    break;
                // The value is a theme id, with the same lock type 5 as a pass skin.
                case 4:
                    EXPECT_TRUE(scenes.Contains(value) && scenes.Find(value)->lockType == 5) << "level " << row.lv;
                    break;
                // Allows 1 to 3, the same range as the chest kinds checked above. The sprite test
                // builds the names box1 to box3 from it.
                case 6:
                    EXPECT_TRUE(value >= 1 && value <= 3) << "level " << row.lv;
                    break;
                default:
                    ADD_FAILURE() << "level " << row.lv << " reward type " << type;
            }
        }
    }
    // Each kind has to occur somewhere in the table and no other may, so dropping the last reward
    // of a kind fails the test.
    EXPECT_EQ(rewardKinds, (std::set<int>{-1, 1, 2, 3, 4, 6}));
    // Every pass skin is handed out by the pass.
    for (const PlayerInfo& p : players.Rows()) {
        if (p.lockType != 5) continue;
        bool given = false;
        for (const PassItemList& row : pass.Rows())
            given |= (row.freeType == 2 && row.freeValue == p.id) || (row.passType == 2 && row.passValue == p.id);
        EXPECT_TRUE(given) << "skin " << p.id << " has lock type 5 but no pass level grants it";
    }
}

// Without a readable season the game keeps the end stored in the save, which starts as this
// default. The two must agree, or a new save would show a different end depending on whether the
// table could be read.
TEST(Content, TheShippedSeasonEndsWhenTheSaveRecordsDefaultSeasonEnds) {
    const auto seasons = Built<PassSeason>("pass_season");
    EXPECT_EQ(PassSeason::CurrentEnd(seasons), std::optional<std::int64_t>(UserData::DefaultPassEndTime()));
}

// Collects the ids in use from four places: the catalogue ranges, the songs' level ids, the
// TextIds.h list and the literals passed to GetLanguageById. An id worked out at run time is not
// found by the scan and has to be in one of the other three.
TEST(Content, EveryTextIdIsWrittenInAllTenLanguages) {
    const auto texts = Built<LanguageList>("language_list");
    const auto songs = Built<SongList>("song_list");
    const auto names = Built<LanguageConifg>("language");
    for (int id = 1; id <= 10; ++id) {
        ASSERT_TRUE(names.Contains(id)) << "language " << id;
        EXPECT_FALSE(names.Find(id)->languageName.empty());
    }

    const std::vector<int> catalogue = CatalogueTextIds();
    std::set<int> used(catalogue.begin(), catalogue.end());
    for (const SongList& s : songs.Rows()) used.insert(s.levelId);
    // Every id named in the game's list of text ids.
    {
        // The text is kept in a variable because the regex iterator and its matches point into it
        // while the loop runs.
        const std::string list = ReadAll(SourceDir() / "game" / "core" / "TextIds.h");
        // Matches entries written like "Name = 42," with a capital first letter, single spaces and
        // the comma. An entry written otherwise is not picked up here.
        const std::regex named(R"(\b[A-Z]\w* = (\d+),)");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), named); it != std::sregex_iterator(); ++it)
            used.insert(std::stoi((*it)[1].str()));
    }
    // Ids the code asks for with a literal.
    const std::regex call(R"(GetLanguageById\(\s*(\d+)\s*[,)])");
    for (const auto& entry : fs::recursive_directory_iterator(SourceDir() / "game")) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        // Reads sources and headers alone, at any depth below the game folder.
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string code = ReadAll(entry.path());
        for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it)
            used.insert(std::stoi((*it)[1].str()));
    }

    // Latin letters allowed in the CJK and Cyrillic columns: names of things.
    const std::vector<std::string> names_ok = {"Zimvora", "Quor", "Wi-Fi", "MP3"};
    // Takes the text by value, since it cuts the allowed names out before looking for letters.
    // "Zimvora 5" leaves " 5" and passes, while "Zimvora OK" still has letters and fails.
    auto latinLeft = [&](std::string s) {
        for (const auto& n : names_ok)
            for (std::size_t p; (p = s.find(n)) != std::string::npos;) s.erase(p, n.size());
        // The unsigned type keeps isalpha defined for the bytes of UTF-8 characters. In the
        // default C locale these are not letters, so just A to Z and a to z count.
        for (unsigned char c : s)
            if (std::isalpha(c)) return true;
        return false;
    };
    for (int id : used) {
        const LanguageList* row = texts.Find(id);
        // Stops the test at the first missing id, because the row is dereferenced right below.
        ASSERT_NE(row, nullptr) << "text " << id << " is missing";
        for (int lang = 1; lang <= 10; ++lang) {
            const std::string& text = *row->Column(lang);
            EXPECT_FALSE(text.empty()) << "text " << id << " language " << lang;
            EXPECT_EQ(text.find(','), std::string::npos) << "text " << id;
        }
        // These five columns are the ones where leftover Latin letters point to an untranslated
        // text. The other columns are covered by the comparison with English below.
        for (int lang : {2, 3, 5, 6, 9})
            EXPECT_FALSE(latinLeft(*row->Column(lang)))
                << "text " << id << " language " << lang << ": " << *row->Column(lang);
        // Starts at 2, since column 1 is the English text the others are compared with. Only an
        // exact match counts, so a text that differs in one character passes.
        for (int lang = 2; lang <= 10; ++lang) {
            const std::string& text = *row->Column(lang);
            // The same word in another language is fine only for a few shared words.
            static const std::set<std::string> shared = {"Piano", "Normal", "Volume", "Vibration", "Gratis", "{0} ms"};
            if (text == row->language1 && !shared.count(text))
                ADD_FAILURE() << "text " << id << " language " << lang << " is the English text";
        }
    }
}

// Follows each table name to the asset it stands for: a template under Players or Scenes, or a
// sprite in an atlas. Misses are gathered, so one run lists them all.
TEST(Content, TemplatesAndSpritesTheTablesName) {
    Pending pending;
    const auto players = Built<PlayerInfo>("player_list");
    const auto scenes = Built<SceneInfo>("scene_list");
    const auto songs = Built<SongList>("song_list");
    const auto pass = Built<PassItemList>("pass_list");
    // Resources::Exists looks below this root, while AtlasSprites builds its own path and does not
    // depend on it.
    engine::Resources::SetRoot(AssetsDir());
    auto sprite = [&](const std::string& atlas, const std::string& name) {
        static std::map<std::string, std::optional<std::set<std::string>>> cache;
        // Each atlas file is read once and then kept. A missing atlas is kept as an empty
        // optional, so each sprite asked of it is listed as missing.
        if (!cache.count(atlas)) cache[atlas] = AtlasSprites(atlas);
        const auto& names = cache[atlas];
        pending.Check(names && names->count(name), "Atlas/" + atlas + " sprite " + name);
    };
    for (const PlayerInfo& p : players.Rows()) {
        pending.Check(engine::Resources::Exists("Players/" + p.path), "Players/" + p.path);
        sprite("Equip", p.icon);
    }
    for (const SceneInfo& s : scenes.Rows()) {
        pending.Check(engine::Resources::Exists("Scenes/" + s.path), "Scenes/" + s.path);
        sprite("Scene", s.icon);
    }
    for (const SongList& s : songs.Rows()) {
        sprite("Song", s.icon);
        // The level is used as a sprite name exactly as the table writes it. The catalogue test
        // ignores its letter case, so a wrong case shows up here and not there.
        sprite("Game", s.level);
        // A label is optional, and an empty one names no sprite.
        if (!s.label.empty()) sprite("Game", s.label);
    }
    for (const PassItemList& row : pass.Rows()) {
        for (auto [type, value] : {std::pair{row.freeType, row.freeValue}, std::pair{row.passType, row.passValue}}) {
            // The sprite is named by the number itself, a song id or an amount: a reward of 200
            // needs a sprite "200". Skins and themes, types 2 and 4, need nothing here, as their
            // icons were checked from their own tables above.
            if (type == 1 || type == 3) sprite("Pass", std::to_string(value));
            if (type == 6) sprite("Pass", "box" + std::to_string(value));
        }
    }
    // This test has no fixture to put the root back, so it does it by hand. Otherwise later tests
    // in the same process would read the built assets.
    engine::Resources::SetRoot("assets");
}

// The notice of an added song names the place it went: the song tab's label, in the same
// words in every language, so the player finds the tab the notice speaks of.
TEST(Content, TheAddedSongNoticeNamesTheMyTabByItsLabel) {
    // Both rows are taken from the built table by their TextId, so renumbering the list without
    // moving the rows is likely to show up here.
    const auto texts = Built<LanguageList>("language_list");
    const LanguageList* tab = texts.Find(static_cast<int>(TextId::TabMine));
    const LanguageList* added = texts.Find(static_cast<int>(TextId::ImportAdded));
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(added, nullptr);
    // The label must stand in the notice letter for letter, so an inflected or differently
    // capitalised form fails. An empty label would be found in any text, but the test of all ten
    // languages rejects empty texts.
    for (int lang = 1; lang <= 10; ++lang)
        EXPECT_NE(added->Column(lang)->find(*tab->Column(lang)), std::string::npos)
            << "language " << lang << ": tab \"" << *tab->Column(lang) << "\", notice \"" << *added->Column(lang)
            << "\"";
}
