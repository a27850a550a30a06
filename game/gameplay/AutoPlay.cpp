#include "gameplay/AutoPlay.h"

#include <cmath>

#include "engine/core/Number.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/WidgetPress.h"
#include "gameplay/BlockBase.h"
#include "gameplay/BlockManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

std::optional<AutoPlay> AutoPlay::Parse(std::string_view text) {
    AutoPlay a;
    if (text == "perfect") {
        a.mode = Mode::Perfect;
        return a;
    }
    if (text == "sloppy") {
        a.mode = Mode::Sloppy;
        return a;
    }
    constexpr std::string_view prefix = "miss-at:";
    if (text.substr(0, prefix.size()) == prefix) {
        const auto n = Number::ParseInt(text.substr(prefix.size()));
        if (n && *n >= 0) {
            a.mode = Mode::MissAt;
            a.missAt = *n;
            return a;
        }
    }
    return std::nullopt;
}

float AutoPlay::Aim(int tile, float secondsToLanding) {
    const auto& blocks = BlockManager::Instance().Blocks();
    if (tile < 0 || tile >= static_cast<int>(blocks.size())) return 0;
    const float x = blocks[static_cast<size_t>(tile)]->PredictX(secondsToLanding);
    if (mode == Mode::MissAt && tile == missAt) return x >= 0 ? -3.0f : 3.0f;
    if (mode == Mode::Sloppy) {
        if (tile != lastTile) {
            lastTile = tile;
            // Off the centre by up to 0.9: never perfect beyond 0.2, always within reach.
            sloppyOffset = Random::Range(-0.9f, 0.9f);
        }
        return std::clamp(x + sloppyOffset, -3.0f, 3.0f);
    }
    return x;
}

void AutoPlay::Step() {
    auto& ctrl = GameCtrl::Instance();
    auto& pm = PlayerManager::Instance();
    auto& rs = RunServices::Get();
    const GameState s = ctrl.curState;
    // A replay from the results screen readies the run in the restart state.
    if ((s == GameState::GameReady || s == GameState::GameRestart || s == GameState::GameRevive) && pm.AudioReady()) {
        // The start gesture: the finger goes down on the HUD's start area and stays; the
        // HUD starts the run when the press arrives. Without a HUD (runs without screens)
        // the bot starts the run itself.
        GameObject* area = GameObject::Find(kStartArea);
        if (pressed) {
            if (!area) {
                // No HUD took the press: start the run one frame later, as the HUD would have.
                if (Time::frameCount() > pressFrame + 1) ctrl.UpdateGameState(GameState::GameRunning);
                return;
            }
            // The press reaches the HUD in the next frame. A press that only closed the
            // skins pop-up leaves the HUD waiting: lift the finger and press again.
            if (++waitFrames > 3) {
                rs.InjectPointer(2, pressPos);
                pressed = false;
                waitFrames = 0;
            }
            return;
        }
        if (!area) {
            rs.InjectPointer(0, pressPos);
            pressed = true;
            pressFrame = Time::frameCount();
            return;
        }
        const auto point = engine::PressPoint(area);
        if (!point) return;  // hidden or covered (a pop-up, the loading screen)
        pressPos = *point;
        rs.InjectPointer(0, pressPos);
        pressed = true;
        waitFrames = 0;
        return;
    }
    if (s != GameState::GameRunning && s != GameState::GameResume) {
        if (pressed && (s == GameState::GameEnd || s == GameState::GameDie)) {
            rs.InjectPointer(2, pressPos);
            pressed = false;
        }
        return;
    }
    if (!pm.Jumping()) return;
    const Steering& st = pm.SteeringState();
    const JumpPlan& j = pm.CurrentJump();
    // Aim where the tile will be at the jump's own landing moment, the one it is judged at.
    const float remaining = std::max(0.0f, j.duration - pm.JumpElapsed());
    const float target = Aim(pm.BlockCheckIndex(), remaining);
    const float sens = rs.Sensitivity() > 0 ? rs.Sensitivity() : 1;
    // The ball goes to startPos + sens * (pointer - press) / 720.
    const float px = st.mousePos.x + (target - st.startPos.x) * 720.0f / sens;
    rs.InjectPointer(1, {px, pressPos.y});
}
