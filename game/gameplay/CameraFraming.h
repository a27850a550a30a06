#pragma once
// Where the camera rig stands during a run. It waits behind and above the ball, looking
// down on the track, so that the ball sits in the lower part of the screen with eight
// tiles readable ahead of it. It follows the ball with eased rates, as a hand-held camera
// would, but never lags further than a bound: on a portrait screen the view is only a
// few units wide at the ball, so an eased follow alone loses the ball on tiles far to
// the side and, once endless laps run faster, behind the track's far end.
//
// The rig's own pitch and field of view are authored in the scene (Game/SceneCamera);
// the figures here are the rest offset and the follow rules that go with them.
#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

struct CameraFraming {
    static constexpr float Height = 9;      // world y the rig settles at
    static constexpr float Back = 8;        // units behind the ball along z
    static constexpr float FollowX = 3;     // sideways follow rate, per second
    static constexpr float MaxLagX = 1.5f;  // sideways distance the rig may trail the ball
    static constexpr float MaxLagZ = 1.5f;  // distance the rig may trail its rest place along z

    // The rig behind a ball waiting at `ball` (the ready state): where a running follow
    // settles, so the framing does not change when the run starts.
    static engine::Vector3 RestPos(engine::Vector3 ball) { return {0, Height, ball.z - Back - MaxLagZ}; }

    // One frame of follow: eased towards the ball, then held within the lag bounds.
    // `zRate` is the run's follow rate along z and y (faster on fast tracks and in later
    // endless laps).
    static engine::Vector3 Follow(engine::Vector3 rig, engine::Vector3 ball, float dt, float zRate) {
        const float kx = std::clamp(dt * FollowX, 0.0f, 1.0f);
        const float kz = std::clamp(dt * zRate, 0.0f, 1.0f);
        rig.x += (ball.x - rig.x) * kx;
        rig.x = std::clamp(rig.x, ball.x - MaxLagX, ball.x + MaxLagX);
        const float restZ = ball.z - Back;
        rig.z += (restZ - rig.z) * kz;
        rig.z = std::clamp(rig.z, restZ - MaxLagZ, restZ + MaxLagZ);
        rig.y += (Height - rig.y) * kz;
        return rig;
    }
};
