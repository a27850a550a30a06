/*
 * Stores the game state, passes each change that has a matching call to the player manager, and
 * runs the manager's update and late update while the state is a moving one. Init fills the
 * manager pointer that the other methods use without a check, so it has to run before them. The
 * state is written before the manager is called, so a change the manager asks for during that call
 * is not overwritten on return.
 */
#include "gameplay/GameCtrl.h"

#include <chrono>

#include "engine/input/Input.h"
#include "frame/MonoUpdateManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/PlayerManager.h"

void GameCtrl::Init() {
    playerManager = &PlayerManager::Instance();
    playerManager->RegisterDelegate([this](GameState s) { UpdateGameState(s); });
    MonoUpdateManager::RegisterUpdate(Action(this, &GameCtrl::OnUpdate));
    MonoUpdateManager::RegisterLateUpdate(Action(this, &GameCtrl::OnLateUpdate));
    MonoUpdateManager::RegisterUpdate(Action(this, &GameCtrl::OnBackKey));
}

void GameCtrl::GameReady(int songid, int scale) {
    curState = GameState::GameReady;
    playerManager->GameReady(songid, scale);
}

void GameCtrl::UpdateGameState(GameState s) {
    curState = s;
    switch (s) {
        case GameState::GameReady:
            playerManager->GameReady(1004, 1);
            break;
        case GameState::GameRunning:
            playerManager->GameStart();
            break;
        case GameState::GameEnd:
            playerManager->GameEnd();
            break;
        case GameState::GamePause:
            playerManager->GamePause();
            break;
        case GameState::GameDie:
            playerManager->GameDie();
            break;
        case GameState::GameRevive:
            playerManager->GameRevive();
            break;
        case GameState::GameResume:
            playerManager->GameResume();
            break;
        case GameState::GameDiamond:
            playerManager->GameDiamond();
            break;
        case GameState::GameRestart:
            playerManager->GameRestart();
            break;
        case GameState::None:
        case GameState::GameStart:
        case GameState::GameEndless:
            break;
    }
}

// The flag is not looked at: coming back to a game that is already paused finds GamePause and
// changes nothing.
void GameCtrl::OnAppPause(bool) { PauseRun(); }

bool GameCtrl::PauseRun() {
    if (curState != GameState::GameRunning && curState != GameState::GameResume) return false;
    curState = GameState::GamePause;
    playerManager->GamePause();
    return true;
}

// Registered apart from OnUpdate, which returns early outside the moving states, so the key also
// works on menus.
void GameCtrl::OnBackKey() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    if (!PauseRun()) UIPanelManager::Instance().CloseTopmostDialog();
}

namespace {
double Ms(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}
}  // namespace

void GameCtrl::OnUpdate() {
    if (!IsMovingState(curState)) return;
    const auto t0 = std::chrono::steady_clock::now();
    playerManager->ReleaseWhenMusicHeard();
    playerManager->OnUpdate();
    frameMs = Ms(t0);
}

void GameCtrl::OnLateUpdate() {
    if (!IsMovingState(curState)) return;
    const auto t0 = std::chrono::steady_clock::now();
    playerManager->OnLateUpdate();
    // Both halves count as one frame, say 2.1 ms + 0.9 ms = 3.0 ms. The zero afterwards keeps a
    // late update that had no update before it from counting the old time again.
    playerManager->Record().AddFrame(frameMs + Ms(t0));
    frameMs = 0;
}

void GameCtrl::Dispose() {}
