#include "engine/render/Camera.h"

#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"

namespace engine {

Matrix4x4 Camera::ViewMatrix() const { return transform()->worldToLocalMatrix(); }

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect;
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

void Camera::RegisterComponent() {
    ComponentRegistry::Register("Camera", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* c = go.AddComponent<Camera>();
        c->depth = p.Float("depth", c->depth);
        c->orthographic = p.Bool("orthographic", c->orthographic);
        c->fieldOfView = p.Float("fieldOfView", c->fieldOfView);
        c->orthographicSize = p.Float("orthographicSize", c->orthographicSize);
        c->nearClipPlane = p.Float("near", c->nearClipPlane);
        c->farClipPlane = p.Float("far", c->farClipPlane);
        c->backgroundColor = p.Colour("background", c->backgroundColor);
        if (p.Has("clear")) {
            const std::string clear = p.String("clear");
            if (clear == "color") c->clearFlags = CameraClear::SolidColor;
            else if (clear == "depth") c->clearFlags = CameraClear::Depth;
            else if (clear == "nothing") c->clearFlags = CameraClear::Nothing;
            else if (clear == "skybox") c->clearFlags = CameraClear::Skybox;
            else p.Fail("'clear' must be color, depth, nothing or skybox");
        }
        if (p.Has("cullingMask")) c->cullingMask = static_cast<unsigned>(p.Int("cullingMask", -1));
        return c;
    });
}

}  // namespace engine
