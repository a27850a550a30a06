/*
 * Keeps a list of lights in construction order, from which Main takes the first that is alive,
 * attached to an object and enabled, or null when none qualifies.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// Built on first use, so a Light constructed during static initialisation still finds a list.
std::vector<Light*>& Registry() {
    static std::vector<Light*> list;
    return list;
}
}  // namespace

Light::Light() { Registry().push_back(this); }
Light::~Light() { std::erase(Registry(), this); }

Light* Light::Main() {
    for (Light* l : Registry())
        if (l->IsAlive() && l->gameObject() && l->isActiveAndEnabled()) return l;
    return nullptr;
}

void Light::RegisterComponent() {
    ComponentRegistry::Register("Light", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* l = go.AddComponent<Light>();
        l->color = p.Colour("color", l->color);
        l->intensity = p.Float("intensity", l->intensity);
        if (p.Has("kind") && p.String("kind") != "directional") p.Fail("'kind' must be directional");
        return l;
    });
}

}  // namespace engine
