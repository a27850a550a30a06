/*
 * Passes the component's Update and LateUpdate calls on to registered callbacks, while the
 * fixed-step list runs only when DispatchFixedUpdate is called. Registering asks for Instance()
 * first, because without the component nothing would drive the lists. Removing goes straight to
 * the lists and never creates the component, so it also works during shutdown.
 */
#include "frame/MonoUpdateManager.h"

#include "engine/core/Log.h"

void MonoUpdateManager::Append(List& list, const Action& a) {
    auto next = list ? std::make_shared<std::vector<Action>>(*list) : std::make_shared<std::vector<Action>>();
    next->push_back(a);
    list = std::move(next);
}

void MonoUpdateManager::RemoveLast(List& list, const Action& a) {
    if (!list) return;
    // The latest of equal registrations goes first, so a callback registered twice still runs once
    // after one removal.
    for (size_t i = list->size(); i-- > 0;) {
        if ((*list)[i] == a) {
            auto next = std::make_shared<std::vector<Action>>(*list);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            // An emptied list becomes null, the same state as before the first registration, which
            // Invoke and UpdateCount read as empty.
            list = next->empty() ? nullptr : std::move(next);
            return;
        }
    }
}

void MonoUpdateManager::RegisterUpdate(const Action& cb) {
    if (!Instance()) {
        engine::Log::Error("the instance is null");
        return;
    }
    Append(lists().update, cb);
}

void MonoUpdateManager::RegisterFixedUpdate(const Action& cb) {
    if (!Instance()) {
        engine::Log::Error("the instance is null");
        return;
    }
    Append(lists().fixedUpdate, cb);
}

void MonoUpdateManager::RegisterLateUpdate(const Action& cb) {
    if (!Instance()) {
        engine::Log::Error("the instance is null");
        return;
    }
    Append(lists().lateUpdate, cb);
}

void MonoUpdateManager::RemoveUpdate(const Action& cb) { RemoveLast(lists().update, cb); }
void MonoUpdateManager::RemoveFixedUpdate(const Action& cb) { RemoveLast(lists().fixedUpdate, cb); }
void MonoUpdateManager::RemoveLateUpdate(const Action& cb) { RemoveLast(lists().lateUpdate, cb); }

size_t MonoUpdateManager::UpdateCount() { return lists().update ? lists().update->size() : 0; }

// An exception from a callback ends this list for this frame (the scene logs it); the
// next frame dispatches the whole list again.
void MonoUpdateManager::Invoke(const List& list) {
    if (!list) return;
    // The parameter refers to the shared slot, which a callback can replace or reset by
    // registering, removing or destroying the component. This copy keeps the vector alive until
    // the loop ends.
    const List snapshot = list;
    for (const Action& a : *snapshot) a();
}

void MonoUpdateManager::Update() { Invoke(lists().update); }
void MonoUpdateManager::LateUpdate() { Invoke(lists().lateUpdate); }
void MonoUpdateManager::DispatchFixedUpdate() { Invoke(lists().fixedUpdate); }

void MonoUpdateManager::OnDestroy() {
    // The lists outlive the component, so they are emptied here; a component created later starts
    // with no callbacks, and users have to register again.
    lists().update.reset();
    lists().fixedUpdate.reset();
    lists().lateUpdate.reset();
}
