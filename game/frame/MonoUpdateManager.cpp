#include "frame/MonoUpdateManager.h"

#include "engine/core/Log.h"

void MonoUpdateManager::Append(List& list, const Action& a) {
    auto next = list ? std::make_shared<std::vector<Action>>(*list) : std::make_shared<std::vector<Action>>();
    next->push_back(a);
    list = std::move(next);
}

void MonoUpdateManager::RemoveLast(List& list, const Action& a) {
    if (!list) return;
    for (size_t i = list->size(); i-- > 0;) {
        if ((*list)[i] == a) {
            auto next = std::make_shared<std::vector<Action>>(*list);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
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
    Append(updateAction, cb);
}

void MonoUpdateManager::RegisterFixedUpdate(const Action& cb) {
    if (!Instance()) {
        engine::Log::Error("the instance is null");
        return;
    }
    Append(fixedUpdateAction, cb);
}

void MonoUpdateManager::RegisterLateUpdate(const Action& cb) {
    if (!Instance()) {
        engine::Log::Error("the instance is null");
        return;
    }
    Append(lateUpdateAction, cb);
}

void MonoUpdateManager::RemoveUpdate(const Action& cb) { RemoveLast(updateAction, cb); }
void MonoUpdateManager::RemoveFixedUpdate(const Action& cb) { RemoveLast(fixedUpdateAction, cb); }
void MonoUpdateManager::RemoveLateUpdate(const Action& cb) { RemoveLast(lateUpdateAction, cb); }

size_t MonoUpdateManager::UpdateCount() { return updateAction ? updateAction->size() : 0; }

// An exception from a callback ends this list for this frame (the scene logs it); the
// next frame dispatches the whole list again.
void MonoUpdateManager::Invoke(const List& list) {
    if (!list) return;
    const List snapshot = list;
    for (const Action& a : *snapshot) a();
}

void MonoUpdateManager::Update() { Invoke(updateAction); }
void MonoUpdateManager::LateUpdate() { Invoke(lateUpdateAction); }
void MonoUpdateManager::DispatchFixedUpdate() { Invoke(fixedUpdateAction); }

void MonoUpdateManager::OnDestroy() {
    updateAction.reset();
    fixedUpdateAction.reset();
    lateUpdateAction.reset();
}
