/*
 * Turns pointer samples into handler calls through a press, move and release state machine. Down
 * chooses the press object and fixes the drag targets; Move and Up then work from those, not from
 * what lies under the pointer later. One data_ record is handed to every handler, so its fields
 * are set before the calls that may read them. Objects kept between events are held as Ptr and
 * read again after handlers run, since a handler may destroy them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {
// Handlers are gathered before any is called, so a handler that adds or removes components does
// not disturb the loop over the component list.
template <class Handler, class F>
void Execute(GameObject* go, F f) {
    if (!go || !go->IsAlive()) return;
    std::vector<Handler*> hs;
    for (const auto& c : go->components())
        if (c->IsAlive() && c->enabled())
            if (auto* h = dynamic_cast<Handler*>(c.get())) hs.push_back(h);
    Ptr<GameObject> keep(go);
    for (Handler* h : hs) {
        // Tested before each call: the remaining handlers are skipped once the handle no longer
        // leads to the object.
        if (!keep) return;
        f(*h);
    }
}

// One drag handler that is not an IDragRelay makes this false: an EventTrigger alone gives true,
// an EventTrigger beside a scrolling component gives false.
bool IsRelayOnly(GameObject* go) {
    bool any = false, relay = true;
    for (const auto& c : go->components()) {
        if (!c->IsAlive() || !c->enabled()) continue;
        if (dynamic_cast<IBeginDragHandler*>(c.get()) || dynamic_cast<IDragHandler*>(c.get()) ||
            dynamic_cast<IEndDragHandler*>(c.get())) {
            any = true;
            if (!dynamic_cast<IDragRelay*>(c.get())) relay = false;
        }
    }
    return any && relay;
}

bool HasDragHandler(GameObject* go) {
    for (const auto& c : go->components()) {
        if (!c->IsAlive() || !c->enabled()) continue;
        if (dynamic_cast<IBeginDragHandler*>(c.get()) || dynamic_cast<IDragHandler*>(c.get()) ||
            dynamic_cast<IEndDragHandler*>(c.get()))
            return true;
    }
    return false;
}
}  // namespace

EventSystem& EventSystem::Get() {
    static EventSystem es;
    return es;
}

// Sends no release or end-drag events. With held_ false, a later Up does nothing.
void EventSystem::Reset() {
    data_ = {};
    held_ = false;
    press_.Reset();
    rawPress_.Reset();
    dragTargets_.clear();
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 p) const {
    std::vector<Graphic*> out;
    auto canvases = Canvas::RootCanvases();
    std::vector<RaycastCandidate> cands;
    // Both loops run backwards because the lists come lowest first, and callers take the front hit
    // as the topmost.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        cands.clear();
        (*it)->CollectRaycastTargets(cands);
        for (auto c = cands.rbegin(); c != cands.rend(); ++c) {
            if (c->clip && !c->clip->Contains(p)) continue;
            // The screen point is used as a world point at z 0, then taken into the graphic's own
            // space so that its rotation and scale count.
            const Vector3 local = c->graphic->transform()->InverseTransformPoint({p.x, p.y, 0});
            if (c->graphic->HitTest({local.x, local.y})) out.push_back(c->graphic);
        }
    }
    return out;
}

GameObject* EventSystem::Raycast(Vector2 p) const {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front()->gameObject();
}

float EventSystem::ThresholdPixels() const {
    auto canvases = Canvas::RootCanvases();
    // The last root canvas is the topmost. A threshold of 10 at scale 1.5 is 15 pixels.
    const float s = canvases.empty() ? 1.0f : canvases.back()->scaleFactor();
    return dragThreshold * s;
}

void EventSystem::CollectDragTargets(Vector2 pos, GameObject* hit) {
    dragTargets_.clear();
    std::vector<GameObject*> visited;
    auto walk = [&](GameObject* from) -> bool {  // true once a real drag handler is found
        for (Transform* t = from->transform(); t; t = t->parent()) {
            GameObject* o = t->gameObject();
            // An earlier climb already covered everything above this object.
            if (std::find(visited.begin(), visited.end(), o) != visited.end()) return false;
            visited.push_back(o);
            if (!HasDragHandler(o)) continue;
            dragTargets_.emplace_back(o);
            if (!IsRelayOnly(o)) return true;
        }
        return false;
    };
    if (!hit) return;
    if (walk(hit)) return;
    // With no drag handler above the hit, objects under it on screen are not tried.
    if (dragTargets_.empty()) return;
    // Only relays so far: the drag goes on to whatever lies under them on screen.
    const auto hits = RaycastAll(pos);
    for (Graphic* g : hits)
        if (walk(g->gameObject())) return;
}

void EventSystem::Down(Vector2 pos) {
    // A second press without a release first ends the old one at its last position.
    if (held_) Up(data_.position);
    data_ = {};
    data_.position = data_.pressPosition = pos;
    data_.eligibleForClick = true;
    held_ = true;
    GameObject* hit = Raycast(pos);
    data_.pointerCurrentRaycast = hit;
    data_.rawPointerPress = hit;
    rawPress_ = hit;
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    if (press) {
        data_.pointerPress = press;
        Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    } else {
        // An object that only handles clicks still becomes the press object, or Up could not match
        // it.
        press = FindHandler<IPointerClickHandler>(hit);
    }
    press_ = press;
    data_.pointerPress = press_.Get();
    CollectDragTargets(pos, hit);
    data_.pointerDrag = dragTargets_.empty() ? nullptr : dragTargets_.front().Get();
    for (auto& t : dragTargets_)
        Execute<IInitializePotentialDragHandler>(
            t.Get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data_); });
}

void EventSystem::Move(Vector2 pos) {
    if (!held_) {
        data_.position = pos;
        return;
    }
    data_.delta = pos - data_.position;
    data_.position = pos;
    data_.pointerPress = press_.Get();
    // Destroyed targets go first, so a drag cannot start with none left.
    std::erase_if(dragTargets_, [](const Ptr<GameObject>& p) { return !p; });
    // At scale 1 and threshold 10, a press at (100, 100) moved to (106, 108) has gone exactly 10
    // and starts the drag.
    if (!data_.dragging && !dragTargets_.empty() &&
        (!data_.useDragThreshold || (pos - data_.pressPosition).Magnitude() >= ThresholdPixels())) {
        data_.dragging = true;
        for (auto& t : dragTargets_)
            Execute<IBeginDragHandler>(t.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        // A drag is never a click, whoever takes it.
        data_.eligibleForClick = false;
        GameObject* press = press_.Get();
        const bool pressDrags = std::any_of(dragTargets_.begin(), dragTargets_.end(),
                                            [press](const Ptr<GameObject>& p) { return p.Get() == press; });
        if (press && !pressDrags) {
            // Another object took the drag: the press ends without a click.
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
            // Keeps Up from sending a second OnPointerUp.
            press_.Reset();
            data_.pointerPress = nullptr;
        }
    }
    if (data_.dragging && !(data_.delta == Vector2{})) {
        for (auto& t : dragTargets_) Execute<IDragHandler>(t.Get(), [&](IDragHandler& h) { h.OnDrag(data_); });
    }
}

void EventSystem::Up(Vector2 pos) {
    if (!held_) return;
    // Must come before held_ is cleared, as Move ignores an unheld pointer. This last step can
    // itself start a drag and so rule out the click.
    if (!(pos == data_.position)) Move(pos);
    held_ = false;
    data_.delta = {};
    GameObject* hit = Raycast(pos);
    data_.pointerCurrentRaycast = hit;
    GameObject* press = press_.Get();
    data_.pointerPress = press;
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
    // press_ is tested again because OnPointerUp may have destroyed the object.
    if (press && press_ && data_.eligibleForClick && clickTarget == press) {
        data_.clickCount = 1;
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
    if (data_.dragging)
        for (auto& t : dragTargets_) Execute<IEndDragHandler>(t.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    data_.dragging = false;
    data_.eligibleForClick = false;
    press_.Reset();
    rawPress_.Reset();
    dragTargets_.clear();
    data_.pointerPress = data_.pointerDrag = data_.rawPointerPress = nullptr;
}

void EventSystem::Process(const PointerSample& s) {
    switch (s.kind) {
        case PointerSample::Kind::Down:
            Down(s.position);
            break;
        case PointerSample::Kind::Move:
            Move(s.position);
            break;
        case PointerSample::Kind::Up:
            Up(s.position);
            break;
    }
}

void EventSystem::ProcessInput() { Process(UISystem::PollPointer()); }

}  // namespace engine
