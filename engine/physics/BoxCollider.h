#pragma once
// A box collider: an axis-aligned box in its object's local space (center, size), which
// the object's transform turns into an oriented box in the world. The collider's layer is
// its object's layer. Physics queries see every live collider that is active and enabled.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class BoxCollider : public Component {
public:
    BoxCollider();
    ~BoxCollider() override;
    const char* TypeName() const override { return "BoxCollider"; }

    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};

    // The box in world space: centre, unit axes and half extents along them. False when
    // the transform squashes the box flat along more than one axis.
    struct WorldBox {
        Vector3 center;
        Vector3 axis[3];
        Vector3 half;
    };
    bool GetWorldBox(WorldBox& out) const;

    // Template kind "BoxCollider": { "type": "BoxCollider", "center": [x, y, z], "size": [x, y, z] }.
    static void RegisterComponent();
    // Every collider that exists, in creation order.
    static const std::vector<BoxCollider*>& All();
};

}  // namespace engine
