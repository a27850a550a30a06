/*
 * Hands out pooled objects by kind and creates one when no listed instance is free. Both getters
 * look up the prefab path in the config table and pass it, with their own map, parent and
 * capacity, to Acquire, which finds a free instance by its position. Nothing records that an
 * object was handed out, so a caller has to move it away from the hide position before asking for
 * the same kind again, or it receives the same object twice.
 */
#include "frame/GamePoolManager.h"

#include "core/Common.h"
#include "core/GameCommons.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "frame/GameTools.h"

using engine::GameObject;
using engine::Ptr;

namespace {
using List = std::vector<Ptr<GameObject>>;

GameObject* Park(GameObject* go, engine::Transform* parent) {
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(Common::HidePos);
    go->transform()->SetLocalScale(engine::Vector3::One());
    return go;
}

GameObject* NewInstance(const std::string& path, engine::Transform* parent) {
    GameObject* go = GameTools::ResourceLoad(path);
    return go ? Park(go, parent) : nullptr;
}

template <class Kind>
GameObject* Acquire(std::map<Kind, List>& dic, Kind kind, const std::string* path, engine::Transform* parent,
                    size_t capacity) {
    if (!path) {
        engine::Log::Error("the poolClassConfig is null==========");
        return nullptr;
    }
    auto it = dic.find(kind);
    if (it == dic.end()) {
        // A failed load returns before the kind gets an entry, so the next request tries the load
        // again.
        GameObject* go = NewInstance(*path, parent);
        if (!go) return nullptr;
        List list;
        // The capacity only reserves memory; the list grows past it when more instances are in use
        // at once.
        list.reserve(capacity);
        list.emplace_back(go);
        dic.emplace(kind, std::move(list));
        return go;
    }
    List& list = it->second;
    // Instances destroyed by their users (or with a parent) are dropped from the list.
    std::erase_if(list, [](const Ptr<GameObject>& p) { return p == nullptr; });
    for (const auto& p : list) {
        // Squared lengths avoid a square root: an offset of (1, 1, 1) gives 3 and counts as free,
        // while (2, 1, 0) gives 5 and counts as in use. The first match in creation order wins.
        const engine::Vector3 d = p->transform()->position() - Common::HidePos;
        if (d.SqrMagnitude() <= GamePoolManager::kFreeSqrDistance) return p.Get();
    }
    GameObject* go = NewInstance(*path, parent);
    if (go) list.emplace_back(go);
    return go;
}

template <class Kind>
void DestroyList(std::map<Kind, List>& dic, Kind kind) {
    auto it = dic.find(kind);
    if (it == dic.end()) return;
    // The list is moved out and its entry erased before anything is destroyed, so code that runs
    // during destruction and calls the pool finds the kind already gone and cannot disturb this
    // loop.
    List list = std::move(it->second);
    dic.erase(it);
    for (auto& p : list)
        if (p) engine::Scene::DestroyImmediate(p.Get());
}
}  // namespace

void GamePoolManager::Init() { poolConfig = &PoolConfigScriptableObject::Instance(); }

PoolConfigScriptableObject& GamePoolManager::Table() {
    // Dispose clears the pointer, so the table is fetched again on the first request after it.
    if (!poolConfig) poolConfig = &PoolConfigScriptableObject::Instance();
    return *poolConfig;
}

GameObject* GamePoolManager::GetObjByPoolType(PoolType poolType) {
    const PoolClassConfig* row = Table().GetConfigByType(poolType);
    return Acquire(poolDic, poolType, row ? &row->prefabPath : nullptr, GameCommons::ScenesParentTrans(),
                   kObjectCapacity);
}

GameObject* GamePoolManager::GetEffectObjByType(EffectPoolType effectPoolType) {
    const PoolEffectConfig* row = Table().GetConfigByType(effectPoolType);
    return Acquire(effectDic, effectPoolType, row ? &row->prefabPath : nullptr, GameCommons::EffectTrans,
                   kEffectCapacity);
}

void GamePoolManager::DestroyPool(PoolType poolType) { DestroyList(poolDic, poolType); }

void GamePoolManager::DestroyPool(EffectPoolType effectPoolType) { DestroyList(effectDic, effectPoolType); }

void GamePoolManager::Dispose() {
    poolDic.clear();
    effectDic.clear();
    poolConfig = nullptr;
}
