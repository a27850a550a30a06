#include "engine/resources/Builtins.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"

namespace engine {

void RegisterEngineComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    Camera::RegisterComponent();
    AudioSource::RegisterComponent();
    BoxCollider::RegisterComponent();
}

}  // namespace engine
