#pragma once
// A transform laid out inside its parent's rectangle: anchors (fractions of the parent's
// rectangle), pivot (fraction of its own), anchored position (pivot relative to the anchor
// reference point) and size delta (size beyond the anchored span). The local position's x
// and y follow from these; setting the local position moves the anchored position.
#include <cstdint>

#include "engine/scene/Transform.h"

namespace engine {

class RectTransform : public Transform {
public:
    const char* TypeName() const override { return "RectTransform"; }

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 a);
    void SetAnchorMax(Vector2 a);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 p);
    void SetAnchoredPosition(Vector2 p);
    void SetSizeDelta(Vector2 s);
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 o);
    void SetOffsetMax(Vector2 o);
    // Sets the size along one axis (0 = x, 1 = y) whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in local space (its origin at the pivot).
    Rect rect() const;
    // World-space corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;

    void SetLocalPosition(Vector3 p) override;
    // Recomputes the local position from the anchors and the parent's rectangle, and the
    // same for every rectangle child. Called whenever any input changes.
    void ApplyLayout();

protected:
    friend class GameObject;
    RectTransform() { isRect_ = true; }
    void OnParentChanged() override { ApplyLayout(); }

private:
    Rect ParentRect() const;
    void ApplyLayoutTree();
    // rect() is asked for many times a frame (layout, masks, hit tests), each a walk up the
    // parents: it is kept until any rectangle anywhere changes (the epoch moves on).
    static inline std::uint64_t epoch_ = 1;
    mutable std::uint64_t rectEpoch_ = 0;
    mutable Rect rect_{};
    Vector2 AnchorReference(const Rect& parentRect) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};
};

inline RectTransform* Transform::AsRect() { return isRect_ ? static_cast<RectTransform*>(this) : nullptr; }
inline const RectTransform* Transform::AsRect() const {
    return isRect_ ? static_cast<const RectTransform*>(this) : nullptr;
}

}  // namespace engine
