// The game's start-up with its save: created on a first start, kept across starts, and
// recovered from the key-value backup when the file is damaged.
#include <gtest/gtest.h>

#include "IntegrationSupport.h"
#include "engine/storage/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {
// Reads in binary so the byte order mark and line endings arrive unchanged for exact comparison; a
// file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Parsing throws on malformed text, so a save the game left damaged fails the calling test here
// rather than at a later expectation.
nlohmann::ordered_json Record(const fs::path& p) {
    std::string t = Slurp(p);
    if (t.rfind("\xEF\xBB\xBF", 0) == 0) t.erase(0, 3);
    return nlohmann::ordered_json::parse(t);
}

// Looks the record up under the save's path string, the key the game must have used too. An empty
// result means either that the store did not open or that it has no such entry.
std::optional<std::string> Backup(const fs::path& data, const fs::path& save) {
    engine::KeyValueStore kv;
    if (!kv.Open((data / engine::KeyValueStore::kFileName).string())) return std::nullopt;
    return kv.GetString(save.string());
}
}  // namespace

TEST(SaveStartup, FirstStartCreatesTheSaveAndLaterStartsKeepIt) {
    TempDir tmp;
    const fs::path data = tmp.path / "data";
    const fs::path save = data / "json" / "userData.json";
    const RunResult first = RunGame({"--headless", "--until", "1", "--lang", "5", "--data-dir", data.string()});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_TRUE(fs::exists(save));
    EXPECT_TRUE(Slurp(save).starts_with("\xEF\xBB\xBF"));
    // The backup must match the file byte for byte, mark included. An absent backup compares
    // unequal to any string, so it fails here as well.
    EXPECT_EQ(Backup(data, save), Slurp(save));
    const auto j = Record(save);
    EXPECT_EQ(j["languageIndex"], 5);
    EXPECT_EQ(j["goldCost"], 0);
    EXPECT_FALSE(j["passItemList"].empty()) << "one pass record per level of the pass table";

    // A record left by an earlier version of the game (few members, an unknown skin).
    std::ofstream(save, std::ios::binary | std::ios::trunc)
        << R"({"goldCost": 640, "playerID": 9999, "languageIndex": 3})";
    // No --lang this time: the 3 expected below can then come only from the record, not from the
    // first start's 5.
    const RunResult second = RunGame({"--headless", "--until", "1", "--data-dir", data.string()});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const auto k = Record(save);
    EXPECT_EQ(k["goldCost"], 640);
    EXPECT_EQ(k["languageIndex"], 3);
    // Only the unknown skin is replaced, 9999 becoming 1; the gold and language beside it stay as
    // written.
    EXPECT_EQ(k["playerID"], 1);
    EXPECT_NE(second.output.find("userData: unknown playerID 9999"), std::string::npos) << second.output;
}

TEST(SaveStartup, DamagedFileIsRecoveredFromTheBackup) {
    TempDir tmp;
    const fs::path data = tmp.path / "data";
    const fs::path save = data / "json" / "userData.json";
    ASSERT_EQ(RunGame({"--headless", "--until", "1", "--data-dir", data.string()}).exitCode, 0);
    std::ofstream(save, std::ios::binary | std::ios::trunc) << R"({"goldCost": 910, "signDay": 4})";
    // This start takes in the edited record and refreshes the backup with it. Without it the
    // backup would still hold the first start's values and the 910 below could not be recovered.
    ASSERT_EQ(RunGame({"--headless", "--until", "1", "--data-dir", data.string()}).exitCode, 0);
    const std::string good = Slurp(save);

    // Cut the file short, as a crash of a non-atomic writer would.
    std::ofstream(save, std::ios::binary | std::ios::trunc) << good.substr(0, good.size() / 3);
    const RunResult r = RunGame({"--headless", "--until", "1", "--data-dir", data.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto j = Record(save);
    EXPECT_EQ(j["goldCost"], 910);
    EXPECT_EQ(j["signDay"], 4);
    // The damaged file must be kept under a new name, exactly once; each matching name adds one.
    int aside = 0;
    for (const auto& e : fs::directory_iterator(data / "json"))
        aside += e.path().filename().string().starts_with("userData.json.corrupt-");
    EXPECT_EQ(aside, 1);
    EXPECT_NE(r.output.find("restored from the backup"), std::string::npos) << r.output;
}

// The backup is stored under the save file's path: every spelling of the same data folder
// (a closing slash, "..", a relative path) must reach the same backup.
TEST(SaveStartup, TheBackupIsFoundWhateverSpellingOfTheFolderWroteIt) {
    TempDir tmp;
    const fs::path data = tmp.path / "data";
    const fs::path save = data / "json" / "userData.json";
    // The spellings "data" and "./data/" mean the folder under test only while the current
    // directory is tmp.path, so the old one is kept to be put back.
    const auto cwd = fs::current_path();
    fs::current_path(tmp.path);
    const std::string spellings[] = {data.string() + "/", (tmp.path / "other" / ".." / "data").string(), "data",
                                     "./data/"};
    for (const std::string& spelling : spellings) {
        // Removes the key-value store along with the save, so a backup left by the previous
        // spelling cannot satisfy this round.
        fs::remove_all(data);
        ASSERT_EQ(RunGame({"--headless", "--until", "1", "--data-dir", spelling}).exitCode, 0) << spelling;
        std::ofstream(save, std::ios::binary | std::ios::trunc) << R"({"goldCost": 910, "signDay": 4})";
        ASSERT_EQ(RunGame({"--headless", "--until", "1", "--data-dir", spelling}).exitCode, 0) << spelling;
        // The text stops inside the number and the object is never closed, so 910 can come only
        // from the backup.
        std::ofstream(save, std::ios::binary | std::ios::trunc) << "{\"goldCost\": 9";
        // Recovery always starts with the plain absolute path, whichever spelling wrote the
        // backup, so both must lead to one key.
        const RunResult r = RunGame({"--headless", "--until", "1", "--data-dir", data.string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(Record(save)["goldCost"], 910) << spelling << "\n" << r.output;
        EXPECT_NE(r.output.find("restored from the backup"), std::string::npos) << spelling;
    }
    fs::current_path(cwd);
}
