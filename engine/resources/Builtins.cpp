/*
 * Makes the engine's own component kinds known to the template loader by running each class's
 * registration function. The work is done in those functions; TrailRenderer's, for one, gives
 * ComponentRegistry a factory under its type name. An engine component added later needs its
 * include and its call in this list.
 */
#include "engine/resources/Builtins.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterEngineComponents() {
    static bool done = false;
    if (done) return;
    // Set before the calls below, so start-up code and tests can both call this and the factories
    // are still registered just once.
    done = true;
    Camera::RegisterComponent();
    Light::RegisterComponent();
    MeshFilter::RegisterComponent();
    MeshRenderer::RegisterComponent();
    ParticleSystem::RegisterComponent();
    TrailRenderer::RegisterComponent();
    TextMesh::RegisterComponent();
    AudioSource::RegisterComponent();
    Canvas::RegisterComponent();  // also CanvasGroup and RectMask2D
    Image::RegisterComponent();
    Text::RegisterComponent();
    Button::RegisterComponent();
    Toggle::RegisterComponent();
    ToggleGroup::RegisterComponent();
    Slider::RegisterComponent();
    ScrollRect::RegisterComponent();
    UILayout::RegisterComponents();  // layout groups, LayoutElement, ContentSizeFitter, SafeArea
    BoxCollider::RegisterComponent();
}

}  // namespace engine
