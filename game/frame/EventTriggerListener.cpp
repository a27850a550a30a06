/*
 * Attaches the listener to a UI object on demand, and registers its type name with a factory that
 * adds one to the object it is given and ignores the template properties.
 */
#include "frame/EventTriggerListener.h"

#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"

EventTriggerListener* EventTriggerListener::Get(engine::GameObject* go) {
    if (!go) return nullptr;
    return go->GetOrAddComponent<EventTriggerListener>();
}

void EventTriggerListener::RegisterComponent() {
    engine::ComponentRegistry::Register("EventTriggerListener",
                                        [](engine::GameObject& go, engine::TemplateProps&) -> engine::Component* {
                                            return go.AddComponent<EventTriggerListener>();
                                        });
}
