#pragma once
// A scroll area: dragging moves its content inside the viewport; released, the content
// keeps moving (inertia, slowing by decelerationRate per second) and springs back inside
// the bounds (elastic, taking about `elasticity` seconds) or stops at them (clamped).
// normalizedPosition is 0..1 per axis (0 = left / bottom edge shown). onValueChanged fires
// once per frame in which the content moved, with the normalized position. The content can
// be swapped at any time.
#include "engine/scene/Object.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;
class TemplateProps;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType : int { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    ScrollRect();
    const char* TypeName() const override { return "ScrollRect"; }

    bool horizontal = true, vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    UIEvent<Vector2> onValueChanged;

    RectTransform* content() const { return content_.Get(); }
    void SetContent(RectTransform* content);
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport) { viewport_ = viewport; }

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 n);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(0, v); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(1, v); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

    // The amount the content lies outside the viewport if moved by `delta` (what must be
    // added to bring it back), in viewport units.
    Vector2 CalculateOffset(Vector2 delta);
    // Rubber-band: how far content dragged `overStretching` past its edge is shown.
    static float RubberDelta(float overStretching, float viewSize);

    static void RegisterComponent();
    static void ReadProps(ScrollRect* s, GameObject& go, TemplateProps& p);

protected:
    // Content bounds and view bounds in the viewport's local space.
    void UpdateBounds();
    void SetContentAnchoredPosition(Vector2 p);
    void SetNormalizedAxis(int axis, float v);
    Rect viewBounds_, contentBounds_;

private:
    Ptr<RectTransform> content_;
    Ptr<RectTransform> viewport_;
    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStartLocal_, contentStartPosition_;
    Vector2 prevPosition_;
    bool hasPrev_ = false;
};

}  // namespace engine
