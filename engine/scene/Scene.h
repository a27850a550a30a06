#pragma once
// The one scene: owns every GameObject, runs the component hooks each frame, and carries out
// deferred destruction. The frame loop calls RunStart, RunUpdate, RunLateUpdate and
// EndOfFrame in that order.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

class Scene {
public:
    static Scene& Get();

    const std::vector<Transform*>& roots() const { return roots_; }
    GameObject* FindByPath(std::string_view path) const;
    GameObject* FindByName(std::string_view name) const;

    // Destroy now (end of the current hook) or after `delaySeconds` of game time; the
    // object and its descendants compare equal to nullptr from the moment they are gone.
    static void Destroy(Object* obj, float delaySeconds = 0);
    static void DestroyImmediate(Object* obj);

    // While a tree is being built (template instantiation), Awake is deferred until the
    // outermost build ends, so components see their whole tree.
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();

    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    void EndOfFrame();  // deferred destruction whose time has come
    // Destroys everything (shutdown and tests).
    void Clear();
    size_t ObjectCount() const { return objects_.size(); }

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    Scene() = default;
    GameObject* NewObject();
    void Register(Component* c);
    // A component became active and enabled: one whose Start waited for that is queued.
    void Wake(Component* c);
    void DestroyObjectNow(GameObject* go);
    void Dispatch(std::vector<Ptr<Component>>& list, bool late);

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Ptr<Component>> updateList_, lateList_, pendingStart_;
    std::vector<Ptr<Component>> pendingAwake_;
    struct Pending {
        Ptr<Object> target;
        double dueTime;
    };
    std::vector<Pending> pendingDestroy_;
    int buildDepth_ = 0;
    bool clearing_ = false;
};

// Shorthands in the style game code uses.
inline void Destroy(Object* obj, float delaySeconds = 0) { Scene::Destroy(obj, delaySeconds); }

}  // namespace engine
