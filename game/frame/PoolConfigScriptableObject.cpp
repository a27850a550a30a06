/*
 * Loads the table that maps pooled object kinds and effect kinds to template paths, and answers
 * lookups by kind. Instance reads the JSON resource on first use and hands it to FromJson, which
 * checks every row and keeps the good ones in array order. Both lists go through the same row loop
 * and the same kind reader, ReadKind.
 */
#include "frame/PoolConfigScriptableObject.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace {
// Accepts a kind as an integer or as a name, using the two conversion functions of its enum. It
// may write out even when it returns false, so the caller must drop the row in that case.
template <class E>
bool ReadKind(const nlohmann::json& v, E& out, E (*fromName)(std::string_view), std::string_view (*name)(E)) {
    if (v.is_number_integer()) {
        out = static_cast<E>(v.get<int>());
        // A number counts only if it has an enumerator name: for PoolType, 2 is LongBlock, while
        // 99 has an empty name and is refused.
        return !name(out).empty();
    }
    if (!v.is_string()) return false;
    const std::string n = v.get<std::string>();
    out = fromName(n);
    // fromName returns None for unknown text too, so the text is compared to let a written "None"
    // through.
    return out != E::None || n == "None";
}
}  // namespace

PoolConfigScriptableObject& PoolConfigScriptableObject::Instance() {
    if (!instance) {
        const nlohmann::json* json = engine::Resources::LoadJson(kResourcePath);
        if (!json) {
            engine::Log::Error(std::string("cannot read the pool table \"") + kResourcePath +
                               "\": " + engine::Resources::LastError());
            // An empty table is stored after a failed read, so later calls neither retry nor log
            // again until the instance is reset.
            instance = std::make_unique<PoolConfigScriptableObject>();
        } else {
            instance = std::make_unique<PoolConfigScriptableObject>(FromJson(*json, kResourcePath));
        }
    }
    return *instance;
}

// The pointer refers to an element of configArr, so it lasts only until that vector is changed or
// the table is replaced.
const PoolClassConfig* PoolConfigScriptableObject::GetConfigByType(PoolType type) const {
    for (const auto& row : configArr)
        if (row.poolType == type) return &row;
    return nullptr;
}

const PoolEffectConfig* PoolConfigScriptableObject::GetConfigByType(EffectPoolType type) const {
    for (const auto& row : effectArr)
        if (row.effectType == type) return &row;
    return nullptr;
}

PoolConfigScriptableObject PoolConfigScriptableObject::FromJson(const nlohmann::json& json, const std::string& source) {
    PoolConfigScriptableObject out;
    if (!json.is_object()) {
        engine::Log::Error("the pool table " + source + " is not a JSON object");
        return out;
    }
    // Walks one list of the table; a missing key is accepted silently and leaves the list empty. A
    // failed row does not stop the loop, and the logged index counts from 0 in the source array,
    // so a bad third row is reported as row 2.
    auto rows = [&](const char* key, auto&& read) {
        if (!json.contains(key)) return;
        const auto& arr = json[key];
        if (!arr.is_array()) {
            engine::Log::Error("the pool table " + source + ": \"" + key + "\" is not an array");
            return;
        }
        for (size_t i = 0; i < arr.size(); ++i) {
            const auto& r = arr[i];
            const bool pathOk = r.is_object() && r.contains("prefabPath") && r["prefabPath"].is_string();
            // The path is checked before read runs, which lets both readers below fetch prefabPath
            // as a string without testing it again.
            if (!pathOk || !read(r)) {
                engine::Log::Error("the pool table " + source + " " + key + " row " + std::to_string(i) +
                                   ": needs a known kind and a prefabPath");
            }
        }
    };
    rows("configArr", [&](const nlohmann::json& r) {
        PoolClassConfig row;
        if (!r.contains("poolType") || !ReadKind(r["poolType"], row.poolType, PoolTypeFromName, PoolTypeName))
            return false;
        row.prefabPath = r["prefabPath"].get<std::string>();
        out.configArr.push_back(std::move(row));
        return true;
    });
    rows("effectArr", [&](const nlohmann::json& r) {
        PoolEffectConfig row;
        if (!r.contains("effectType") ||
            !ReadKind(r["effectType"], row.effectType, EffectPoolTypeFromName, EffectPoolTypeName))
            return false;
        row.prefabPath = r["prefabPath"].get<std::string>();
        out.effectArr.push_back(std::move(row));
        return true;
    });
    return out;
}

// Destroys the former table, so references and row pointers taken from it end here. Passing null
// makes the next Instance call load the resource again.
void PoolConfigScriptableObject::SetInstance(std::unique_ptr<PoolConfigScriptableObject> table) {
    instance = std::move(table);
}

void PoolConfigScriptableObject::ResetInstance() { instance.reset(); }
