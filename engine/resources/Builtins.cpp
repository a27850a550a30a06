#include "engine/resources/Builtins.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void RegisterEngineComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    Camera::RegisterComponent();
    Light::RegisterComponent();
    MeshFilter::RegisterComponent();
    MeshRenderer::RegisterComponent();
    AudioSource::RegisterComponent();
}

}  // namespace engine
