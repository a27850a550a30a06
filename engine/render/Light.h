#pragma once
// A directional light. Lit shaders use the first active one (direction = the transform's
// forward, colour x intensity) plus the renderer's ambient colour. Template keys: "color",
// "intensity", "kind" ("directional", the only kind).
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Light : public Component {
public:
    const char* TypeName() const override { return "Light"; }
    Light();
    ~Light() override;
    Color color = Color::White();
    float intensity = 1;
    static Light* Main();
    static void RegisterComponent();
};

}  // namespace engine
