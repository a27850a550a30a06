#include "data/CatalogueTables.h"

#include "data/ImportedSongs.h"
#include "data/PassListManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/SongListManager.h"

UserDataTables CatalogueTables() {
    UserDataTables t;
    t.playerLockType = [](int id) -> std::optional<int> {
        const PlayerInfo* row = PlayerInfoManager::Instance().PlayerDic().Find(id);
        return row ? std::optional<int>(row->lockType) : std::nullopt;
    };
    t.sceneLockType = [](int id) -> std::optional<int> {
        const SceneInfo* row = SceneListManager::Instance().SceneDic().Find(id);
        return row ? std::optional<int>(row->lockType) : std::nullopt;
    };
    t.songLockState = [](int id) -> std::optional<int> {
        // The player's imported songs are loaded on the first question (the save's id
        // checks at its load), apart from the table's own reading: a song that lost its
        // music is the player's data, not a damaged installation.
        ImportedSongs::Instance();
        const SongList* row = SongListManager::Instance().Find(id);
        return row ? std::optional<int>(row->lockState) : std::nullopt;
    };
    t.passLevels = [] {
        std::vector<int> levels;
        for (const PassItemList& row : PassListManager::Instance().ReadData()) levels.push_back(row.lv);
        return levels;
    };
    t.passSeasonEnd = [] { return PassListManager::Instance().SeasonEnd(); };
    t.languageCount = 10;
    return t;
}
