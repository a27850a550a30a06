#pragma once
// Base of every drawn widget (Image, Text): a colour, whether it receives pointer events
// (raycastTarget), and the geometry it adds to its canvas' draw list each drawn frame.
// Selectables tint a graphic through `tint` so the authored colour stays untouched.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::White();
    Color tint = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Color EffectiveColor() const { return color * tint; }
    // Adds this graphic's triangles in local rectangle space.
    virtual void Populate(UIMeshBuilder& mesh) = 0;
    // Whether a point in local space hits the graphic (its rectangle by default).
    virtual bool HitTest(Vector2 localPoint) const;
    // Layout sizes this graphic asks for; negative = no preference.
    virtual float PreferredWidth() { return -1; }
    virtual float PreferredHeight() { return -1; }
};

}  // namespace engine
