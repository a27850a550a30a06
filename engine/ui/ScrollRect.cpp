/*
 * Moves a content rectangle inside a viewport in response to drags, leftover velocity and
 * requested normalized positions. UpdateBounds expresses both rectangles in the viewport's local
 * space, CalculateOffset derives from them how far the content must move back, and
 * SetContentAnchoredPosition writes the result. The drag handlers place the content directly;
 * LateUpdate samples its speed during the drag, glides or springs afterwards, and raises
 * onValueChanged. The bounds are cached, so OnDrag and LateUpdate refresh them before asking for
 * an offset.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/UITemplates.h"

namespace engine {

namespace {
float Get(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void Set(Vector2& v, int a, float x) { (a == 0 ? v.x : v.y) = x; }

// A critically damped spring towards `target` taking about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smooth time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}
}  // namespace

ScrollRect::ScrollRect() { wantsLateUpdate = true; }

RectTransform* ScrollRect::viewport() const {
    // Without an assigned viewport the scroll area's own rectangle serves as the view.
    if (RectTransform* v = viewport_.Get()) return v;
    return gameObject()->rectTransform();
}

void ScrollRect::SetContent(RectTransform* c) {
    content_ = c;
    // Speed and drag start belong to the old content; after this, OnDrag does nothing until a new
    // drag begins.
    velocity_ = {};
    dragging_ = false;
    // Moves from here on are changes, even those before the first late update.
    hasPrev_ = c != nullptr;
    if (c) prevPosition_ = c->anchoredPosition();
}

void ScrollRect::OnEnable() {
    // Starting from the present position means that moves made while disabled raise no event on
    // the next late update.
    hasPrev_ = content_.Get() != nullptr;
    if (RectTransform* c = content_.Get()) prevPosition_ = c->anchoredPosition();
}
void ScrollRect::OnDisable() {
    // A drag cut off here does not resume on enabling, because OnDrag needs a fresh OnBeginDrag.
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewport();
    RectTransform* c = content_.Get();
    viewBounds_ = view ? view->rect() : Rect{};
    if (!c || !view) {
        contentBounds_ = {};
        return;
    }
    // All four corners are converted and enclosed, so scaled or rotated content still yields an
    // axis-aligned box in view space.
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    const Matrix4x4 toView = view->worldToLocalMatrix();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto& w : corners) {
        const Vector3 p = toView.MultiplyPoint3x4(w);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Content smaller than the view behaves as if it were as large, around its pivot.
    const Vector2 pivot = c->pivot();
    float w = x1 - x0, h = y1 - y0;
    // The missing width is shared out by the pivot: content 60 wide in a view of 100 with pivot
    // 0.5 starts 20 further left and counts as 100 wide.
    if (w < viewBounds_.width) {
        const float extra = viewBounds_.width - w;
        x0 -= extra * pivot.x;
        w = viewBounds_.width;
    }
    if (h < viewBounds_.height) {
        const float extra = viewBounds_.height - h;
        y0 -= extra * pivot.y;
        h = viewBounds_.height;
    }
    contentBounds_ = {x0, y0, w, h};
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
    Vector2 offset;
    // Unrestricted content is never out of bounds, which also keeps the spring and the rubber band
    // off.
    if (movementType == MovementType::Unrestricted) return offset;
    const float mins[2] = {contentBounds_.xMin() + delta.x, contentBounds_.yMin() + delta.y};
    const float maxs[2] = {contentBounds_.xMax() + delta.x, contentBounds_.yMax() + delta.y};
    const float vmin[2] = {viewBounds_.xMin(), viewBounds_.yMin()};
    const float vmax[2] = {viewBounds_.xMax(), viewBounds_.yMax()};
    if (horizontal) {
        // Content is at least as large as the view here, so only one edge per axis can leave a
        // gap. With the view at 0..100 and content at 0..300, a delta of 20 opens a gap on the
        // left and gives -20.
        if (mins[0] > vmin[0])
            offset.x = vmin[0] - mins[0];
        else if (maxs[0] < vmax[0])
            offset.x = vmax[0] - maxs[0];
    }
    if (vertical) {
        if (maxs[1] < vmax[1])
            offset.y = vmax[1] - maxs[1];
        else if (mins[1] > vmin[1])
            offset.y = vmin[1] - mins[1];
    }
    return offset;
}

float ScrollRect::RubberDelta(float over, float viewSize) {
    // An empty view would divide by zero below.
    if (viewSize <= 0) return 0;
    // Grows ever more slowly and stays below viewSize: 100 past the edge of a 100 unit view shows
    // as about 35.5. The sign follows `over`.
    return (1 - 1 / ((std::fabs(over) * 0.55f / viewSize) + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content_.Get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    // A locked axis keeps its current coordinate, whatever the caller computed for it.
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (!(p == cur)) {
        c->SetAnchoredPosition(p);
        // The cached bounds describe the old place, so they are rebuilt after a move.
        UpdateBounds();
    }
}

// Ends any glide before the drag starts, so old speed does not blend into the speed sampled during
// it.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* c = content_.Get();
    if (!c || !isActiveAndEnabled()) return;
    UpdateBounds();
    // Measured from where the finger went down, so the content keeps under the finger
    // instead of lagging by the drag threshold.
    const Vector3 local = viewport()->InverseTransformPoint({e.pressPosition.x, e.pressPosition.y, 0});
    pointerStartLocal_ = {local.x, local.y};
    contentStartPosition_ = c->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* c = content_.Get();
    if (!dragging_ || !c || !isActiveAndEnabled()) return;
    const Vector3 local = viewport()->InverseTransformPoint({e.position.x, e.position.y, 0});
    UpdateBounds();
    // Each event works from the positions stored at the start of the drag, not from the last
    // event, so clamping and rubber banding do not accumulate. Pointer travel in viewport units is
    // added straight to the anchored position.
    const Vector2 pointerDelta = Vector2{local.x, local.y} - pointerStartLocal_;
    Vector2 position = contentStartPosition_ + pointerDelta;
    // Keep the content inside the bounds, or show the overshoot as a rubber band.
    const Vector2 offset = CalculateOffset(position - c->anchoredPosition());
    // Puts the content exactly at the edge; the elastic branch then gives back a reduced part of
    // the overshoot. An offset of -100 in a 100 unit view ends about 35.5 past the edge.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
    RectTransform* c = content_.Get();
    if (!c) return;
    UpdateBounds();
    // Unscaled time keeps scrolling independent of the game's time scale.
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset({});
    // Content at rest inside its bounds is left alone. A non-zero offset is enough to enter, so
    // content that was resized or moved out of bounds returns even without velocity.
    if (!dragging_ && dt > 0 && (!(offset == Vector2{}) || !(velocity_ == Vector2{}))) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float v = Get(velocity_, axis);
            if (movementType == MovementType::Elastic && Get(offset, axis) != 0) {
                const float p =
                    SmoothDamp(Get(position, axis), Get(position, axis) + Get(offset, axis), v, elasticity, dt);
                // Speeds under one unit per second are cut to zero, so the motion ends instead of
                // creeping on.
                if (std::fabs(v) < 1) v = 0;
                Set(position, axis, p);
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135,
                // 13.5% of the speed is left after one second, however many frames it took.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                Set(position, axis, Get(position, axis) + v * dt);
            } else {
                v = 0;
            }
            Set(velocity_, axis, v);
        }
        // The glide may have carried the content past an edge, so the new position is corrected
        // before it is written.
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        const Vector2 now = c->anchoredPosition();
        const Vector2 fresh = hasPrev_ ? (now - prevPosition_) / dt : Vector2{};
        // Smooths the speed over several frames, so one uneven frame does not decide the release
        // speed. A 0.02 s frame contributes 20%; from 0.1 s on, the new sample replaces the old
        // one.
        velocity_ = Vector2::Lerp(velocity_, fresh, std::min(1.0f, dt * 10));
    }
    const Vector2 now = c->anchoredPosition();
    // Compares with the previous late update, so drags, glides and outside moves are all reported,
    // at most once per call.
    if (hasPrev_ && !(now == prevPosition_)) onValueChanged.Invoke(normalizedPosition());
    // The listener may have moved the content (row recycling): compare against where it is now.
    if (RectTransform* after = content_.Get()) prevPosition_ = after->anchoredPosition();
    hasPrev_ = true;
}

Vector2 ScrollRect::normalizedPosition() {
    UpdateBounds();
    Vector2 n;
    for (int axis = 0; axis < 2; ++axis) {
        const float csize = axis == 0 ? contentBounds_.width : contentBounds_.height;
        const float vsize = axis == 0 ? viewBounds_.width : viewBounds_.height;
        const float cmin = axis == 0 ? contentBounds_.xMin() : contentBounds_.yMin();
        const float vmin = axis == 0 ? viewBounds_.xMin() : viewBounds_.yMin();
        // Content that fits has no scroll range to divide by, so the axis reports just 0 or 1.
        // Otherwise content at -50..250 in a view of 0..100 gives 50 / 200 = 0.25.
        if (csize <= vsize + 0.001f)
            Set(n, axis, vmin > cmin ? 1.0f : 0.0f);
        else
            Set(n, axis, (vmin - cmin) / (csize - vsize));
    }
    return n;
}

void ScrollRect::SetNormalizedAxis(int axis, float value) {
    RectTransform* c = content_.Get();
    if (!c) return;
    UpdateBounds();
    const float csize = axis == 0 ? contentBounds_.width : contentBounds_.height;
    const float vsize = axis == 0 ? viewBounds_.width : viewBounds_.height;
    const float cmin = axis == 0 ? contentBounds_.xMin() : contentBounds_.yMin();
    const float vmin = axis == 0 ? viewBounds_.xMin() : viewBounds_.yMin();
    // The inverse of normalizedPosition: 0.25 with content 300 and view 100 wants the content's
    // low edge 50 below the view's. The value is not clamped, so numbers outside 0..1 go past the
    // edges.
    const float want = vmin - value * (csize - vsize);
    Vector2 p = c->anchoredPosition();
    Set(p, axis, Get(p, axis) + want - cmin);
    const bool h = horizontal, v = vertical;
    horizontal = vertical = true;  // a set position applies whatever the drag axes
    SetContentAnchoredPosition(p);
    horizontal = h;
    vertical = v;
    // Otherwise a running glide would carry the content away from the requested position.
    velocity_ = {};
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
    SetNormalizedAxis(0, n.x);
    SetNormalizedAxis(1, n.y);
}

void ScrollRect::ReadProps(ScrollRect* s, GameObject& go, TemplateProps& p) {
    using namespace uitemplates;
    // Current values serve as defaults, so properties left out change nothing.
    s->horizontal = p.Bool("horizontal", s->horizontal);
    s->vertical = p.Bool("vertical", s->vertical);
    s->movementType = static_cast<MovementType>(
        Choice(p, "movementType", {"unrestricted", "elastic", "clamped"}, static_cast<int>(s->movementType)));
    s->elasticity = p.Float("elasticity", s->elasticity);
    s->inertia = p.Bool("inertia", s->inertia);
    s->decelerationRate = p.Float("decelerationRate", s->decelerationRate);
    // The callbacks hold a Ptr and test it, since the component may be gone when the reference is
    // resolved.
    Ptr<ScrollRect> self(s);
    Reference(p, go, "content", [self](Transform* t) {
        if (self) self->SetContent(dynamic_cast<RectTransform*>(t));
    });
    Reference(p, go, "viewport", [self](Transform* t) {
        if (self) self->SetViewport(dynamic_cast<RectTransform*>(t));
    });
}

void ScrollRect::RegisterComponent() {
    ComponentRegistry::Register("ScrollRect", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* s = go.AddComponent<ScrollRect>();
        ReadProps(s, go, p);
        return s;
    });
}

}  // namespace engine
