#pragma once
// The panel table: for each screen kind, its UI layer, the name of its controller class
// and the path of its template. Authored data, read from "Config/PanelConfig":
//
//   { "panelArr": [ { "panelType": "GamePanel", "panelLayer": "FirstLayer",
//                     "LogicType": "GameLogic", "prefabPath": "Panel/GamePanel" }, ... ] }
//
// Kinds and layers are written by enumerator name or by number.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/PanelType.h"

struct PanelConfig {
    PanelType panelType = PanelType::None;
    PanelLayer panelLayer = PanelLayer::FirstLayer;
    std::string LogicType;
    std::string prefabPath;
};

class PanelConfigScriptObject {
public:
    static constexpr const char* kResourcePath = "Config/PanelConfig";

    std::vector<PanelConfig> panelArr;
    std::map<PanelType, PanelConfig> panelDic;

    // The shared table, loaded from the built-in resources on first use and kept.
    static PanelConfigScriptObject& Instance();
    // The row of `type`; logs the error "the config is not in dic" and returns nullptr
    // when there is none.
    const PanelConfig* GetPanelConfigByType(PanelType type) const;

    // Builds panelDic from panelArr (array order, a later row replaces an earlier one of the
    // same kind); leaves it alone when the array is empty.
    void OnEnable();
    // Reads the rows of a table; a bad row is logged (with its index) and skipped.
    static PanelConfigScriptObject FromJson(const nlohmann::json& json, const std::string& source);

    // Tests: replace or forget the shared table.
    static void SetInstance(std::unique_ptr<PanelConfigScriptObject> table);
    static void ResetInstance();
};
