#pragma once
// Fades and disables a whole subtree: alpha multiplies every graphic below, interactable
// false disables every selectable below, blocksRaycasts false makes every graphic below
// transparent to the pointer. With ignoreParentGroups the groups above stop applying.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Transform;

class CanvasGroup : public Component {
public:
    const char* TypeName() const override { return "CanvasGroup"; }
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Combined state of the groups on `t` and above it.
    static float GroupAlpha(const Transform* t);
    static bool GroupInteractable(const Transform* t);
    static bool GroupBlocksRaycasts(const Transform* t);
};

// Clips the graphics below it to its rectangle (a scissor on screen) and hides them from
// the pointer outside it.
class RectMask2D : public Component {
public:
    const char* TypeName() const override { return "RectMask2D"; }
    // The mask's rectangle in screen pixels (the bounding box of its world corners).
    Rect ScreenRect() const;
};

}  // namespace engine
