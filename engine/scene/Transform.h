#pragma once
// Position, rotation and scale of a GameObject relative to its parent, the ordered list of
// its children, and the world matrix (cached, recomputed when it or an ancestor moved).
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

class Transform : public Component {
public:
    const char* TypeName() const override { return "Transform"; }
    // The rectangle transform this is, or nullptr (a cheap test for hot walks).
    RectTransform* AsRect();
    const RectTransform* AsRect() const;

    Vector3 localPosition() const { return localPosition_; }
    virtual void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    void Translate(Vector3 delta) { SetLocalPosition(localPosition_ + delta); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Path lookup below this transform: "a/b/c" walks child names (first match at each step).
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;
    Transform* root() const;
    // Path from the root ("Game/UIRoot/FirstLayer").
    std::string Path() const;

protected:
    friend class GameObject;
    friend class Scene;
    Transform() = default;
    void MarkDirty();
    void MarkDirtyForce();  // this node changed: it and its subtree need new matrices
    virtual void OnParentChanged() {}

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};

protected:
    bool isRect_ = false;

private:
    static void WakeSubtree(Transform* t);
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 world_;
    mutable bool worldDirty_ = true;
};

}  // namespace engine
