#pragma once
// One scenery theme, a row of "CSV/scene_list" (fields in column order).
#include <string>
#include <vector>

#include "data/CsvDataTools.h"

struct SceneInfo {
    int id = 0;
    std::string icon;  // sprite in the atlas "Scene"
    std::string name;
    std::string path;  // environment template below "Scenes/"
    int lockType = 0;
    int cost = 0;
    int colorState = 0;
    int recommendVal = 0;
    int abcost = 0;
    std::string colorType;  // tile colour ids, one per scenery texture, "4|6"

    static constexpr const char* kCsvTypeName = "SceneInfo";
    static const std::vector<CsvField<SceneInfo>>& CsvFields() {
        static const std::vector<CsvField<SceneInfo>> fields = {
            {"id", &SceneInfo::id},
            {"icon", &SceneInfo::icon},
            {"name", &SceneInfo::name},
            {"path", &SceneInfo::path},
            {"lockType", &SceneInfo::lockType},
            {"cost", &SceneInfo::cost},
            {"colorState", &SceneInfo::colorState},
            {"recommendVal", &SceneInfo::recommendVal},
            {"abcost", &SceneInfo::abcost},
            {"colorType", &SceneInfo::colorType},
        };
        return fields;
    }
};
