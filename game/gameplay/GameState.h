#pragma once
// The one game state of the application. The values are stored and compared as 32-bit
// integers (the per-frame pump tests a bit mask over them).
#include <cstdint>

enum class GameState : std::int32_t {
    None = 0,
    GameReady = 1,
    GameStart = 2,
    GameRunning = 3,
    GameEnd = 4,
    GamePause = 5,
    GameDie = 6,
    GameRevive = 7,
    GameResume = 8,
    GameDiamond = 9,
    GameRestart = 10,
    GameEndless = 11,
};

// The states in which the ball moves and the run controller gets its per-frame work:
// GameRunning, GameResume and GameDiamond (bits 3, 8 and 9).
constexpr bool IsMovingState(GameState s) {
    const auto v = static_cast<std::int32_t>(s);
    return v >= 0 && v <= 9 && ((0x308 >> v) & 1) != 0;
}

const char* GameStateName(GameState s);
