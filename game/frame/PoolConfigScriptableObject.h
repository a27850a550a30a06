#pragma once
// The pool table: the template of each pooled kind. Authored data, read once from
// "Config/PoolConfig":
//
//   { "configArr": [ { "poolType": "Block", "prefabPath": "Prefabs/Block" }, ... ],
//     "effectArr": [ { "effectType": "BlockEffect", "prefabPath": "Prefabs/Effects/BlockEffect" }, ... ] }
//
// Kinds are written by enumerator name or by number.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/PoolType.h"

struct PoolClassConfig {
    PoolType poolType = PoolType::None;
    std::string prefabPath;
};

struct PoolEffectConfig {
    EffectPoolType effectType = EffectPoolType::None;
    std::string prefabPath;
};

class PoolConfigScriptableObject {
public:
    static constexpr const char* kResourcePath = "Config/PoolConfig";

    std::vector<PoolClassConfig> configArr;
    std::vector<PoolEffectConfig> effectArr;

    // The shared table, loaded on first use and kept.
    static PoolConfigScriptableObject& Instance();
    // The first row of that kind, in array order; nullptr when there is none.
    const PoolClassConfig* GetConfigByType(PoolType type) const;
    const PoolEffectConfig* GetConfigByType(EffectPoolType type) const;

    // Reads a table; a bad row is logged (with its index) and skipped.
    static PoolConfigScriptableObject FromJson(const nlohmann::json& json, const std::string& source);
    static void SetInstance(std::unique_ptr<PoolConfigScriptableObject> table);  // tests
    static void ResetInstance();

private:
    static inline std::unique_ptr<PoolConfigScriptableObject> instance;
};
