/*
 * Tests a component against each UI class once and stores the answer as bits in the component, so
 * later calls only read a field.
 */
#include "engine/ui/UIKinds.h"

#include "engine/render/BaseRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

// The component must not be null and must be fully constructed: during a base constructor the
// casts miss derived classes, and that answer would stay.
std::uint16_t UIKindsOf(const Component* c) {
    // A component's kind never changes: worked out once, kept in the component.
    if (c->kindBits != Component::kKindsUnknown) return c->kindBits;
    std::uint16_t k = 0;
    // The tests are independent, so several bits can be set together.
    if (dynamic_cast<const Graphic*>(c)) k |= kUIGraphic;
    if (dynamic_cast<const CanvasGroup*>(c)) k |= kUICanvasGroup;
    if (dynamic_cast<const RectMask2D*>(c)) k |= kUIMask;
    if (dynamic_cast<const BaseRenderer*>(c)) k |= kUICanvasRenderer;
    if (dynamic_cast<const LayoutGroup*>(c)) k |= kUILayoutGroup;
    if (dynamic_cast<const LayoutElement*>(c)) k |= kUILayoutElement;
    if (dynamic_cast<const ContentSizeFitter*>(c)) k |= kUISizeFitter;
    if (dynamic_cast<const SafeArea*>(c)) k |= kUISafeArea;
    if (dynamic_cast<const Canvas*>(c)) k |= kUICanvas;
    c->kindBits = k;
    return k;
}

}  // namespace engine
