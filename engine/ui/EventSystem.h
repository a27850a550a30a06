#pragma once
// Routes the primary pointer to the UI: a press goes to the topmost raycast target under
// the pointer (canvases by sorting order, later siblings above earlier ones; masks, canvas
// groups and inactive objects respected) and bubbles up its ancestors to the first object
// that handles it. Moving a pressed pointer further than the drag threshold starts a drag;
// a drag goes to the nearest drag handler up the hierarchy, and when that handler is only
// a relay (IDragRelay) the drag also continues to the next real drag handler, above it in
// the hierarchy or below it on screen — so a screen can watch drags over a list that still
// scrolls. A click is a press and a release on the same handler with no drag between.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine {

class Component;
class GameObject;
class Graphic;

struct PointerEventData {
    Vector2 position;  // screen pixels, origin bottom-left
    Vector2 delta;     // since the previous event
    Vector2 pressPosition;
    GameObject* pointerCurrentRaycast = nullptr;  // topmost target under the pointer
    GameObject* pointerPress = nullptr;           // the object that took the press
    GameObject* rawPointerPress = nullptr;        // the raycast target of the press
    GameObject* pointerDrag = nullptr;            // the first object that takes the drag
    bool dragging = false;
    bool useDragThreshold = true;  // a handler may clear it in OnInitializePotentialDrag
    bool eligibleForClick = false;
    int clickCount = 0;
    bool used = false;
    void Use() { used = true; }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData&) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData&) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData&) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData&) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData&) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData&) = 0;
};
// A drag handler that watches a drag without taking it from the handlers under it.
class IDragRelay {
public:
    virtual ~IDragRelay() = default;
};

// One frame's worth of primary-pointer input.
struct PointerSample {
    enum class Kind : int { Down = 0, Move = 1, Up = 2 };
    Kind kind = Kind::Move;
    Vector2 position;
};

class EventSystem {
public:
    static EventSystem& Get();

    // Canvas units a pressed pointer must move before a drag starts (scaled to pixels by
    // the topmost canvas' scale).
    float dragThreshold = 10;

    // Feeds pointer events in the order they happened.
    void Process(const PointerSample& sample);
    void Process(const std::vector<PointerSample>& samples) {
        for (const auto& s : samples) Process(s);
    }
    // Takes this frame's events from the input layer (the UI subsystem calls it).
    void ProcessInput();

    // The raycast targets under a screen point, topmost first.
    std::vector<Graphic*> RaycastAll(Vector2 screenPoint) const;
    GameObject* Raycast(Vector2 screenPoint) const;

    bool pointerHeld() const { return held_; }
    const PointerEventData& current() const { return data_; }
    // Forgets the current press (scene reset, tests).
    void Reset();

    // The object at or above `go` with a component implementing Handler, and those
    // components. Only enabled components on active objects count.
    template <class Handler>
    static GameObject* FindHandler(GameObject* go, std::vector<Handler*>* out = nullptr);

private:
    EventSystem() = default;
    void Down(Vector2 pos);
    void Move(Vector2 pos);
    void Up(Vector2 pos);
    void CollectDragTargets(Vector2 pos, GameObject* hit);
    float ThresholdPixels() const;

    PointerEventData data_;
    bool held_ = false;
    Ptr<GameObject> press_, rawPress_;
    std::vector<Ptr<GameObject>> dragTargets_;
};

}  // namespace engine

#include "engine/scene/GameObject.h"

namespace engine {

template <class Handler>
GameObject* EventSystem::FindHandler(GameObject* go, std::vector<Handler*>* out) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        GameObject* o = t->gameObject();
        if (!o->IsAlive() || !o->activeInHierarchy()) continue;
        bool found = false;
        for (const auto& c : o->components()) {
            if (!c->IsAlive() || !c->enabled()) continue;
            if (auto* h = dynamic_cast<Handler*>(c.get())) {
                found = true;
                if (out) out->push_back(h);
            }
        }
        if (found) return o;
    }
    return nullptr;
}

}  // namespace engine
