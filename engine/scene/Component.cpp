/*
 * Decides when a component counts as active and tells it when that changes. The hooks follow the
 * effective state, which also depends on the object and its ancestors.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    const bool wasActive = isActiveAndEnabled();
    enabled_ = enabled;
    const bool nowActive = isActiveAndEnabled();
    // Under an inactive object only the flag changes, and no hook runs.
    if (awoken_ && wasActive != nowActive) {
        if (nowActive) {
            Scene::Get().Wake(this);
            OnEnable();
        } else {
            OnDisable();
        }
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && IsAlive() && gameObject_ && gameObject_->activeInHierarchy();
}

}  // namespace engine
