#pragma once
// Clips a particle effect inside a scrolling list to the list's mask: the effect's own
// material gets the mask's world rectangle as "_ClipRect" (and "_UseClipRect" = 1), set at
// creation and again at every scroll of the list, so the clip follows the list.
#include "engine/scene/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"

namespace engine {
class Material;
}

class ParticleMask : public engine::Component {
public:
    const char* TypeName() const override { return "ParticleMask"; }

    engine::Ptr<engine::RectMask2D> mask;
    engine::Material* mt = nullptr;
    engine::Ptr<engine::ScrollRect> scrollRect;

    void Awake() override;
    void OnDestroy() override;
    // Writes the mask's current world rectangle into the material.
    void SetClip();

    static void RegisterComponent();

private:
    int listenerId_ = 0;
    engine::Ptr<engine::ScrollRect> subscribed_;
};
