#pragma once
// The drag that steers the ball sideways: the pointer's travel since the press, scaled by
// the player's sensitivity over a fixed 720-pixel width, moves the ball from where it was
// at the press, within +-3. At the edge the press is re-anchored so that dragging back
// moves the ball at once. Two fingers on the screen stop the steering.
#include "engine/core/Math.h"

struct Steering {
    static constexpr float MaxValue = 3.0f;
    static constexpr int screenWidth = 720;
    static constexpr float moveScale = 20;
    static constexpr float rateScale = 10;

    engine::Vector3 startPos, targetPos, mousePos, lastMousePos, tempPos;

    // Returns the ball's new local position.
    engine::Vector3 Step(bool held, bool pressBegan, int touchCount, engine::Vector2 pointer, engine::Vector3 ballLocal,
                         float dt, float sensitivity) {
        if (!held || touchCount != 1) return ballLocal;
        const engine::Vector3 p{pointer.x, pointer.y, 0};
        if (pressBegan) {
            startPos = ballLocal;
            mousePos = p;
        }
        lastMousePos = p;
        tempPos = p - mousePos;
        const float offset = sensitivity * tempPos.x / static_cast<float>(screenWidth);
        const float tx = engine::Mathf::Clamp(startPos.x + offset, -MaxValue, MaxValue);
        targetPos = {tx, startPos.y, startPos.z};
        ballLocal += (targetPos - ballLocal) * engine::Mathf::Clamp01(dt * moveScale * rateScale);
        if (std::fabs(tx) >= MaxValue) {
            mousePos = p;
            startPos = ballLocal;
        }
        return ballLocal;
    }

    // The ball's local x at an earlier moment of this press, from the pointer then: where
    // the drag had put it (at 20 frames a second or more the ball takes the target at
    // once). Not held then but pressed since: where the ball was at that press. Otherwise
    // the ball has not moved since and stays at `ballX`.
    float XAt(bool heldThen, engine::Vector2 pointerThen, bool pressedSince, float ballX, float sensitivity) const {
        if (heldThen && !pressedSince) {
            const float offset = sensitivity * (pointerThen.x - mousePos.x) / static_cast<float>(screenWidth);
            return engine::Mathf::Clamp(startPos.x + offset, -MaxValue, MaxValue);
        }
        if (!heldThen && pressedSince) return startPos.x;
        return ballX;
    }
};
