#pragma once
// Pools of tiles, diamonds, arrows, UI fly-icons and particle effects. Instances are never
// marked busy: an instance is free while it stands within distance 2 of Common::HidePos,
// and it is given back by moving it there again. Lists keep creation order and live until
// DestroyPool of their kind.
#include <map>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "frame/PoolConfigScriptableObject.h"
#include "frame/PoolType.h"
#include "frame/Singleton.h"

class GamePoolManager : public Singleton<GamePoolManager> {
public:
    std::map<PoolType, std::vector<engine::Ptr<engine::GameObject>>> poolDic;
    std::map<EffectPoolType, std::vector<engine::Ptr<engine::GameObject>>> effectDic;
    PoolConfigScriptableObject* poolConfig = nullptr;

    // A free instance of the kind (parked at the hide position), created when none is
    // free. nullptr, after the error "the poolClassConfig is null==========", for a kind
    // without a table row, and after the loader's error for a template that is missing.
    engine::GameObject* GetObjByPoolType(PoolType poolType);
    engine::GameObject* GetEffectObjByType(EffectPoolType effectPoolType);
    // Destroys every instance of the kind at once and forgets the kind.
    void DestroyPool(PoolType poolType);
    void DestroyPool(EffectPoolType effectPoolType);
    // Forgets every list (the instances stay in the scene) and the table.
    void Dispose() override;

    static constexpr size_t kObjectCapacity = 20;
    static constexpr size_t kEffectCapacity = 10;
    static constexpr float kFreeSqrDistance = 4;  // within 2 units of the hide position

protected:
    void Init() override;

private:
    friend class Singleton<GamePoolManager>;
    GamePoolManager() = default;
    PoolConfigScriptableObject& Table();
};
