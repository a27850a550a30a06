/*
 * Keeps the transform tree and derives world values from local ones. Changes to a local value mark
 * the node and its subtree dirty, and localToWorldMatrix rebuilds a matrix when it is next asked
 * for, ancestors first. Each node sits in one list, its parent's children or the scene's roots,
 * and the sibling and parenting methods edit that list directly. Moving a subtree to an active
 * place also wakes components whose Start was put off.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

void Transform::MarkDirty() {
    if (worldDirty_) return;  // descendants of a dirty node are dirty already
    worldDirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirtyForce();
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    MarkDirtyForce();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirtyForce();
}

void Transform::MarkDirtyForce() {
    // Clearing the flag gets past the early return in MarkDirty, so the walk reaches the children
    // even if this node was already dirty.
    worldDirty_ = false;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        // Asking the parent cleans it first, so a clean node has only clean ancestors. MarkDirty
        // relies on this when it stops at a dirty node.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

// Goes through the virtual SetLocalPosition, so a rectangle transform updates its anchored
// position as well.
void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quaternion q) { SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q); }

// Multiplies scales per axis and ignores rotations in between: 2 above 3 gives 6.
Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // IsChildOf counts the node itself and its descendants, so this keeps cycles out. An unchanged
    // parent returns before any callback.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    // World values and the active state must be read while the old parent is still attached.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    auto& scene = Scene::Get();
    const bool wasActive = gameObject()->activeInHierarchy();
    if (parent_)
        std::erase(parent_->children_, this);
    else
        std::erase(scene.roots_, this);
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    else
        scene.roots_.push_back(this);
    MarkDirtyForce();
    if (worldPositionStays) {
        SetRotation(worldRot);
        if (parent_) {
            const Vector3 ps = parent_->lossyScale();
            // World scale 6 under a parent scale of 2 stores 3; a zero parent axis stores 0
            // instead of dividing by it.
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0};
        } else {
            localScale_ = worldScale;
        }
        // Comes after the direct write to localScale_, which marks nothing itself: this call
        // dirties the matrices for it.
        SetPosition(worldPos);
    }
    OnParentChanged();
    for (const auto& c : gameObject()->components()) c->OnTransformParentChanged();
    // Moved out from under an inactive parent: components that waited to start may now.
    if (!wasActive && gameObject()->activeInHierarchy()) WakeSubtree(this);
}

void Transform::WakeSubtree(Transform* t) {
    // An inactive node keeps everything below it inactive, so the walk stops here.
    if (!t->gameObject()->activeSelf()) return;
    for (const auto& c : t->gameObject()->components())
        if (c->isActiveAndEnabled()) Scene::Get().Wake(c.get());
    for (Transform* child : t->children_) WakeSubtree(child);
}

// An empty path returns this transform, and empty parts are skipped, so "a//b" equals "a/b". There
// is no backtracking: if the first "a" lacks "b", a second "a" is not tried.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* c : cur->children_)
            if (c->IsAlive() && c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : Scene::Get().roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : Scene::Get().roots_;
    std::erase(list, this);
    // The list is one shorter after the erase, so the index is the final position. In A, B, C,
    // moving A to 2 gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : Scene::Get().roots_;
    // The full size is one past the last valid index; SetSiblingIndex clamps it to the end.
    SetSiblingIndex(static_cast<int>(list.size()));
}

// A transform counts as its own child, and a null argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

std::string Transform::Path() const {
    std::string p = gameObject()->name();
    // Built from the leaf up by prepending. With duplicate names, looking the path up may give
    // another object.
    for (const Transform* t = parent_; t; t = t->parent_) p = t->gameObject()->name() + "/" + p;
    return p;
}

}  // namespace engine
