#pragma once
// A camera: what the renderer draws from. Cameras render in ascending depth; a perspective
// camera looks along its transform's forward axis, an orthographic one covers
// 2 x orthographicSize vertically. Layers in cullingMask are drawn. `rect` is the part of
// the screen it draws into (normalised, origin bottom-left). A "skybox" clear paints a
// vertical gradient from skyTop to skyBottom (the night sky behind every scene) wherever
// the opaque scenery below queue AlphaTest leaves the view uncovered; far-plane quads of
// that queue and transparent renderers draw over it.
// Template keys: "depth", "orthographic", "fieldOfView", "orthographicSize", "near", "far",
// "background", "clear" (color, depth, nothing, skybox), "cullingMask", "rect",
// "skyTop", "skyBottom".
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class CameraClear : int { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    const char* TypeName() const override { return "Camera"; }

    float depth = 0;
    bool orthographic = false;
    float fieldOfView = 60;
    float orthographicSize = 5;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.043f, 0.039f, 0.102f, 1};
    CameraClear clearFlags = CameraClear::SolidColor;
    unsigned cullingMask = 0xFFFFFFFFu;
    Rect rect{0, 0, 1, 1};
    Color skyTop = Color::FromBytes(0x0B, 0x0A, 0x1A);
    Color skyBottom = Color::FromBytes(0x1B, 0x11, 0x40);

    Camera();
    ~Camera() override;

    // View matrix: world to the camera's space (x right, y up, z forward).
    Matrix4x4 ViewMatrix() const;
    Matrix4x4 ProjectionMatrix(float aspect) const;
    // Aspect of the screen part this camera draws into (Device screen size x rect).
    float aspect() const;
    Matrix4x4 ViewProjection() const { return ProjectionMatrix(aspect()) * ViewMatrix(); }
    // Screen pixels (origin bottom-left) and z = distance along the view axis.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Inverse of WorldToScreenPoint: z is the distance from the camera plane.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // Normalised viewport coordinates (0..1) instead of pixels.
    Vector3 WorldToViewportPoint(Vector3 world) const;

    // Live cameras in creation order (the renderer sorts them by depth).
    static const std::vector<Camera*>& all();
    // The enabled camera tagged "MainCamera", else the lowest-depth enabled one.
    static Camera* main();

    static void RegisterComponent();
};

}  // namespace engine
