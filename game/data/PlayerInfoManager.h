#pragma once
// The ball skins of "CSV/player_list": lookups by id, the random skin a reward may grant
// and the skin the shop recommends. Read on first use, kept for the whole run; ownership
// questions go to the save controller.
#include <optional>
#include <string>
#include <vector>

#include "data/CsvDataTools.h"
#include "data/PlayerInfo.h"
#include "frame/Singleton.h"

class PlayerInfoManager : public Singleton<PlayerInfoManager> {
public:
    const std::string filePath = "CSV/player_list";

    // Every row in file order (a repeated key appears once).
    const std::vector<PlayerInfo>& ReadData() const { return playerDic.Rows(); }
    // The map by id, for lookups that must not log a miss.
    const CsvTable<PlayerInfo>& PlayerDic() const { return playerDic; }

    // The row, or nullptr with "the id is not in the excel" + id.
    const PlayerInfo* GetPlayerInfoByID(int id) const;
    // The ball template's path, or nothing with the same log line.
    std::optional<std::string> GetPlayerPathByID(int id) const;
    std::string GetPlayerIconByID(int id) const;
    int GetPlayerRotateState(int id) const;
    // The price in gold.
    int GetJewelValueByID(int id) const;
    int GetLockTypeById(int id) const;
    // Position of the row in ReadData, -1 if absent.
    int GetIndexById(int id) const;

    // A random skin of lock type 1 or 2 the player does not own, or -1.
    int GetRandomPlayer() const;
    // Index of the unowned skin with the smallest rank; sets curId to its id. When every
    // skin is owned: the equipped skin (its index, -1 if absent).
    int GetRecommendPlayerIndex(int& curId) const;

    void Dispose() override;

protected:
    void Init() override;

private:
    friend class Singleton<PlayerInfoManager>;
    PlayerInfoManager() = default;
    const PlayerInfo* Row(int id) const;  // logs a missing id

    CsvTable<PlayerInfo> playerDic;
};
