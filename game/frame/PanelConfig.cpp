/*
 * Loads the panel table from a JSON resource on first use and answers look-ups by panel type.
 * FromJson turns the rows into panelArr, OnEnable indexes them into panelDic, and
 * GetPanelConfigByType reads only that index, so a table has to be enabled before it is searched.
 * A bad row is logged and left out while the others still load.
 */
#include "frame/PanelConfig.h"

#include "core/ResettableGlobals.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace {
// A local static exists from the first call on, so the table can be reached whatever order the
// program's other statics are initialised in.
std::unique_ptr<PanelConfigScriptObject>& Shared() {
    static std::unique_ptr<PanelConfigScriptObject> table;
    return table;
}

// Accepts a number or a name. A number counts only if PanelTypeName knows it, so a value without a
// name rejects the row.
bool ReadType(const nlohmann::json& v, PanelType& out) {
    if (v.is_number_integer()) {
        out = static_cast<PanelType>(v.get<int>());
        return !PanelTypeName(out).empty();
    }
    if (!v.is_string()) return false;
    const std::string name = v.get<std::string>();
    out = PanelTypeFromName(name);
    // None is also the result for a name that is not recognised, so it is accepted only when the
    // text really says "None"; a misspelt name is reported instead of passing as None.
    return out != PanelType::None || name == "None";
}

bool ReadLayer(const nlohmann::json& v, PanelLayer& out) {
    if (v.is_number_integer()) {  // values outside 0..2 are kept: such a screen gets no object
        out = static_cast<PanelLayer>(v.get<int>());
        return true;
    }
    if (!v.is_string()) return false;
    const std::string name = v.get<std::string>();
    for (PanelLayer l : {PanelLayer::FirstLayer, PanelLayer::SeondLayer, PanelLayer::ThirdLayer})
        if (PanelLayerName(l) == name) {
            out = l;
            return true;
        }
    return false;
}
}  // namespace

PanelConfigScriptObject& PanelConfigScriptObject::Instance() {
    auto& table = Shared();
    if (!table) {
        const nlohmann::json* json = engine::Resources::LoadJson(kResourcePath);
        if (!json) {
            engine::Log::Error(std::string("cannot read the panel table \"") + kResourcePath +
                               "\": " + engine::Resources::LastError());
            // An empty table is stored after a failed read, so later calls neither read nor log
            // the failure again; each look-up then logs its own error and returns nullptr until
            // the table is reset or replaced.
            table = std::make_unique<PanelConfigScriptObject>();
        } else {
            table = std::make_unique<PanelConfigScriptObject>(FromJson(*json, kResourcePath));
        }
        table->OnEnable();
    }
    return *table;
}

const PanelConfig* PanelConfigScriptObject::GetPanelConfigByType(PanelType type) const {
    auto it = panelDic.find(type);
    if (it == panelDic.end()) {
        engine::Log::Error("the config is not in dic");
        return nullptr;
    }
    // Points into panelDic, so it must not be kept across OnEnable, SetInstance or ResetInstance.
    return &it->second;
}

void PanelConfigScriptObject::OnEnable() {
    // With no rows the index is left as it is, so entries put directly into panelDic survive.
    if (panelArr.empty()) return;
    panelDic.clear();
    // When two rows share a type, the later one wins.
    for (const auto& row : panelArr) panelDic[row.panelType] = row;
}

PanelConfigScriptObject PanelConfigScriptObject::FromJson(const nlohmann::json& json, const std::string& source) {
    PanelConfigScriptObject out;
    if (!json.is_object() || !json.contains("panelArr") || !json["panelArr"].is_array()) {
        engine::Log::Error("the panel table " + source + " has no \"panelArr\" array");
        return out;
    }
    const auto& arr = json["panelArr"];
    for (size_t i = 0; i < arr.size(); ++i) {
        const auto& r = arr[i];
        PanelConfig row;
        std::string problem;
        // The order matters: the object test comes first because the later checks look up keys.
        // Only panelType is required; a missing panelLayer keeps the default of PanelConfig. The
        // string tests also protect the value() calls below, which throw when a key holds another
        // type.
        if (!r.is_object())
            problem = "not an object";
        else if (!r.contains("panelType") || !ReadType(r["panelType"], row.panelType))
            problem = "bad panelType";
        else if (r.contains("panelLayer") && !ReadLayer(r["panelLayer"], row.panelLayer))
            problem = "bad panelLayer";
        else if (r.contains("LogicType") && !r["LogicType"].is_string())
            problem = "bad LogicType";
        else if (r.contains("prefabPath") && !r["prefabPath"].is_string())
            problem = "bad prefabPath";
        if (!problem.empty()) {
            engine::Log::Error("the panel table " + source + " row " + std::to_string(i) + ": " + problem);
            // The index in the log counts every array element, so it still matches the JSON after
            // earlier rows were skipped.
            continue;
        }
        row.LogicType = r.value("LogicType", "");
        row.prefabPath = r.value("prefabPath", "");
        out.panelArr.push_back(std::move(row));
    }
    return out;
}

// Takes ownership of the table and indexes it at once. Passing null drops the current one, and the
// next Instance() reads the resource again.
void PanelConfigScriptObject::SetInstance(std::unique_ptr<PanelConfigScriptObject> table) {
    Shared() = std::move(table);
    if (Shared()) Shared()->OnEnable();
}

void PanelConfigScriptObject::ResetInstance() { Shared().reset(); }

namespace {
// Exists only for its initialiser, which enters the table in the list of globals to reset.
const bool registered = ResettableGlobals::Add("PanelConfigScriptObject", ResettableGlobals::Phase::Services,
                                               [] { PanelConfigScriptObject::ResetInstance(); });
}  // namespace
