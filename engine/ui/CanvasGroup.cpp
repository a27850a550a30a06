/*
 * Answers pointer and fade questions by climbing the hierarchy from a transform. The three group
 * queries share ForGroups and differ only in how they fold each group and when they stop. Results
 * are worked out afresh on each call. RectMask2D turns its world corners into an upright box.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/UIKinds.h"

namespace engine {

namespace {
// Nearest group first. A disabled group is passed over, its ignoreParentGroups included; an
// enabled one still counts itself before that flag ends the climb.
template <class F>
void ForGroups(const Transform* t, F f) {
    for (; t; t = t->parent()) {
        if (auto* g = FindUI<CanvasGroup>(t->gameObject(), kUICanvasGroup); g && g->enabled()) {
            if (!f(*g)) return;
            if (g->ignoreParentGroups) return;
        }
    }
}
}  // namespace

float CanvasGroup::GroupAlpha(const Transform* t) {
    float a = 1;
    ForGroups(t, [&](const CanvasGroup& g) {
        // 0.5 under 0.5 gives 0.25.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::GroupInteractable(const Transform* t) {
    bool ok = true;
    ForGroups(t, [&](const CanvasGroup& g) {
        ok = g.interactable;
        return ok;
    });
    return ok;
}

bool CanvasGroup::GroupBlocksRaycasts(const Transform* t) {
    bool ok = true;
    ForGroups(t, [&](const CanvasGroup& g) {
        ok = g.blocksRaycasts;
        return ok;
    });
    return ok;
}

Rect RectMask2D::ScreenRect() const {
    const RectTransform* rt = gameObject()->rectTransform();
    if (!rt) return {};
    Vector3 c[4];
    rt->GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
