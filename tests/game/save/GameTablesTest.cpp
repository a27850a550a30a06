// The save record against the game's real tables: ownership and id checks follow the
// built-in catalogue, and a table that failed to load never makes saved ids "unknown".
#include "SaveFixture.h"

#include "data/PassListManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/SongListManager.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

using namespace savetest;

namespace {
// Clears the table singletons, the tables the save record consults and the resource cache
// together, so that rows read under one resource root don't carry over to the next.
void ResetTables() {
    PlayerInfoManager::ResetForTests();
    SceneListManager::ResetForTests();
    SongListManager::ResetForTests();
    PassListManager::ResetForTests();
    UserDataTables::Reset();
    engine::Resources::ClearCache();
}

class GameTables : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        // The resource root outlives a single test, so it is remembered here and TearDown puts it
        // back after the tables are reset.
        oldRoot = engine::Resources::Root();
        ResetTables();
    }
    void TearDown() override {
        ResetTables();
        engine::Resources::SetRoot(oldRoot);
        SaveTest::TearDown();
    }
    fs::path oldRoot;
};
}  // namespace

TEST_F(GameTables, BuiltInTablesDecideOwnershipAndPassLevels) {
    engine::Resources::SetRoot(fs::path(ZIMVORA_TEST_BINARY_DIR) / "assets");
    const auto& players = PlayerInfoManager::Instance().ReadData();
    const auto& passRows = PassListManager::Instance().ReadData();
    ASSERT_FALSE(players.empty());
    ASSERT_FALSE(passRows.empty());

    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    ASSERT_EQ(ctrl.Data().passItemList.size(), passRows.size());
    EXPECT_EQ(ctrl.Data().passItemList.front().lv, passRows.front().lv);
    // On a fresh record a player is owned exactly when its lockType is below 4: a row with 3 must
    // exist, one with 4 must not.
    for (const auto& row : players) EXPECT_EQ(ctrl.IsExistPlayer(row.id), row.lockType < 4) << row.id;
    for (const auto& row : SongListManager::Instance().ReadData())
        EXPECT_EQ(ctrl.HasSong(row.id), row.lockState != 4) << row.id;
}

TEST_F(GameTables, TablesThatDidNotLoadLeaveSavedIdsAlone) {
    // First a record with ids from the real tables.
    UserData d;
    d.playerID = 4;
    d.sceneID = 3;
    d.lastSongID = 1010;
    JsonDataTool::WriteJson(SavePath().string(), d);

    const fs::path empty = dir / "no-assets";
    fs::create_directories(empty);
    // The root moves to the empty folder before the reset, so any table read afterwards finds no
    // rows there.
    engine::Resources::SetRoot(empty);
    ResetTables();
    // Capturing starts before the controller is recreated, so messages logged while it loads the
    // record are caught for the last check.
    engine::LogCapture log;
    UserDataCtrl::ResetForTests();
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    EXPECT_EQ(ctrl.PlayerID(), 4);
    EXPECT_EQ(ctrl.SceneID(), 3);
    EXPECT_EQ(ctrl.LastSongID(), 1010);
    // Keeping the ids in memory is not enough: loading must not have rewritten the record either.
    EXPECT_EQ(ctrl.WriteCount(), 0);
    for (const auto& t : log.Texts(engine::LogLevel::Info)) EXPECT_FALSE(t.starts_with("userData: unknown")) << t;
}
