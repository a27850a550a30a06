#pragma once
// A scratch world for the data tests: a resources root holding small fixture tables, an
// empty writable data folder for the save file, and fresh table managers and save
// controller bound to them through the catalogue's ownership lookups.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/CatalogueTables.h"
#include "data/ChestListManager.h"
#include "data/ColorListManager.h"
#include "data/ImportedSongs.h"
#include "data/LanguageConfigManager.h"
#include "data/LanguageListManager.h"
#include "data/PassListManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/SongConfigScriptableObject.h"
#include "data/SongImportQueue.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/platform/Device.h"
#include "engine/resources/Resources.h"

inline void ResetDataSingletons() {
    PlayerInfoManager::ResetForTests();
    SceneListManager::ResetForTests();
    ColorListManager::ResetForTests();
    ChestListManager::ResetForTests();
    PassListManager::ResetForTests();
    SongListManager::ResetForTests();
    if (SongImportQueue::HasInstance()) SongImportQueue::Instance().Dispose();
    SongImportQueue::ResetForTests();
    ImportedSongs::ResetForTests();
    LanguageListManager::ResetForTests();
    LanguageConfigManager::ResetForTests();
    UserDataCtrl::ResetForTests();
    SongConfigScriptableObject::ResetForTests();
    UserDataTables::Reset();
    engine::Resources::ClearCache();
}

class DataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps two runs of the suite at once (two checkouts, or a test
        // repeated in parallel) out of each other's data folder.
        root_ = std::filesystem::temp_directory_path() / (std::string("zimvora_data_") + info->test_suite_name() + "_" +
                                                          info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "assets" / "CSV");
        std::filesystem::create_directories(root_ / "save");
        oldRoot_ = engine::Resources::Root();
        oldData_ = engine::Device::persistentDataPath();
        engine::Resources::SetRoot(root_ / "assets");
        engine::Device::SetPersistentDataPath((root_ / "save").string());
        ResetDataSingletons();
        UserDataTables::Install(CatalogueTables());
    }
    void TearDown() override {
        ResetDataSingletons();
        engine::Resources::SetRoot(oldRoot_);
        engine::Device::SetPersistentDataPath(oldData_);
        std::filesystem::remove_all(root_);
    }

    // Writes assets/<path>.csv, e.g. Table("CSV/song_list", "...").
    void Table(const std::string& path, const std::string& text) {
        const auto file = root_ / "assets" / (path + ".csv");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        engine::Resources::ClearCache();
    }
    std::filesystem::path Root() const { return root_; }

    // Minimal tables the save record consults when it is created.
    void MinimalTables() {
        Table("CSV/player_list",
              "id,icon,name,path,lockType,cost,jewel,score,state,recommendVal,abcost,activityId\n"
              "1,b1,One,Player_1,0,0,0,0,0,100,0,\n");
        Table("CSV/scene_list",
              "id,icon,name,path,lockType,cost,colorState,recommendVal,abcost,colorType\n"
              "1,s1,One,Scene_1,0,0,0,100,0,1|2|3\n");
        Table("CSV/pass_list", "lv,freeType,freeValue,passType,passValue,starCount\n1,3,100,3,200,3\n");
        Table("CSV/song_list", std::string(kSongHeader) + "1004,Hello,0,0,c,A,100,Easy,63,0,,0,0,,1,0\n");
    }

    static constexpr const char* kSongHeader =
        "id,name,goldNum,lockState,icon,author,bpm,level,levelId,isDownload,label,recommendVal,abcost,"
        "activityId,sceneId,expired\n";

private:
    std::filesystem::path root_;
    std::filesystem::path oldRoot_;
    std::string oldData_;
};
