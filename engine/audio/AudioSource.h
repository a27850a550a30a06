#pragma once
// A voice of the mixer attached to a scene object: one clip at a time, with volume, pitch
// and looping. The music source's time is the run clock.
#include <memory>

#include "engine/scene/Component.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
public:
    const char* TypeName() const override { return "AudioSource"; }

    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    static void RegisterComponent();
};

}  // namespace engine
