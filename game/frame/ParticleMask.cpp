/*
 * Keeps a particle material's clip rectangle equal to the world rectangle of a mask. Awake takes
 * the material, subscribes SetClip to the scroll area and applies the clip once; OnDestroy ends
 * the subscription. The mask and scroll references are filled in by the callbacks set up in
 * RegisterComponent.
 */
#include "frame/ParticleMask.h"

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/UITemplates.h"

using namespace engine;

void ParticleMask::Awake() {
    if (auto* ps = gameObject()->GetComponent<ParticleSystem>()) mt = ps->material();
    if (ScrollRect* s = scrollRect.Get()) {
        // The listener captures this, so it must be removed before the component goes away;
        // subscribed_ remembers which scroll area holds it even if scrollRect is reassigned later.
        listenerId_ = s->onValueChanged.AddListener([this](Vector2) { SetClip(); });
        subscribed_ = s;
    }
    // Sets the clip before any scroll event has arrived.
    SetClip();
}

void ParticleMask::OnDestroy() {
    if (ScrollRect* s = subscribed_.Get()) s->onValueChanged.RemoveListener(listenerId_);
}

void ParticleMask::SetClip() {
    RectMask2D* m = mask.Get();
    if (!m || !mt) return;
    RectTransform* rt = m->gameObject()->rectTransform();
    if (!rt) return;
    Vector3 corners[4];  // bottom-left, top-left, top-right, bottom-right
    rt->GetWorldCorners(corners);
    // Two opposite corners describe the rectangle as min x, min y, max x, max y: corners (10, 20)
    // and (110, 220) give {10, 20, 110, 220}.
    mt->SetVector("_ClipRect", {corners[0].x, corners[0].y, corners[2].x, corners[2].y});
    mt->SetFloat("_UseClipRect", 1.0f);
}

void ParticleMask::RegisterComponent() {
    ComponentRegistry::Register("ParticleMask", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* pm = go.AddComponent<ParticleMask>();
        Ptr<ParticleMask> self(pm);
        uitemplates::Reference(p, go, "mask", [self](Transform* t) {
            if (self) self->mask = t->gameObject()->GetComponent<RectMask2D>();
        });
        uitemplates::Reference(p, go, "scrollRect", [self](Transform* t) {
            if (self) self->scrollRect = t->gameObject()->GetComponent<ScrollRect>();
        });
        return pm;
    });
}
