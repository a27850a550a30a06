#pragma once
// A scene object: a name, an active flag, a layer, a transform and components. Objects are
// owned by the Scene; code holds them through Ptr<GameObject> or raw pointers that it
// does not keep across frames. Children are owned through the transform hierarchy: destroying
// an object destroys its descendants.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Transform;
class RectTransform;

class GameObject : public Object {
public:
    // Creates an object in the scene, under `parent` (or at the root). With `rect` the
    // object gets a RectTransform (UI) instead of a plain Transform.
    static GameObject* Create(std::string_view name, Transform* parent = nullptr, bool rect = false);
    // The first live object of the scene with this name, searched depth-first from the roots.
    static GameObject* Find(std::string_view pathOrName);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string_view n) { name_ = n; }
    Transform* transform() const { return transform_; }
    RectTransform* rectTransform() const;
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string_view tag) { tag_ = tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
        return nullptr;
    }
    template <class T>
    T* GetOrAddComponent() {
        if (T* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Adds an already constructed component (used by template factories).
    Component* Attach(std::unique_ptr<Component> component);

private:
    friend class Scene;
    friend class Transform;
    GameObject() = default;
    void NotifyActiveChanged(bool wasActive);
    void DestroyComponentNow(Component* c);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/scene/Transform.h"

namespace engine {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (int i = 0; i < transform_->childCount(); ++i)
        if (T* t = transform_->GetChild(i)->gameObject()->template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
    for (int i = 0; i < transform_->childCount(); ++i) {
        auto sub = transform_->GetChild(i)->gameObject()->template GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

}  // namespace engine
