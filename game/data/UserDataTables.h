#pragma once
// What the save record needs to know about the game's tables: the lock kind of each skin
// and theme, the lock state of each song, the pass levels, and the number of languages.
// The game installs lookups backed by its table managers; tests install small fakes. A
// lookup left empty means "no table": ownership then rests on the saved lists alone and
// ids are not checked against it.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct UserDataTables {
    // nullopt when the id is not in its table.
    std::function<std::optional<int>(int id)> playerLockType;
    std::function<std::optional<int>(int id)> sceneLockType;
    std::function<std::optional<int>(int id)> songLockState;
    // The pass table's levels in table order.
    std::function<std::vector<int>()> passLevels;
    // Languages are numbered 1..languageCount.
    int languageCount = 10;
    // The end of the current pass season (seconds from the epoch); nullopt keeps the
    // record's stored end.
    std::function<std::optional<std::int64_t>()> passSeasonEnd;

    // The installed lookups; on first use, those of the game's table managers.
    static const UserDataTables& Current();
    static void Install(UserDataTables tables);
    // Forgets the installed lookups (tests).
    static void Reset();
    // The lookups backed by the game's table managers.
    static UserDataTables FromGameTables();
};
