#pragma once
// A camera: what the renderer draws from. Cameras render in ascending depth; a perspective
// camera looks along its transform's forward axis, an orthographic one covers
// 2 x orthographicSize vertically. Layers in cullingMask are drawn.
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

    Matrix4x4 ViewMatrix() const;
    Matrix4x4 ProjectionMatrix(float aspect) const;

    static void RegisterComponent();
};

}  // namespace engine
