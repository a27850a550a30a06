/*
 * Finds a widget's press point by asking the event system what a press at its centre would hit.
 * PressPointOf adds the lookup by path and, on failure, repeats the raycast to say what was in the
 * way.
 */
#include "engine/ui/WidgetPress.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/EventSystem.h"

namespace engine {

std::optional<Vector2> PressPoint(GameObject* widget) {
    if (!widget || !widget->activeInHierarchy()) return std::nullopt;
    auto* rt = dynamic_cast<RectTransform*>(widget->transform());
    if (!rt) return std::nullopt;
    Vector3 c[4];
    rt->GetWorldCorners(c);  // the UI's world space is the screen's pixels
    // Corners 0 and 2 are opposite, so their average is the centre: (100,200) and (300,260) give
    // (200,230).
    const Vector2 at{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    GameObject* hit = EventSystem::Get().Raycast(at);
    // Climbs from the hit object to its ancestors, so a hit on a child counts as the widget, but a
    // hit on its parent does not.
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        if (t == widget->transform()) return at;
    return std::nullopt;
}

std::optional<Vector2> PressPointOf(std::string_view path, std::string* why) {
    GameObject* go = GameObject::Find(path);
    if (!go) {
        if (why) *why = "no object at \"" + std::string(path) + "\"";
        return std::nullopt;
    }
    auto at = PressPoint(go);
    // `why` is written only on failure; on success it keeps its old text.
    if (!at && why) {
        GameObject* hit = nullptr;
        if (go->activeInHierarchy())
            if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) {
                Vector3 c[4];
                rt->GetWorldCorners(c);
                hit = EventSystem::Get().Raycast({(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f});
            }
        *why = "\"" + std::string(path) + "\" cannot be pressed: " +
               (!go->activeInHierarchy() ? std::string("it is hidden")
                : hit                    ? "\"" + hit->name() + "\" is on top of it"
                                         : std::string("nothing there takes a press"));
    }
    return at;
}

}  // namespace engine
