#include "SaveFixture.h"

#include "engine/core/Log.h"

using namespace savetest;
using engine::LogCapture;
using engine::LogLevel;

using JsonStore = SaveTest;

namespace {
const char* const kKeys[] = {
    "levelID",       "goldCost",       "playerID",         "starCount",      "gradeCount",     "lastTimeStamp",
    "NewPlayer",     "gradeState",     "songList",         "lastSongID",     "sceneID",        "playerList",
    "sceneList",     "collectionList", "dailyList",        "vibrationState", "soundVolmue",    "sensitivityVal",
    "signDay",       "lastSignTime",   "lastSignShowTime", "totalFragment",  "chestState",     "curFragment",
    "nextDailyTime", "dailyState",     "totalGameNum",     "languageIndex",  "endlessState",   "newUserTime",
    "playGameCount", "gameFirstOpen",  "shopDailyTime",    "passEndTime",    "totalStarCount", "obtainedStar",
    "passItemList",  "upLevel",        "assetVersion",     "activityId",     "abPlayer",       "hasDoneQuorVipsSongs",
    "quorDayTime",   "quorTaskList",   "quorPoint",        "quorPrizeList"};

UserData Played() {
    UserData d;
    d.goldCost = 1234;
    d.playerID = 2;
    d.UpdateSongData(1010, 3, 900, 120);
    d.UpdateSongData(1020, 2, 700, 100);
    d.AddCollection(1010);
    d.soundVolmue = 0.5f;
    d.totalFragment = 4;
    d.curFragment = 321;
    return d;
}

bool HasInfo(const LogCapture& log, const std::string& part) {
    for (const auto& t : log.Texts(LogLevel::Info))
        if (t.find(part) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST_F(JsonStore, FreshInstallWritesDefaultsToFileAndBackup) {
    engine::Device::SetSystemLanguage(engine::SystemLanguage::Japanese);
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    ctrl.DataCheck();
    EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::Defaults);

    const std::string text = Slurp(SavePath());
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF{\n")) << "UTF-8 byte-order mark, then pretty-printed JSON";
    EXPECT_EQ(Backup(), text);
    EXPECT_EQ(ctrl.WriteCount(), 2);  // one per reset counter

    const auto j = FileJson();
    ASSERT_EQ(j.size(), std::size(kKeys));
    size_t i = 0;
    for (const auto& [key, value] : j.items()) EXPECT_EQ(key, kKeys[i++]);
    EXPECT_EQ(j["levelID"], 90);
    EXPECT_EQ(j["playerList"], nlohmann::ordered_json::parse("[1]"));
    EXPECT_EQ(j["sceneList"], nlohmann::ordered_json::parse("[1]"));
    EXPECT_EQ(j["lastSongID"], 1004);
    EXPECT_EQ(j["dailyState"], 20);
    EXPECT_EQ(j["soundVolmue"], 1.0);
    EXPECT_TRUE(j["soundVolmue"].is_number_float());
    EXPECT_EQ(j["sensitivityVal"], 8.0);
    EXPECT_EQ(j["languageIndex"], 6);
    EXPECT_EQ(j["lastTimeStamp"], now);
    EXPECT_EQ(j["newUserTime"], now);
    EXPECT_EQ(j["passEndTime"], Local(2023, 5, 10));
    EXPECT_EQ(j["passItemList"].dump(),
              R"([{"lv":1,"freeDrawState":1,"passDrawState":0},{"lv":2,"freeDrawState":0,"passDrawState":0},)"
              R"({"lv":3,"freeDrawState":0,"passDrawState":0},{"lv":4,"freeDrawState":0,"passDrawState":0},)"
              R"({"lv":5,"freeDrawState":0,"passDrawState":0}])");
}

TEST_F(JsonStore, RecordsRoundTripAndPartialFilesKeepDefaults) {
    const UserData played = Played();
    const std::string path = SavePath().string();
    ASSERT_TRUE(JsonDataTool::WriteJson(path, played));
    EXPECT_EQ(JsonDataTool::ReadJson<UserData>(path), played);
    EXPECT_EQ(FileJson()["songList"][0].dump(),
              R"({"songID":1010,"star":3,"score":900,"hitCount":120,"playedOnly":true})");

    // Only one member, plus members this version does not know and one damaged value.
    Spit(SavePath(), "\xEF\xBB\xBF{\"goldCost\": 50, \"futureField\": [1,2], \"endlessState\": \"on\"}");
    LogCapture log;
    const UserData d = JsonDataTool::ReadJson<UserData>(path);
    EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::File);
    UserData expected;
    expected.goldCost = 50;
    EXPECT_EQ(d, expected);
    EXPECT_TRUE(HasInfo(log, "endlessState"));

    // Without a byte-order mark, and with integers written as decimals.
    Spit(SavePath(), "{\"goldCost\": 7.0, \"songList\": [{\"songID\": 1010, \"star\": 2}]}");
    const UserData e = JsonDataTool::ReadJson<UserData>(path);
    EXPECT_EQ(e.goldCost, 7);
    ASSERT_EQ(e.songList.size(), 1u);
    EXPECT_EQ(e.songList[0], (UserSongData{1010, 2, 0, 0, false}));
}

TEST_F(JsonStore, TimestampsAreThirtyTwoBitInTheFile) {
    UserData d;
    now = std::int64_t{2147483000};
    d.UpdateSignDay();
    EXPECT_EQ(d.lastSignTime, 2147483000);
    const std::string path = SavePath().string();
    JsonDataTool::WriteJson(path, d);
    EXPECT_EQ(FileJson()["lastSignTime"], 2147483000);
    // A value beyond 32 bits is damage, not a time: the member keeps its default.
    Spit(SavePath(), R"({"lastSignTime": 99999999999, "goldCost": 3})");
    const UserData e = JsonDataTool::ReadJson<UserData>(path);
    EXPECT_EQ(e.lastSignTime, 0);
    EXPECT_EQ(e.goldCost, 3);
}

TEST_F(JsonStore, CorruptedFileWithIntactBackupLoadsTheBackup) {
    const UserData played = Played();
    const std::string path = SavePath().string();
    ASSERT_TRUE(JsonDataTool::WriteJson(path, played));
    const std::string good = Slurp(SavePath());
    const std::string torn = good.substr(0, good.size() / 2);
    Spit(SavePath(), torn);

    LogCapture log;
    const UserData d = JsonDataTool::ReadJson<UserData>(path);
    EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::Backup);
    EXPECT_EQ(d, played);
    // The two lines of a failed parse: the reason with the text read, then with the backup.
    EXPECT_TRUE(HasInfo(log, " 错误的字符串解析 :\n" + torn));
    EXPECT_TRUE(HasInfo(log, good));
    // The damaged file is kept aside untouched, and the file is whole again.
    const auto aside = Aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Slurp(aside[0]), torn);
    EXPECT_EQ(Slurp(SavePath()), good);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// The store lives in the data folder: after the folder has moved, its backup is still
// under the old path. A damaged file is restored from it; a good file replaces it.
TEST_F(JsonStore, ABackupKeptUnderTheFoldersOldPathRestoresADamagedFile) {
    const UserData played = Played();
    const std::string path = SavePath().string();
    const std::string old = "/home/before/the/move/json/userData.json";
    auto& store = engine::KeyValueStore::Shared();
    ASSERT_TRUE(store.SetString(old, JsonDataTool::Serialize(played)));
    ASSERT_TRUE(store.SetString("/elsewhere/json/otherData.json", "{}"));  // not this file
    Spit(SavePath(), "{\"goldCost\": 9");
    UserData d = JsonDataTool::ReadJson<UserData>(path);
    EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::Backup);
    EXPECT_EQ(d, played);

    // The next start reads the good file and drops the old copy.
    d = JsonDataTool::ReadJson<UserData>(path);
    EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::File);
    EXPECT_TRUE(store.HasKey(path));
    EXPECT_FALSE(store.HasKey(old));
    EXPECT_TRUE(store.HasKey("/elsewhere/json/otherData.json"));
    EXPECT_EQ(store.KeysEndingWith("/json/userData.json"), std::vector<std::string>{path});
}

TEST_F(JsonStore, MissingFileIsRestoredFromTheBackupInsteadOfWipingIt) {
    const UserData played = Played();
    const std::string path = SavePath().string();
    ASSERT_TRUE(JsonDataTool::WriteJson(path, played));
    const std::string good = Slurp(SavePath());
    fs::remove(SavePath());

    const UserData d = JsonDataTool::ReadJson<UserData>(path);
    EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::Backup);
    EXPECT_EQ(d, played);
    EXPECT_EQ(Slurp(SavePath()), good);
    EXPECT_EQ(Backup(), good);
    EXPECT_TRUE(Aside().empty());
}

TEST_F(JsonStore, BothCopiesUnusableGiveDefaultsAndKeepBothAside) {
    const std::string path = SavePath().string();
    Spit(SavePath(), "\xEF\xBB\xBF{\"goldCost\": 12");  // torn
    ASSERT_TRUE(engine::KeyValueStore::Shared().SetString(path, "[1, 2,"));

    LogCapture log;
    const UserData d = JsonDataTool::ReadJson<UserData>(path);
    EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::Defaults);
    EXPECT_EQ(d, UserData());
    ASSERT_EQ(Aside().size(), 1u);
    EXPECT_EQ(Slurp(Aside()[0]), "\xEF\xBB\xBF{\"goldCost\": 12");
    // The defaults are stored, and the damaged backup text is kept under its own key.
    EXPECT_EQ(JsonDataTool::ReadJson<UserData>(path), UserData());
    EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::File);
    EXPECT_EQ(Backup(), Slurp(SavePath()));
    EXPECT_TRUE(HasInfo(log, "unreadable too"));

    // A file that is valid JSON but not an object counts as damaged as well.
    Spit(SavePath(), "\"just a string\"");
    JsonDataTool::ReadJson<UserData>(path);
    EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::Backup);
    EXPECT_EQ(Aside().size(), 2u);
}

TEST_F(JsonStore, AFailedFileWriteStillRefreshesTheBackupAndTheNextStartReadsIt) {
    const std::string path = SavePath().string();
    UserData d = Played();
    ASSERT_TRUE(JsonDataTool::WriteJson(path, d));
    // Block the temporary file so that the next file write fails.
    fs::create_directories(engine::AtomicFile::TempPathFor(path) + "/blocker");
    d.goldCost = 99999;
    LogCapture log;
    EXPECT_FALSE(JsonDataTool::WriteJson(path, d));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    ASSERT_TRUE(Backup().has_value());
    EXPECT_NE(Backup()->find("99999"), std::string::npos);
    // The older file does not win over the newer backup.
    EXPECT_EQ(JsonDataTool::ReadJson<UserData>(path).goldCost, 99999);
}

TEST_F(JsonStore, ABackupLostWithTheKeyValueStoreIsRebuiltFromTheFile) {
    const std::string path = SavePath().string();
    ASSERT_TRUE(JsonDataTool::WriteJson(path, Played()));
    const std::string good = Slurp(SavePath());
    ASSERT_TRUE(engine::KeyValueStore::Shared().DeleteKey(path));  // as after a rebuild of a damaged store
    EXPECT_EQ(JsonDataTool::ReadJson<UserData>(path), Played());
    EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::File);
    EXPECT_EQ(Backup(), good);
}

TEST_F(JsonStore, NoDataFolderIsAnErrorAndNothingIsWrittenAnywhere) {
    // What an empty folder would have named: a left-over copy there must stay untouched.
    const fs::path rootSave = "/json/userData.json";
    const std::string before = fs::exists(rootSave) ? Slurp(rootSave) : std::string("-");
    // Nor may a store appear in (or a stale one left by an older build be touched in) the
    // working folder.
    const std::string storeBefore = fs::exists("prefs.sqlite") ? Slurp("prefs.sqlite") : std::string("-");
    const std::string saved = engine::Device::persistentDataPath();
    engine::Device::SetPersistentDataPath("");
    LogCapture log;
    const bool wrote = JsonDataTool::WriteJson(JsonDataTool::josnDir() + "/userData.json", Played());
    const UserData read = JsonDataTool::ReadJson<UserData>(JsonDataTool::josnDir() + "/userData.json");
    const bool storeOpen = engine::KeyValueStore::Shared().IsOpen();
    engine::Device::SetPersistentDataPath(saved);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(read, UserData());
    EXPECT_FALSE(storeOpen);
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(fs::exists(rootSave) ? Slurp(rootSave) : std::string("-"), before);
    EXPECT_EQ(fs::exists("prefs.sqlite") ? Slurp("prefs.sqlite") : std::string("-"), storeBefore);
}
