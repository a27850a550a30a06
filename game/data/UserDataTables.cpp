#include "data/UserDataTables.h"

#include <memory>

#include "data/CatalogueTables.h"
#include "data/PassListManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/SongListManager.h"

namespace {
std::unique_ptr<UserDataTables>& Slot() {
    static std::unique_ptr<UserDataTables> slot;
    return slot;
}
}  // namespace

const UserDataTables& UserDataTables::Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<UserDataTables>(FromGameTables());
    return *slot;
}

void UserDataTables::Install(UserDataTables tables) { Slot() = std::make_unique<UserDataTables>(std::move(tables)); }

void UserDataTables::Reset() { Slot().reset(); }

// A table that did not load (a missing or broken resource, already logged by its
// manager) gives no lookup: saved ids are then kept as they are rather than all being
// judged unknown and reset.
UserDataTables UserDataTables::FromGameTables() {
    UserDataTables t = CatalogueTables();
    if (PlayerInfoManager::Instance().ReadData().empty()) t.playerLockType = nullptr;
    if (SceneListManager::Instance().ReadData().empty()) t.sceneLockType = nullptr;
    if (SongListManager::Instance().ReadData().empty()) t.songLockState = nullptr;
    return t;
}
