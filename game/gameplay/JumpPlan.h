#pragma once
// One jump of the ball, worked out before it starts: how long it lasts (the beat gap plus
// the correction that keeps the landing on the beat, never less than one frame), how high
// it rises, how far it goes (speed x beat gap: exactly the tile gap, whatever the
// correction) and where the ball is at any moment of it. PlayerManager turns it into the
// tweens of the jumping object.
#include <algorithm>
#include <cmath>

struct JumpPlan {
    static constexpr float BaseY = 1.4f;  // height of the jumping object over a tile

    float beatGap = 0;     // t: beat gap to the target tile
    float correction = 0;  // dis: beat time of the tile left minus the clock at take-off
    float duration = 0;    // T = t + dis, at least one frame
    float height = 0;      // arc height h above BaseY
    float speed = 10;      // 10, or 15 for a tile of the fast part
    float zFrom = 0, zTo = 0;
    float yFrom = BaseY;

    static float ArcHeight(float t) { return std::clamp(10.0f * t * t / 2.0f, 1.3f, 2.8f); }

    // A late frame on a dense map can leave no time for the jump at all; it then lasts one
    // frame, and the next landing's correction takes up the rest.
    static float Duration(float t, float dis, float framePeriod) { return std::max(t + dis, framePeriod); }

    static JumpPlan Make(float t, float dis, bool fast, float ballZ, float jumpZ, float jumpY, float framePeriod) {
        JumpPlan p;
        p.beatGap = t;
        p.correction = dis;
        p.duration = Duration(t, dis, framePeriod);
        p.height = ArcHeight(t);
        p.speed = fast ? 15.0f : 10.0f;
        p.zFrom = jumpZ;
        p.zTo = ballZ + p.speed * t;
        p.yFrom = jumpY;
        return p;
    }

    static float OutCirc(float x) { return std::sqrt(std::max(0.0f, 1 - (x - 1) * (x - 1))); }
    static float InCirc(float x) { return 1 - std::sqrt(std::max(0.0f, 1 - x * x)); }

    // Position of the jumping object `elapsed` seconds (tween time) into the jump.
    float ZAt(float elapsed) const {
        const float f = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
        return zFrom + (zTo - zFrom) * f;
    }
    float YAt(float elapsed) const {
        const float half = duration / 2;
        const float top = BaseY + height;
        if (elapsed <= half)
            return yFrom + (top - yFrom) * OutCirc(half > 0 ? std::clamp(elapsed / half, 0.0f, 1.0f) : 1.0f);
        return top + (BaseY - top) * InCirc(half > 0 ? std::clamp((elapsed - half) / half, 0.0f, 1.0f) : 1.0f);
    }
};
