#include "screens/ingame/RunEntry.h"

#include "gameplay/GameCtrl.h"

void RunEntry::StartSong(int songId, int scale) {
    if (starter) starter(songId, scale);
    else GameCtrl::Instance().GameReady(songId, scale);
}

void RunEntry::Restart() {
    if (restarter) restarter();
    else GameCtrl::Instance().UpdateGameState(GameState::GameRestart);
}
