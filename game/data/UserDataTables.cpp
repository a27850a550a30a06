#include "data/UserDataTables.h"

#include <memory>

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

// The catalogue managers are not part of the game yet: no table is known, so ownership
// follows the saved lists and loaded ids are not checked.
UserDataTables UserDataTables::FromGameTables() { return UserDataTables{}; }
