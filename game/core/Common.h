#pragma once
// Game-wide constants: where hidden objects are parked, gravity of the jump arcs, track
// speeds, the diamond cap and two tile colours of the dark theme.
#include "engine/core/Math.h"

struct Common {
    static constexpr float MaxDistance = 5000;
    static constexpr engine::Vector3 HidePos{MaxDistance, MaxDistance, MaxDistance};
    static constexpr float Gravity = 10;
    static constexpr float PropertyScale = 0.01f;
    static constexpr engine::Color BlackColr = engine::Color::FromBytes(75, 82, 120, 130);
    static constexpr engine::Color WhiteColor = engine::Color::FromBytes(85, 85, 85, 255);
    static constexpr float PowerSpeed = 15;
    static constexpr float OriginSpeed = 10;
    static constexpr int MaxDiamondValue = 1500;
};
