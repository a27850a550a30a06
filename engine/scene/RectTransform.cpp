/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle and a local position.
 * Setters store their input and call ApplyLayout, which moves the shared epoch on and repositions
 * this node and its rectangle children from the top down. Sizes are pulled the other way: rect()
 * asks the parent's rect() and caches the answer for the current epoch.
 */
#include "engine/scene/RectTransform.h"

#include "engine/scene/GameObject.h"

namespace engine {

Rect RectTransform::ParentRect() const {
    if (const Transform* t = parent())
        if (const RectTransform* p = t->AsRect()) return p->rect();
    // Without a rectangle parent the size is sizeDelta_ alone and the anchor reference is (0, 0).
    return {};
}

// The result is in the parent's local space, like localPosition_. With pr.x = -400, width 800,
// anchors 0.25 to 0.75 and pivot 0 it is -400 + 800 * 0.25 = -200.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
    return {pr.x + pr.width * Mathf::LerpUnclamped(anchorMin_.x, anchorMax_.x, pivot_.x),
            pr.y + pr.height * Mathf::LerpUnclamped(anchorMin_.y, anchorMax_.y, pivot_.y)};
}

Rect RectTransform::rect() const {
    if (rectEpoch_ == epoch_) return rect_;
    const Rect pr = ParentRect();
    // Parent width 800, anchors 0.25 to 0.75 and sizeDelta_ 100 give 400 + 100 = 500; pivot 0.5
    // then puts the left edge at -250.
    const float w = pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
    const float h = pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
    rect_ = {-pivot_.x * w, -pivot_.y * h, w, h};
    rectEpoch_ = epoch_;
    return rect_;
}

void RectTransform::ApplyLayout() {
    // Every change of anchors, pivot, size or parent comes through here.
    ++epoch_;
    // The epoch has to move first: the walk reads parent sizes through rect(), which would
    // otherwise return cached ones.
    ApplyLayoutTree();
}

void RectTransform::ApplyLayoutTree() {
    const Vector2 ref = AnchorReference(ParentRect());
    localPosition_.x = ref.x + anchoredPosition_.x;
    localPosition_.y = ref.y + anchoredPosition_.y;
    MarkDirtyForce();
    for (Transform* c : children())
        if (RectTransform* rc = c->AsRect()) rc->ApplyLayoutTree();
}

void RectTransform::SetLocalPosition(Vector3 p) {
    const Vector2 ref = AnchorReference(ParentRect());
    // Inverse of ApplyLayoutTree, so the next layout lands on p again. The epoch stays, because no
    // size depends on position.
    anchoredPosition_ = {p.x - ref.x, p.y - ref.y};
    localPosition_ = p;
    MarkDirtyForce();
}

void RectTransform::SetAnchorMin(Vector2 a) {
    anchorMin_ = a;
    ApplyLayout();
}
void RectTransform::SetAnchorMax(Vector2 a) {
    anchorMax_ = a;
    ApplyLayout();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyLayout();
}
void RectTransform::SetPivot(Vector2 p) {
    pivot_ = p;
    ApplyLayout();
}
void RectTransform::SetAnchoredPosition(Vector2 p) {
    anchoredPosition_ = p;
    ApplyLayout();
}
void RectTransform::SetSizeDelta(Vector2 s) {
    sizeDelta_ = s;
    ApplyLayout();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::One() - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 o) {
    // Taken before sizeDelta_ changes, to hold the opposite corner still. Position 10, size 100,
    // pivot 0.5 span -40 to 60; a new minimum of 0 gives size 60 and position 30.
    const Vector2 max = offsetMax();
    sizeDelta_ = max - o;
    anchoredPosition_ = o + Vector2::Scale(sizeDelta_, pivot_);
    ApplyLayout();
}

void RectTransform::SetOffsetMax(Vector2 o) {
    const Vector2 min = offsetMin();
    sizeDelta_ = o - min;
    anchoredPosition_ = min + Vector2::Scale(sizeDelta_, pivot_);
    ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const Rect pr = ParentRect();
    // The anchored span is subtracted because rect() adds it back: size 300 over a span of 400
    // stores -100.
    if (axis == 0)
        sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    ApplyLayout();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const Rect r = rect();
    const Matrix4x4& m = localToWorldMatrix();
    out[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
    out[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
    out[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
    out[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
}

}  // namespace engine
