/*
 * Keeps the list of live cameras, picks the main one and converts points between world, viewport
 * and screen space. The conversions chain: world to view through ViewMatrix(), view to viewport
 * through ProjectionMatrix(), viewport to pixels through `rect` and the device's screen size.
 * ScreenToWorldPoint() runs the same steps backwards, working out the view-space point directly
 * from the lens settings. The template factory at the end builds a camera from its properties.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/platform/Device.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// Never destroyed: cameras owned by objects of static storage (a scene kept for the whole
// run) unregister themselves during the exit's destruction, after a static vector's end.
std::vector<Camera*>& Registry() {
    static auto* cameras = new std::vector<Camera*>();
    return *cameras;
}
}  // namespace

Camera::Camera() { Registry().push_back(this); }
Camera::~Camera() { std::erase(Registry(), this); }
const std::vector<Camera*>& Camera::all() { return Registry(); }

// The first active camera tagged "MainCamera" in creation order wins at once. Otherwise the lowest
// depth does, and the strict comparison lets the earlier created camera win a tie. Null when no
// camera is active.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Registry()) {
        if (!c->IsAlive() || !c->gameObject() || !c->isActiveAndEnabled()) continue;
        if (c->gameObject()->tag() == "MainCamera") return c;
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
}

Matrix4x4 Camera::ViewMatrix() const {
    // The transform's inverse without its scale: a scaled parent must not squash the view.
    const Transform* t = transform();
    const Quaternion r = t->rotation();
    const Matrix4x4 m = Matrix4x4::TRS(t->position(), r, Vector3::One());
    return m.Inverse();
}

// With a 1920 x 1080 screen and a rect of width 0.5 and height 1 this is 960 / 1080, about 0.89. A
// zero height gives 1 to avoid the division.
float Camera::aspect() const {
    const float w = static_cast<float>(Device::screenWidth()) * rect.width;
    const float h = static_cast<float>(Device::screenHeight()) * rect.height;
    return h > 0 ? w / h : 1.0f;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 view = ViewMatrix().MultiplyPoint3x4(world);
    const Vector3 ndc = ProjectionMatrix(aspect()).MultiplyPoint(view);
    // z comes from view space, not from the projected point, so it stays a distance in world units
    // that ScreenToWorldPoint() can take back. Points behind the camera have a negative z.
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const float sw = static_cast<float>(Device::screenWidth()), sh = static_cast<float>(Device::screenHeight());
    return {(rect.x + v.x * rect.width) * sw, (rect.y + v.y * rect.height) * sh, v.z};
}

// screen.z is the distance along the view axis and decides how far a perspective ray spreads. With
// a 90 degree field of view, aspect 1 and z = 10, th is 1, so the right edge (nx = 1) lands at
// view x = 10. In the orthographic case x and y do not depend on z.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float sw = static_cast<float>(Device::screenWidth()), sh = static_cast<float>(Device::screenHeight());
    const float vx = (screen.x / sw - rect.x) / rect.width, vy = (screen.y / sh - rect.y) / rect.height;
    const float nx = vx * 2 - 1, ny = vy * 2 - 1;
    Vector3 view;
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect();
        view = {nx * w, ny * h, screen.z};
    } else {
        const float th = std::tan(fieldOfView * Deg2Rad * 0.5f);
        view = {nx * th * aspect() * screen.z, ny * th * screen.z, screen.z};
    }
    return ViewMatrix().Inverse().MultiplyPoint3x4(view);
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
    if (orthographic) {
        // orthographicSize is half the visible height, so a size of 5 shows 10 units vertically.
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
            if (clear == "color")
                c->clearFlags = CameraClear::SolidColor;
            else if (clear == "depth")
                c->clearFlags = CameraClear::Depth;
            else if (clear == "nothing")
                c->clearFlags = CameraClear::Nothing;
            else if (clear == "skybox")
                c->clearFlags = CameraClear::Skybox;
            else
                p.Fail("'clear' must be color, depth, nothing or skybox");
        }
        // The cast keeps the bit pattern, so -1 becomes 0xFFFFFFFF, which selects all layers.
        if (p.Has("cullingMask")) c->cullingMask = static_cast<unsigned>(p.Int("cullingMask", -1));
        if (p.Has("rect")) {
            const nlohmann::json* r = p.Raw("rect");
            // The size is checked before the elements are read, since indexing a const JSON array
            // past its end is undefined. A malformed value is reported and leaves the rect
            // unchanged.
            if (!r->is_array() || r->size() != 4 || !(*r)[0].is_number() || !(*r)[1].is_number() ||
                !(*r)[2].is_number() || !(*r)[3].is_number())
                p.Fail("'rect' must be [x, y, width, height] in 0..1");
            else
                c->rect = {(*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>(), (*r)[3].get<float>()};
        }
        c->skyTop = p.Colour("skyTop", c->skyTop);
        c->skyBottom = p.Colour("skyBottom", c->skyBottom);
        return c;
    });
}

}  // namespace engine
