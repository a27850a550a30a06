/*
 * Turns a GameState into its enumerator's spelling, returned as a string literal that callers must
 * not free. The switch has no default label, so a number outside the enumerators, such as 12 cast
 * to GameState, falls past it and yields "?".
 */
#include "gameplay/GameState.h"

const char* GameStateName(GameState s) {
    switch (s) {
        case GameState::None:
            return "None";
        case GameState::GameReady:
            return "GameReady";
        case GameState::GameStart:
            return "GameStart";
        case GameState::GameRunning:
            return "GameRunning";
        case GameState::GameEnd:
            return "GameEnd";
        case GameState::GamePause:
            return "GamePause";
        case GameState::GameDie:
            return "GameDie";
        case GameState::GameRevive:
            return "GameRevive";
        case GameState::GameResume:
            return "GameResume";
        case GameState::GameDiamond:
            return "GameDiamond";
        case GameState::GameRestart:
            return "GameRestart";
        case GameState::GameEndless:
            return "GameEndless";
    }
    return "?";
}
