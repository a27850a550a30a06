/*
 * Answers questions about ball skins from playerDic, which Init fills and Dispose empties. The
 * getters by id go through Row, while the random and recommended picks walk the rows and ask the
 * save controller which balls are already owned.
 */
#include "data/PlayerInfoManager.h"

#include <limits>

#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"
#include "frame/GameTools.h"

void PlayerInfoManager::Init() { playerDic = CsvDataTools::ReadCsvData<PlayerInfo>(filePath); }

void PlayerInfoManager::Dispose() { playerDic.Clear(); }

// Logs a miss in one place, so each getter only chooses its own fallback: nullptr, nullopt, an
// empty string or 0.
const PlayerInfo* PlayerInfoManager::Row(int id) const {
    const PlayerInfo* row = playerDic.Find(id);
    if (!row) engine::Log::Error("the id is not in the excel" + std::to_string(id));
    return row;
}

const PlayerInfo* PlayerInfoManager::GetPlayerInfoByID(int id) const { return Row(id); }

std::optional<std::string> PlayerInfoManager::GetPlayerPathByID(int id) const {
    if (const PlayerInfo* row = Row(id)) return row->path;
    return std::nullopt;
}

std::string PlayerInfoManager::GetPlayerIconByID(int id) const {
    const PlayerInfo* row = Row(id);
    return row ? row->icon : std::string();
}

int PlayerInfoManager::GetPlayerRotateState(int id) const {
    const PlayerInfo* row = Row(id);
    return row ? row->state : 0;
}

// The value returned is the cost column, the price in gold, not the jewel bonus percentage.
int PlayerInfoManager::GetJewelValueByID(int id) const {
    const PlayerInfo* row = Row(id);
    return row ? row->cost : 0;
}

int PlayerInfoManager::GetLockTypeById(int id) const {
    const PlayerInfo* row = Row(id);
    return row ? row->lockType : 0;
}

int PlayerInfoManager::GetIndexById(int id) const {
    const auto& keys = playerDic.Keys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == id) return static_cast<int>(i);
    return -1;
}

int PlayerInfoManager::GetRandomPlayer() const {
    const auto& rows = ReadData();
    UserDataCtrl& user = UserDataCtrl::Instance();
    // Takes the first unowned gold or rewarded-ad ball in the order GetRandomArr gives; -1 means
    // no such ball is left.
    for (int index : GameTools::GetRandomArr(0, static_cast<int>(rows.size()))) {
        const PlayerInfo& row = rows[static_cast<std::size_t>(index)];
        if ((row.lockType == 1 || row.lockType == 2) && !user.IsExistPlayer(row.id)) return row.id;
    }
    return -1;
}

int PlayerInfoManager::GetRecommendPlayerIndex(int& curId) const {
    const auto& rows = ReadData();
    UserDataCtrl& user = UserDataCtrl::Instance();
    int best = std::numeric_limits<int>::max();
    int result = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The strict comparison keeps the earliest row on a tie: unowned rows with values 5, 2, 2
        // give index 1.
        if (rows[i].recommendVal < best && !user.IsExistPlayer(rows[i].id)) {
            best = rows[i].recommendVal;
            curId = rows[i].id;
            result = static_cast<int>(i);
        }
    }
    if (result != -1) return result;
    // With nothing left to recommend, curId becomes the saved PlayerID and its index is returned,
    // or -1 if the table lacks it.
    curId = user.PlayerID();
    return GetIndexById(curId);
}
