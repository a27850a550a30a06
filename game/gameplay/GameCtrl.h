#pragma once
// Holds the one game state of the application and turns state changes into calls on the
// run controller; pumps the run's per-frame and late-frame work only in the states in
// which the ball moves (GameRunning, GameResume, GameDiamond). Screens start a song
// through GameReady; the run controller asks for its own transitions through the
// callback registered at initialisation.
#include "frame/Singleton.h"
#include "gameplay/GameState.h"

class PlayerManager;

class GameCtrl : public Singleton<GameCtrl> {
public:
    GameState GetGameState() const { return curState; }
    void GameReady(int songid, int scale);
    // Any state may follow any other; GameReady through here always readies song 1004.
    void UpdateGameState(GameState gameState);
    // The app was paused or resumed: a running (or resuming) game pauses.
    void OnAppPause(bool state);
    // Pauses a running (or resuming) game, as the HUD's pause button does; false in any
    // other state.
    bool PauseRun();
    void ResetGameState() { curState = GameState::None; }
    void Dispose() override;

    GameState curState = GameState::None;
    PlayerManager* playerManager = nullptr;
    float curTimeRate = 1;

protected:
    void Init() override;

private:
    friend class Singleton<GameCtrl>;
    GameCtrl() = default;
    void OnUpdate();
    void OnLateUpdate();
    // Escape / Back: pauses a run, otherwise closes the topmost pop-up screen.
    void OnBackKey();
    double frameMs = 0;
};
