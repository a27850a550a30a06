#pragma once
// A component that receives every pointer event of its object (press, release, click,
// begin-drag, drag, end-drag) through overridable handlers that do nothing by default.
// It only watches drags: a drag over it still reaches the scroll area under it.
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDragRelay {
public:
    const char* TypeName() const override { return "EventTrigger"; }
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerUp(PointerEventData&) override {}
    void OnPointerClick(PointerEventData&) override {}
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData&) override {}
    void OnEndDrag(PointerEventData&) override {}
};

}  // namespace engine
