/*
 * Checks world-to-screen projection, and its inverse for perspective, against points worked out by
 * hand, then how the main camera is chosen. Screen size and scene are global, so the fixture sets
 * both up and puts them back around each test. Tests make a camera, change its fields directly and
 * then ask for points, so a changed field has to take effect without a refresh call. Screen
 * coordinates are pixels with y growing upwards from the bottom.
 */
#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
protected:
    // A square screen gives aspect 1, so x and y scale alike and the centre is at 500.
    void SetUp() override { Device::SetScreenSize(1000, 1000); }
    void TearDown() override {
        Scene::Get().Clear();
        Device::SetScreenSize(720, 1560);
    }
    Camera* Make(Vector3 pos, Vector3 euler) {
        auto* go = GameObject::Create("Cam");
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        return go->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, PerspectiveProjectsKnownPoints) {
    Camera* c = Make({0, 0, 0}, {0, 0, 0});
    c->fieldOfView = 90;  // tan(45) = 1: x / z maps straight to NDC
    // Worked through for (1, 0, 2): x / z is 0.5, and (0.5 + 1) / 2 * 1000 gives pixel 750.
    const struct {
        Vector3 world;
        float sx, sy, depth;
    } cases[] = {
        {{0, 0, 5}, 500, 500, 5},  // on the axis: the centre
        {{1, 0, 2}, 750, 500, 2},  // x / z = 0.5 -> three quarters across
        {{0, -3, 3}, 500, 0, 3},   // bottom edge
        {{-4, 4, 4}, 0, 1000, 4},  // top-left corner
    };
    for (const auto& k : cases) {
        const Vector3 s = c->WorldToScreenPoint(k.world);
        EXPECT_NEAR(s.x, k.sx, 1e-2f) << k.world.x << "," << k.world.y << "," << k.world.z;
        EXPECT_NEAR(s.y, k.sy, 1e-2f);
        // Depth is measured along the view axis, not as straight distance: (-4, 4, 4) has depth 4,
        // though it is about 6.9 away.
        EXPECT_NEAR(s.z, k.depth, 1e-4f);
        // The way back needs that depth in z, since a pixel alone only fixes a ray.
        const Vector3 back = c->ScreenToWorldPoint(s);
        EXPECT_NEAR(back.x, k.world.x, 1e-3f);
        EXPECT_NEAR(back.y, k.world.y, 1e-3f);
        EXPECT_NEAR(back.z, k.world.z, 1e-3f);
    }
}

TEST_F(CameraTest, TiltedCameraCentresItsForwardAxis) {
    // The scene camera's rig: above and behind, pitched down 20 degrees.
    Camera* c = Make({0, 5, -2.5f}, {20, 0, 0});
    const Vector3 ahead = c->transform()->position() + c->transform()->forward() * 10;
    const Vector3 s = c->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 500, 1e-2f);
    EXPECT_NEAR(s.y, 500, 1e-2f);
    EXPECT_NEAR(s.z, 10, 1e-3f);
    // Pitching down puts the ground point straight below the camera's height under the centre.
    const Vector3 ground = c->WorldToScreenPoint({0, 0, 10});
    // The point is 5 below and 12.5 ahead, about 21.8 degrees down, slightly more than the 20
    // degree pitch, so it falls just under the centre.
    EXPECT_LT(ground.y, 500);
    // A scaled parent does not squash the view.
    auto* parent = GameObject::Create("Rig");
    parent->transform()->SetLocalScale({3, 3, 3});
    // True keeps the world pose, so the point ahead computed earlier is still on the camera's
    // axis.
    c->transform()->SetParent(parent->transform(), true);
    const Vector3 s2 = c->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s2.x, 500, 1e-2f);
    EXPECT_NEAR(s2.y, 500, 1e-2f);
}

TEST_F(CameraTest, OrthographicCanvasCameraMapsCanvasToScreen) {
    Device::SetScreenSize(720, 1560);
    Camera* c = Make({360, 780, -100}, {0, 0, 0});
    c->orthographic = true;
    // Half the visible height in world units: 780 of 1560 makes one unit one pixel, and the camera
    // at (360, 780) puts the canvas origin in the bottom-left corner.
    c->orthographicSize = 780;
    const struct {
        Vector3 world;
        float sx, sy;
    } cases[] = {{{0, 0, 0}, 0, 0}, {{720, 1560, 0}, 720, 1560}, {{360, 390, 50}, 360, 390}};
    for (const auto& k : cases) {
        const Vector3 s = c->WorldToScreenPoint(k.world);
        EXPECT_NEAR(s.x, k.sx, 1e-2f);
        EXPECT_NEAR(s.y, k.sy, 1e-2f);
    }
}

TEST_F(CameraTest, ViewportRectAndMainCamera) {
    Camera* a = Make({0, 0, 0}, {0, 0, 0});
    Camera* b = Make({0, 0, 0}, {0, 0, 0});
    a->depth = 5;
    b->depth = -1;
    // Without a tagged camera the lowest depth wins; the tag set next outranks depth.
    EXPECT_EQ(Camera::main(), b);
    a->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), a);
    // The right half of the screen.
    b->rect = {0.5f, 0, 0.5f, 1};
    b->fieldOfView = 90;
    // Aspect comes from the camera's own part of the screen, 500 by 1000 pixels.
    EXPECT_NEAR(b->aspect(), 0.5f, 1e-6f);
    const Vector3 s = b->WorldToScreenPoint({0, 0, 5});
    // Pixels count across the whole screen: the right half starts at 500 and its centre is 250
    // further on.
    EXPECT_NEAR(s.x, 750, 1e-2f);
}

}  // namespace
}  // namespace engine
