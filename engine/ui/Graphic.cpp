/*
 * Finds a graphic's rectangle through its game object and tests points against it; without a
 * rectangle nothing is hit.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject() ? gameObject()->rectTransform() : nullptr; }

bool Graphic::HitTest(Vector2 p) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->rect().Contains(p);
}

}  // namespace engine
