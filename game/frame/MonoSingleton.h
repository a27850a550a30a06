#pragma once
// A component that exists once in the scene. Instance() takes the existing component of
// type T, or creates an object named `T::kObjectName` carrying one.
#include <mutex>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

template <class T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance() {
        std::lock_guard lock(lockObj_);
        if (T* t = instance_.Get()) return t;
        if (T* found = FindInScene()) {
            instance_ = found;
            return found;
        }
        engine::GameObject* go = engine::GameObject::Create(T::kObjectName);
        instance_ = go->AddComponent<T>();
        return instance_.Get();
    }

private:
    static T* FindInScene() {
        for (engine::Transform* root : engine::Scene::Get().roots())
            if (root->IsAlive())
                if (T* t = root->gameObject()->template GetComponentInChildren<T>(true)) return t;
        return nullptr;
    }
    static inline engine::Ptr<T> instance_;
    static inline std::mutex lockObj_;  // guards instance_ during look-up and creation
};
