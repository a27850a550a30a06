/*
 * Keeps how and from where the next run is entered, and sends song starts and replays to a
 * replaceable function or, while none is set, to GameCtrl. Set writes both texts to RunRecord too,
 * so callers go through it rather than assign the fields.
 */
#include "screens/common/RunEntry.h"

#include "core/ResettableGlobals.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/RunRecord.h"

void RunEntry::Set(const std::string& type, const std::string& where) {
    enterType = type;
    placement = where;
    RunRecord::nextEnterType = type;  // the session report's run records carry them too
    RunRecord::nextPlacement = where;
}
const std::string& RunEntry::EnterType() { return enterType; }
const std::string& RunEntry::Placement() { return placement; }

void RunEntry::StartSong(int songId, int scale) {
    if (starter)
        starter(songId, scale);
    else
        GameCtrl::Instance().GameReady(songId, scale);
}

void RunEntry::Restart() {
    if (restarter)
        restarter();
    else
        GameCtrl::Instance().UpdateGameState(GameState::GameRestart);
}

namespace {
// Emptying both functions on a global reset brings the GameCtrl path back.
const bool registered = ResettableGlobals::Add("RunEntry", ResettableGlobals::Phase::Last, [] {
    RunEntry::starter = nullptr;
    RunEntry::restarter = nullptr;
});
}  // namespace
