#include "engine/audio/AudioSource.h"

#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"

namespace engine {

void AudioSource::RegisterComponent() {
    ComponentRegistry::Register("AudioSource", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* s = go.AddComponent<AudioSource>();
        s->volume = p.Float("volume", s->volume);
        s->pitch = p.Float("pitch", s->pitch);
        s->loop = p.Bool("loop", s->loop);
        s->playOnAwake = p.Bool("playOnAwake", s->playOnAwake);
        s->mute = p.Bool("mute", s->mute);
        return s;
    });
}

}  // namespace engine
