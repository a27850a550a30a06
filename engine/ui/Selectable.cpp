/*
 * Implements the press and tint behaviour shared by widgets, and the button, toggle, toggle group
 * and slider built on it. Pointer handlers check IsInteractable, change the state, then update the
 * visuals or raise an event. A toggle that turns on tells its group, which turns the others off
 * through their own SetIsOn. A slider turns a pointer position into a fraction of its track and
 * shows its value by moving anchors. The button, toggle and slider factories apply the shared
 * style first and the node's own properties second, so the node wins.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIStyles.h"
#include "engine/ui/UITemplates.h"

namespace engine {

// ---- Selectable ----------------------------------------------------------------------

Selectable::Selectable() { wantsLateUpdate = true; }

void Selectable::Awake() {
    // Only fills a gap; a graphic assigned earlier is kept.
    if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

// Needs both the widget's own flag and the canvas groups to allow it, so a group can block a
// widget without touching its flag.
bool Selectable::IsInteractable() const { return interactable && CanvasGroup::GroupInteractable(transform()); }

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    PressScale(true);
    UpdateVisual();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Unlike the press, the release does not check IsInteractable: a widget that became
    // non-interactable while held must still lose its pressed state and scale.
    pressed_ = false;
    PressScale(false);
    UpdateVisual();
}

void Selectable::OnDisable() {
    // A widget disabled while held would otherwise come back pressed and shrunken.
    pressed_ = false;
    PressScale(false);
    UpdateVisual();
}

// The press scale is applied at the press and undone at the release only, relative to the
// scale the target had when pressed, so scale tweens on a button are never overridden.
void Selectable::PressScale(bool down) {
    Graphic* g = targetGraphic.Get();
    Transform* t = g ? g->transform() : transform();
    if (!t) return;
    // `scaled_` pairs each press with one release. A second press without a release would
    // otherwise take the already scaled size as the base: with 0.9, a scale of 1 would become 0.81
    // and 0.9 would be restored.
    if (down && transition == Transition::Scale && !scaled_) {
        baseScale_ = t->localScale();
        t->SetLocalScale(baseScale_ * pressedScale);
        scaled_ = true;
    } else if (!down && scaled_) {
        // Depends on `scaled_` and not on the transition, so the scale is restored even if the
        // transition changed during the press.
        t->SetLocalScale(baseScale_);
        scaled_ = false;
    }
}

void Selectable::UpdateVisual() {
    Graphic* g = targetGraphic.Get();
    const bool on = IsInteractable();
    if (transition == Transition::ColorTint && g) {
        // Disabled takes precedence over pressed, so a held widget that is blocked shows the
        // disabled colour.
        g->tint = !on ? disabledColor : pressed_ ? pressedColor : normalColor;
    } else if (g) {
        // The other transitions ignore the press here but still show the disabled colour, and go
        // back to white when interactable.
        g->tint = on ? Color::White() : disabledColor;
    }
}

void Selectable::ReadProps(Selectable* s, GameObject& go, TemplateProps& p) {
    using namespace uitemplates;
    // Runs once for the style and again for the node. Current values are the defaults, so the
    // second pass overrides only what the node names.
    s->interactable = p.Bool("interactable", s->interactable);
    s->transition =
        static_cast<Transition>(Choice(p, "transition", {"none", "tint", "scale"}, static_cast<int>(s->transition)));
    s->normalColor = p.Colour("normalColor", s->normalColor);
    s->pressedColor = p.Colour("pressedColor", s->pressedColor);
    s->disabledColor = p.Colour("disabledColor", s->disabledColor);
    s->pressedScale = p.Float("pressedScale", s->pressedScale);
    Ptr<Selectable> self(s);
    Reference(p, go, "target", [self](Transform* t) {
        if (self) self->targetGraphic = t->gameObject()->GetComponent<Graphic>();
    });
    // A style may also dress the node's image.
    if (const nlohmann::json* img = p.Raw("image")) {
        // The image is looked up at once, not through a later reference, so it must already be on
        // the node. A value that is not an object ends in the same failure.
        if (auto* image = go.GetComponent<Image>(); image && img->is_object()) {
            TemplateProps ip(*img, p.context(), p.nodePath() + " (image)");
            Image::ReadProps(image, ip);
            ip.CheckUnknown("image");
        } else {
            p.Fail("'image' needs an Image component listed before the widget");
        }
    }
}

// ---- Button --------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData&) {
    // Checked again at the click, because the widget may have been blocked since the press.
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::RegisterComponent() {
    ComponentRegistry::Register("Button", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* b = go.AddComponent<Button>();
        // Must come before the node's own ReadProps, or the style would overwrite the node's
        // values.
        UIStyles::Apply("button", p, [&](TemplateProps& sp) { ReadProps(b, go, sp); });
        ReadProps(b, go, p);
        return b;
    });
}

// ---- Toggle --------------------------------------------------------------------------

void Toggle::SetIsOn(bool on, bool notify) {
    const bool changed = on != isOn_;
    isOn_ = on;
    // Done even when the state is unchanged, which brings a graphic assigned later into line.
    if (Graphic* g = graphic.Get()) g->SetEnabled(on);
    // The group is told after `isOn_` is stored and before this toggle's event, so a listener
    // finds the other toggles already switched off.
    if (on && changed)
        if (ToggleGroup* tg = group.Get()) tg->NotifyOn(this);
    if (changed && notify) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    ToggleGroup* tg = group.Get();
    // Only clicks obey this rule; calling SetIsOn(false) from code can leave the group with none
    // on.
    if (isOn_ && tg && !tg->allowSwitchOff) return;  // the group keeps one on
    SetIsOn(!isOn_);
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    // A toggle moved to another group stays in this list, so its current group is checked as well
    // as its state.
    for (const auto& t : toggles_)
        if (Toggle* p = t.Get(); p && p->isOn() && p->group.Get() == this) out.push_back(p);
    return out;
}

void ToggleGroup::NotifyOn(Toggle* on) {
    // Adds a toggle whose group was set from code and which therefore never joined the list.
    if (std::none_of(toggles_.begin(), toggles_.end(), [on](const Ptr<Toggle>& t) { return t.Get() == on; }))
        toggles_.emplace_back(on);
    std::erase_if(toggles_, [](const Ptr<Toggle>& t) { return !t; });
    // Walks a copy, because SetIsOn can run listeners that change `toggles_`. Switching a toggle
    // off does not notify the group, so this does not recurse.
    for (const auto& t : std::vector<Ptr<Toggle>>(toggles_))
        if (Toggle* p = t.Get(); p && p != on && p->isOn() && p->group.Get() == this) p->SetIsOn(false);
}

void ToggleGroup::RegisterComponent() {
    ComponentRegistry::Register("ToggleGroup", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* g = go.AddComponent<ToggleGroup>();
        g->allowSwitchOff = p.Bool("allowSwitchOff", false);
        return g;
    });
}

void Toggle::RegisterComponent() {
    ComponentRegistry::Register("Toggle", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* t = go.AddComponent<Toggle>();
        UIStyles::Apply("button", p, [&](TemplateProps& sp) { ReadProps(t, go, sp); });
        ReadProps(t, go, p);
        // Written directly, so the starting state raises no event; the graphic and the group are
        // matched to it when their references resolve.
        t->isOn_ = p.Bool("isOn", false);
        Ptr<Toggle> self(t);
        uitemplates::Reference(p, go, "graphic", [self](Transform* tr) {
            if (!self) return;
            self->graphic = tr->gameObject()->GetComponent<Graphic>();
            if (Graphic* g = self->graphic.Get()) g->SetEnabled(self->isOn_);
        });
        uitemplates::Reference(p, go, "group", [self](Transform* tr) {
            if (!self) return;
            self->group = tr->gameObject()->GetComponent<ToggleGroup>();
            if (ToggleGroup* g = self->group.Get()) {
                g->toggles_.emplace_back(self.Get());
                // If several toggles of a group start on, each one switches off those that joined
                // before it, so the last to resolve stays on.
                if (self->isOn_) g->NotifyOn(self.Get());
            }
        });
        return t;
    });
}

// ---- Slider --------------------------------------------------------------------------

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works: min 10, max 0 and value 2.5 give
    // -7.5 / -10 = 0.75.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v, bool notify) {
    // std::clamp needs ordered limits, while minValue may be the larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    const bool changed = v != value_;
    value_ = v;
    // Runs even for an unchanged value, so a new range, direction or rectangle shows up as well.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    auto set = [](Vector2 v, int axis, float value) {
        if (axis == 0)
            v.x = value;
        else
            v.y = value;
        return v;
    };
    if (RectTransform* f = fillRect.Get()) {
        // Only the anchors along the slider's axis change. At 0.3 the fill spans 0..0.3, or 0.7..1
        // when reversed, with the handle at 0.3 or 0.7.
        Vector2 mn = set(f->anchorMin(), axis, reverse ? 1 - n : 0);
        Vector2 mx = set(f->anchorMax(), axis, reverse ? 1 : n);
        // Anchors are written only when they differ, so repeated updates with the same value do
        // not touch the rectangle.
        if (!(f->anchorMin() == mn) || !(f->anchorMax() == mx)) f->SetAnchors(mn, mx);
    }
    if (RectTransform* h = handleRect.Get()) {
        const float at = reverse ? 1 - n : n;
        Vector2 mn = set(h->anchorMin(), axis, at), mx = set(h->anchorMax(), axis, at);
        if (!(h->anchorMin() == mn) || !(h->anchorMax() == mx)) h->SetAnchors(mn, mx);
    }
}

void Slider::UpdateFromPointer(Vector2 screen) {
    // The track is the fill's (or the handle's) parent rectangle, else the slider itself.
    RectTransform* track = nullptr;
    // The fill itself cannot be the track, because its size changes with the value being set.
    if (RectTransform* f = fillRect.Get()) track = dynamic_cast<RectTransform*>(f->parent());
    if (!track)
        if (RectTransform* h = handleRect.Get()) track = dynamic_cast<RectTransform*>(h->parent());
    if (!track) track = gameObject()->rectTransform();
    if (!track) return;
    const Vector3 local = track->InverseTransformPoint({screen.x, screen.y, 0});
    const Rect r = track->rect();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    // A track without size gives 0 instead of dividing by zero.
    float n = horizontal ? (r.width > 0 ? (local.x - r.xMin()) / r.width : 0)
                         : (r.height > 0 ? (local.y - r.yMin()) / r.height : 0);
    n = std::clamp(n, 0.0f, 1.0f);
    // Mirrors the fraction to match UpdateVisuals: right to left, a point 50 into a 200 wide track
    // gives 0.25, then 0.75.
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // Pressing the track jumps to that value at once, without waiting for a drag.
    if (IsInteractable()) UpdateFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    // The fraction is clamped, so a pointer dragged beyond the track holds the value at the end.
    if (IsInteractable()) UpdateFromPointer(e.position);
}

void Slider::RegisterComponent() {
    ComponentRegistry::Register("Slider", [](GameObject& go, TemplateProps& p) -> Component* {
        using namespace uitemplates;
        auto* s = go.AddComponent<Slider>();
        UIStyles::Apply("button", p, [&](TemplateProps& sp) { ReadProps(s, go, sp); });
        ReadProps(s, go, p);
        s->direction = static_cast<Direction>(
            Choice(p, "direction", {"left-to-right", "right-to-left", "bottom-to-top", "top-to-bottom"}, 0));
        s->minValue = p.Float("min", 0);
        s->maxValue = p.Float("max", 1);
        s->wholeNumbers = p.Bool("wholeNumbers", false);
        // Needs minValue and maxValue read first, as they are its default and its limits. Writing
        // `value_` directly raises no event during loading.
        s->value_ = std::clamp(p.Float("value", s->minValue), std::min(s->minValue, s->maxValue),
                               std::max(s->minValue, s->maxValue));
        Ptr<Slider> self(s);
        Reference(p, go, "fillRect", [self](Transform* t) {
            if (self) self->fillRect = dynamic_cast<RectTransform*>(t);
        });
        Reference(p, go, "handleRect", [self](Transform* t) {
            if (self) self->handleRect = dynamic_cast<RectTransform*>(t);
        });
        return s;
    });
}

}  // namespace engine
