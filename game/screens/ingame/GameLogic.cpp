/*
 * Links the HUD to the game: the panel's start message becomes the GameRunning state, and each
 * opening passes the current song's name from PlayerManager to the panel.
 */
#include "screens/ingame/GameLogic.h"

#include "frame/ClassRegistry.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"
#include "screens/ingame/GamePanel.h"

REGISTER_LOGIC(GameLogic);

void GameLogic::RegisterPanel() { gamePanel = dynamic_cast<GamePanel*>(uiPanel.get()); }

void GameLogic::OnHandleCallBack(PanelBtnType type) {
    if (type == PanelBtnType::GamePanel_StartBtn) GameCtrl::Instance().UpdateGameState(GameState::GameRunning);
}

void GameLogic::OpenPanel() {
    BaseLogic::OpenPanel();
    if (gamePanel) gamePanel->SetSongName(PlayerManager::Instance().PlayingSongName);
}
