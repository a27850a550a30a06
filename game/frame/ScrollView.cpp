/*
 * Reorders the children of a scrolling grid as it moves. Awake measures the grid's cells and
 * subscribes to the scroll event; the handler then derives a row count from the content's offset
 * and moves leading children to the end.
 */
#include "frame/ScrollView.h"

#include <cmath>

#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"

using namespace engine;

void ScrollView::Awake() {
    ScrollRect::Awake();
    RectTransform* c = content();
    gridLayoutGroup = c ? c->gameObject()->GetComponent<GridLayoutGroup>() : nullptr;
    if (gridLayoutGroup) {
        // Spacing is included, so these are the distances from one cell to the next.
        cellWidth = gridLayoutGroup->cellSize.x + gridLayoutGroup->spacing.x;
        cellHeight = gridLayoutGroup->cellSize.y + gridLayoutGroup->spacing.y;
    }
    // The id check keeps a repeated Awake from adding a second listener.
    if (listenerId_ == 0) listenerId_ = onValueChanged.AddListener([this](Vector2 v) { OnHandleVlaueChange(v); });
}

void ScrollView::OnHandleVlaueChange(Vector2) {
    RectTransform* c = content();
    // Without a grid there is no row height to count rows by.
    if (!c || cellHeight <= 0) return;
    // With cellHeight 100, an offset of 250 gives k = 2.
    const int k = static_cast<int>(std::floor(c->anchoredPosition().y / cellHeight));
    if (k < 1 || k == startIndex) return;
    startIndex = k;
    // Taking child 0 each time works because every move shifts the rest forward: A B C D with k =
    // 2 becomes C D A B.
    for (int i = 0; i < k && c->childCount() > 0; ++i) c->GetChild(0)->SetAsLastSibling();
    c->SetLocalPosition({0, 0, 0});
    const Vector2 size = c->sizeDelta();
    c->SetSizeDelta({size.x, size.y + cellHeight});
}

void ScrollView::RegisterComponent() {
    ComponentRegistry::Register("ScrollView", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* s = go.AddComponent<ScrollView>();
        ScrollRect::ReadProps(s, go, p);
        return s;
    });
}
