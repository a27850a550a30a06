#pragma once
// Which UI roles a component plays, remembered per component. The canvas walk and the
// layout pass ask this for every component of every node each frame; a remembered answer
// is several times cheaper than the run-time casts it replaces.
#include <cstdint>

#include "engine/scene/GameObject.h"

namespace engine {

enum UIKind : std::uint16_t {
    kUIGraphic = 1 << 0,
    kUICanvasGroup = 1 << 1,
    kUIMask = 1 << 2,
    kUICanvasRenderer = 1 << 3,  // a 3D renderer (BaseRenderer) that the canvas may draw
    kUILayoutGroup = 1 << 4,
    kUILayoutElement = 1 << 5,
    kUISizeFitter = 1 << 6,
    kUISafeArea = 1 << 7,
    kUICanvas = 1 << 8,
};

std::uint16_t UIKindsOf(const Component* c);

// The first enabled, live component of `go` playing `kind`, cast to T (which must be the
// class that kind stands for).
template <class T>
T* FindUI(const GameObject* go, std::uint16_t kind) {
    for (const auto& c : go->components())
        if ((UIKindsOf(c.get()) & kind) && c->IsAlive()) return static_cast<T*>(c.get());
    return nullptr;
}

}  // namespace engine
