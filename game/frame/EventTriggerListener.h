#pragma once
// A pointer-event relay a screen attaches to any UI object: five callback slots, each
// invoked with the event data when its event arrives, ignored while empty. Get adds the
// listener on first use and returns the same one afterwards. Drags are only watched, so a
// list under the object still scrolls.
#include "engine/ui/EventTrigger.h"
#include "frame/Delegate.h"

namespace engine {
class GameObject;
}

using PointerEventDelegate = Delegate<engine::PointerEventData&>;

class EventTriggerListener : public engine::EventTrigger {
public:
    const char* TypeName() const override { return "EventTriggerListener"; }

    PointerEventDelegate OnEventDrag;
    PointerEventDelegate OnEventBeginDrag;
    PointerEventDelegate OnEventEndDrag;
    PointerEventDelegate OnEventPointerDown;
    PointerEventDelegate OnEventPointClick;

    static EventTriggerListener* Get(engine::GameObject* go);

    void OnBeginDrag(engine::PointerEventData& e) override {
        if (OnEventBeginDrag) OnEventBeginDrag(e);
    }
    void OnDrag(engine::PointerEventData& e) override {
        if (OnEventDrag) OnEventDrag(e);
    }
    void OnEndDrag(engine::PointerEventData& e) override {
        if (OnEventEndDrag) OnEventEndDrag(e);
    }
    void OnPointerDown(engine::PointerEventData& e) override {
        if (OnEventPointerDown) OnEventPointerDown(e);
    }
    void OnPointerClick(engine::PointerEventData& e) override {
        if (OnEventPointClick) OnEventPointClick(e);
    }

    static void RegisterComponent();
};
