/*
 * Creates scene objects and carries changes of their active state to the components below them.
 * Each object starts with a transform, and its parent chain decides whether the object is
 * effectively active. When that answer flips, the subtree is walked and the enabled components
 * that have awoken get OnEnable or OnDisable.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"

namespace engine {

GameObject* GameObject::Create(std::string_view name, Transform* parent, bool rect) {
    GameObject* go = Scene::Get().NewObject();
    go->name_ = name;
    std::unique_ptr<Transform> t(rect ? new RectTransform() : new Transform());
    go->transform_ = t.get();
    t->gameObject_ = go;
    // The transform does not go through Attach and the scene's Register, so it is marked as awoken
    // by hand.
    t->awoken_ = true;
    go->components_.push_back(std::move(t));
    Scene::Get().roots_.push_back(go->transform_);
    if (parent) go->transform_->SetParent(parent, false);
    return go;
}

GameObject* GameObject::Find(std::string_view pathOrName) {
    if (pathOrName.find('/') != std::string_view::npos) return Scene::Get().FindByPath(pathOrName);
    return Scene::Get().FindByName(pathOrName);
}

GameObject::~GameObject() = default;

RectTransform* GameObject::rectTransform() const { return transform_ ? transform_->AsRect() : nullptr; }

bool GameObject::activeInHierarchy() const {
    if (!IsAlive()) return false;
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    if (was != activeInHierarchy()) NotifyActiveChanged(was);
}

void GameObject::NotifyActiveChanged(bool wasActive) {
    // Walk the subtree whose effective state flipped; a child that is itself inactive
    // saw no change.
    const bool now = !wasActive;
    // Indexed, with the size read anew each time, because a hook may add components and reallocate
    // the vector. The child list below is copied for a similar reason.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->awoken_ || !c->enabled_ || !c->IsAlive()) continue;
        if (now) {
            Scene::Get().Wake(c);
            c->OnEnable();
        } else {
            c->OnDisable();
        }
    }
    for (Transform* child : std::vector<Transform*>(transform_->children()))
        if (child->gameObject()->activeSelf_) child->gameObject()->NotifyActiveChanged(wasActive);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    Scene::Get().Register(raw);
    return raw;
}

// The transform is refused, since the object relies on it. The hooks run before MarkDead because
// isActiveAndEnabled is false for a dead component. Erasing frees c, so callers must drop their
// pointer.
void GameObject::DestroyComponentNow(Component* c) {
    if (!c->IsAlive() || c == transform_) return;
    if (c->awoken_ && c->isActiveAndEnabled()) c->OnDisable();
    if (c->awoken_) c->OnDestroy();
    c->MarkDead();
    // Searched for only after the hooks, which may have changed the vector.
    auto it = std::find_if(components_.begin(), components_.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
}

}  // namespace engine
