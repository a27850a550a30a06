#pragma once
// The autoplay bot (--autoplay): plays a run the way a finger would, by moving the pointer
// through the input layer. It presses the start area when the run waits for the start
// gesture, then holds the finger down and drags so that the ball comes down on each tile:
// on its centre ("perfect", predicting where a sliding tile will be at the landing), a
// seeded random distance off it that still lands ("sloppy"), or away from tile N so the
// ball dies there ("miss-at:N"). Runs late in each frame, after the run has moved, and
// aims for the landing of the jump in flight.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/platform/FrameLoop.h"

class AutoPlay : public engine::Subsystem {
public:
    enum class Mode { Perfect, Sloppy, MissAt };

    // "perfect", "sloppy" or "miss-at:N"; nothing for any other text.
    static std::optional<AutoPlay> Parse(std::string_view text);

    const char* Name() const override { return "AutoPlay"; }
    void LateUpdate() override { Step(); }
    void Step();

    Mode mode = Mode::Perfect;
    int missAt = -1;
    // The HUD's start area, found by its object path.
    static constexpr const char* kStartArea = "Game/UIRoot/FirstLayer/GamePanel/Anchor/GuidBtn";
    // Where the finger presses (screen pixels).
    engine::Vector2 pressPos{360, 400};

private:
    float Aim(int tile, float secondsToLanding);
    bool pressed = false;
    int waitFrames = 0;
    long long pressFrame = 0;
    int lastTile = -1;
    float sloppyOffset = 0;
};
