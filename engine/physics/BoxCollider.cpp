/*
 * Keeps a process-wide list of live box colliders that constructors and destructors maintain, and
 * turns each local box into world-space centre, axes and half extents. Physics queries walk that
 * list and call GetWorldBox on the colliders their filters let through.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
std::vector<BoxCollider*>& Registry() {
    // Built on first call, so it exists before the first collider registers.
    static std::vector<BoxCollider*> all;
    return all;
}
}  // namespace

BoxCollider::BoxCollider() { Registry().push_back(this); }

// Erasing shifts the rest down, which keeps creation order.
BoxCollider::~BoxCollider() { std::erase(Registry(), this); }

const std::vector<BoxCollider*>& BoxCollider::All() { return Registry(); }

bool BoxCollider::GetWorldBox(WorldBox& out) const {
    const Transform* t = transform();
    if (!t) return false;
    const Matrix4x4& m = t->localToWorldMatrix();
    out.center = m.MultiplyPoint3x4(center);
    const Vector3 unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int flat = -1;
    for (int i = 0; i < 3; ++i) {
        const Vector3 col = m.MultiplyVector(unit[i]);
        const float len = col.Magnitude();
        out.half[i] = len * std::fabs(size[i]) * 0.5f;
        if (len < 1e-9f) {
            // A second collapsed axis leaves no pair to cross, so no normal can be found.
            if (flat >= 0) return false;
            flat = i;
            out.axis[i] = {};
        } else {
            out.axis[i] = col / len;
        }
    }
    if (flat >= 0) {  // a zero scale on one axis: the box is flat, its normal is still known
        // The cyclic order keeps the sign: with scale (2, 0, 3), flat is 1 and z cross x gives y;
        // half becomes (1, 0, 1.5) for a unit size.
        const Vector3 n = Vector3::Cross(out.axis[(flat + 1) % 3], out.axis[(flat + 2) % 3]);
        out.axis[flat] = n.Normalized();
        out.half[flat] = 0;
    }
    return true;
}

void BoxCollider::RegisterComponent() {
    ComponentRegistry::Register("BoxCollider", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* c = go.AddComponent<BoxCollider>();
        c->center = p.Vec3("center", c->center);
        c->size = p.Vec3("size", c->size);
        if (c->size.x < 0 || c->size.y < 0 || c->size.z < 0) {
            p.Fail("'size' of a BoxCollider must not be negative");
            return nullptr;
        }
        return c;
    });
}

}  // namespace engine
