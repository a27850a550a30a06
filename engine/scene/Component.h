#pragma once
// A component: behaviour or data attached to one GameObject. The scene calls its hooks:
// Awake once when it is added (after the whole tree when a template is instantiated),
// OnEnable / OnDisable when its object's active state changes, Start before its first
// frame, Update and LateUpdate each frame while active (only for components that set
// wantsUpdate / wantsLateUpdate, so thousands of static objects cost nothing), and
// OnDestroy when it goes.
#include <cstdint>
#include <string>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Active and enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Name of the component kind, as templates write it ("Image", "Camera").
    virtual const char* TypeName() const { return "Component"; }

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Called on every component of an object when its transform (or an ancestor's) changed
    // parent; UI layout uses it.
    virtual void OnTransformParentChanged() {}

    // What a subsystem made of this component's type (the UI's kinds), worked out on first
    // use and kept: a component's type never changes.
    static constexpr std::uint16_t kKindsUnknown = 0xFFFF;
    mutable std::uint16_t kindBits = kKindsUnknown;

protected:
    Component() = default;
    bool wantsUpdate = false;
    bool wantsLateUpdate = false;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool dormant_ = false;  // awoken, not started, inactive: waits for OnEnable to queue its Start
    bool destroying_ = false;
};

}  // namespace engine
