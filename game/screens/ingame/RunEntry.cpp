/*
 * Stores how a run was entered in GamePanel's shared strings, and starts or restarts songs through
 * a replaceable hook, falling back to GameCtrl when no hook is set.
 */
#include "screens/ingame/RunEntry.h"

#include "gameplay/GameCtrl.h"
#include "screens/ingame/GamePanel.h"

void RunEntry::Set(const std::string& type, const std::string& where) {
    GamePanel::enterType = type;
    GamePanel::placement = where;
}
const std::string& RunEntry::EnterType() { return GamePanel::enterType; }
const std::string& RunEntry::Placement() { return GamePanel::placement; }

void RunEntry::StartSong(int songId, int scale) {
    if (starter) starter(songId, scale);
    else GameCtrl::Instance().GameReady(songId, scale);
}

void RunEntry::Restart() {
    if (restarter) restarter();
    else GameCtrl::Instance().UpdateGameState(GameState::GameRestart);
}
