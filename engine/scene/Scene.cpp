/*
 * Owns the game objects and drives their components through Awake, Start, the update hooks and
 * destruction. Register files a component in the lists that RunStart and Dispatch later walk; a
 * component is updated only once it has started, so RunStart has to come before the updates. The
 * lists hold checked handles, so entries whose component has died read as null and are dropped.
 * Destroy only queues, and EndOfFrame carries out what is due through DestroyImmediate.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

Scene& Scene::Get() {
    static Scene scene;
    return scene;
}

GameObject* Scene::NewObject() {
    auto go = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = go.get();
    // Keyed by its own address, so DestroyObjectNow can free it from the raw pointer. The caller
    // gets no ownership.
    objects_.emplace(raw, std::move(go));
    return raw;
}

// Inactive objects are found too, unlike in FindByName. If the rest of the path fails under one
// root, later roots of the same name are still tried.
GameObject* Scene::FindByPath(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Transform* r : roots_) {
        if (!r->IsAlive() || r->gameObject()->name() != first) continue;
        if (slash == std::string_view::npos) return r->gameObject();
        if (Transform* t = r->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

GameObject* Scene::FindByName(std::string_view name) const {
    // Depth first in sibling order: roots and children are pushed in reverse so that the first one
    // is popped first.
    std::vector<Transform*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (!t->IsAlive()) continue;
        if (t->gameObject()->name() == name && t->gameObject()->activeInHierarchy()) return t->gameObject();
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

// The wants flags are read here, so they must be set before registration. Outside a build, Awake
// and OnEnable run before this returns.
void Scene::Register(Component* c) {
    if (c->wantsUpdate) updateList_.emplace_back(c);
    if (c->wantsLateUpdate) lateList_.emplace_back(c);
    pendingStart_.emplace_back(c);
    if (buildDepth_ > 0) {
        pendingAwake_.emplace_back(c);
    } else {
        c->awoken_ = true;
        c->Awake();
        if (c->IsAlive() && c->isActiveAndEnabled()) c->OnEnable();
    }
}

void Scene::EndBuild() {
    if (--buildDepth_ > 0) return;
    // Moved out first, because an Awake may itself build a tree, whose EndBuild then works on a
    // fresh list.
    auto handles = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (auto& h : handles) {
        Component* c = h.Get();
        if (!c || c->awoken_) continue;
        // Set before the call, so a nested pass cannot awaken the component twice.
        c->awoken_ = true;
        c->Awake();
        if (c->IsAlive() && c->isActiveAndEnabled()) c->OnEnable();
    }
}

void Scene::RunStart() {
    if (pendingStart_.empty()) return;
    // Components registered or woken by a Start land in the emptied member list and wait for the
    // next RunStart.
    auto list = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& h : list) {
        Component* c = h.Get();
        if (!c || c->started_) continue;
        if (!c->awoken_) {
            pendingStart_.push_back(h);  // its tree is still being built
            continue;
        }
        if (!c->isActiveAndEnabled()) {
            // Starts once it becomes active (Wake): an inactive pooled object is not
            // looked at again every frame.
            c->dormant_ = true;
            continue;
        }
        // Set before Start, so one that throws is logged, not retried, and still receives updates.
        c->started_ = true;
        try {
            c->Start();
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
    }
}

void Scene::Wake(Component* c) {
    // Clearing the flag keeps repeated wakes from queuing the component twice.
    if (!c->dormant_ || c->started_) return;
    c->dormant_ = false;
    pendingStart_.emplace_back(c);
}

void Scene::Dispatch(std::vector<Ptr<Component>>& list, bool late) {
    // Snapshot: components added during dispatch first run next frame.
    const size_t n = list.size();
    bool sawDead = false;
    // Indexed rather than iterated, since a hook may register components and reallocate the list.
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].Get();
        if (!c) {
            sawDead = true;
            continue;
        }
        if (!c->started_ || !c->isActiveAndEnabled()) continue;
        try {
            if (late)
                c->LateUpdate();
            else
                c->Update();
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
    }
    // Dead entries go only after the loop; erasing inside it would shift the indices still to
    // come.
    if (sawDead) std::erase_if(list, [](const Ptr<Component>& p) { return p == nullptr; });
}

void Scene::RunUpdate() { Dispatch(updateList_, false); }
void Scene::RunLateUpdate() { Dispatch(lateList_, true); }

void Scene::Destroy(Object* obj, float delaySeconds) {
    if (!obj || !obj->IsAlive()) return;
    // The object stays alive until an EndOfFrame at or past the due time. A negative delay counts
    // as 0, and the handle reads null if the target dies earlier.
    Get().pendingDestroy_.push_back({Ptr<Object>(obj), Time::time() + std::max(0.0f, delaySeconds)});
}

void Scene::DestroyImmediate(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        Get().DestroyObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (c->gameObject()) c->gameObject()->DestroyComponentNow(c);
    }
}

void Scene::DestroyObjectNow(GameObject* go) {
    if (!go->IsAlive()) return;
    // Children first, in reverse so indices stay valid.
    for (auto it = go->transform_->children_.rbegin(); it != go->transform_->children_.rend();) {
        Transform* child = *it;
        DestroyObjectNow(child->gameObject());
        it = go->transform_->children_.rbegin();
    }
    // Read once before the hooks, so a hook that changes the active state does not alter which
    // siblings get OnDisable.
    const bool wasActive = go->activeInHierarchy();
    for (auto& c : go->components_) {
        // A component that never had Awake gets neither OnDisable nor OnDestroy.
        if (!c->IsAlive() || !c->awoken_) continue;
        try {
            if (wasActive && c->enabled_) c->OnDisable();
            c->OnDestroy();
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
    }
    // Marked only after all the hooks have run, so handles between sibling components still
    // resolve inside OnDestroy.
    for (auto& c : go->components_) c->MarkDead();
    go->MarkDead();
    if (Transform* p = go->transform_->parent_)
        std::erase(p->children_, go->transform_);
    else
        std::erase(roots_, go->transform_);
    // Frees go, so it comes last, after the raw pointers to its transform have left the parent's
    // list or the roots.
    objects_.erase(go);
}

void Scene::EndOfFrame() {
    if (pendingDestroy_.empty()) return;
    const double now = Time::time();
    std::vector<Pending> due;
    std::vector<Pending> keep;
    for (auto& p : pendingDestroy_) (p.dueTime <= now + 1e-9 ? due : keep).push_back(p);
    // The queue is replaced before anything is destroyed: a Destroy call made from OnDestroy is
    // then kept for the next EndOfFrame.
    pendingDestroy_ = std::move(keep);
    for (auto& p : due)
        if (Object* o = p.target.Get()) DestroyImmediate(o);
}

void Scene::Clear() {
    clearing_ = true;
    while (!roots_.empty()) DestroyObjectNow(roots_.back()->gameObject());
    // The queues are emptied after the roots are gone, because OnDestroy hooks may have added to
    // them.
    objects_.clear();
    updateList_.clear();
    lateList_.clear();
    pendingStart_.clear();
    pendingAwake_.clear();
    pendingDestroy_.clear();
    clearing_ = false;
}

}  // namespace engine
