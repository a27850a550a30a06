/*
 * Loads the scenery table into sceneDic and answers questions about it by id or by position. The
 * single-field getters go through Row, which logs an unknown id, and then return a neutral default
 * instead of failing. Only the recommendation needs outside state: it asks the save controller
 * which themes are owned.
 */
#include "data/SceneListManager.h"

#include <limits>

#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"
#include "engine/core/Number.h"

void SceneListManager::Init() { sceneDic = CsvDataTools::ReadCsvData<SceneInfo>(filePath); }

void SceneListManager::Dispose() { sceneDic.Clear(); }

const SceneInfo* SceneListManager::Row(int id) const {
    const SceneInfo* row = sceneDic.Find(id);
    if (!row) engine::Log::Error("the id is not in the excel" + std::to_string(id));
    return row;
}

const SceneInfo* SceneListManager::GetSceneInfoById(int id) const { return Row(id); }

std::string SceneListManager::GetScenePath(int id) const {
    const SceneInfo* row = Row(id);
    return row ? row->path : std::string();
}

int SceneListManager::GetJewelValueById(int id) const {
    const SceneInfo* row = Row(id);
    return row ? row->cost : 0;
}

int SceneListManager::GetLockTypeById(int id) const {
    const SceneInfo* row = Row(id);
    return row ? row->lockType : 0;
}

int SceneListManager::GetSceneIndexById(int id) const {
    // Searches the keys without logging a miss; the result fits ReadData only while keys and rows
    // share one order.
    const auto& keys = sceneDic.Keys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == id) return static_cast<int>(i);
    return -1;
}

int SceneListManager::GetRecommendScene(int& sceneId) const {
    const auto& rows = ReadData();
    UserDataCtrl& user = UserDataCtrl::Instance();
    int best = std::numeric_limits<int>::max();
    int result = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The strict comparison lets the earlier row win a tie, and ownership is asked only for a
        // row that beats the best so far. Unowned ranks 5, 4, 4 give index 1.
        if (rows[i].recommendVal < best && !user.IsExistScene(rows[i].id)) {
            best = rows[i].recommendVal;
            sceneId = rows[i].id;
            result = static_cast<int>(i);
        }
    }
    if (result != -1) return result;
    // Nothing was left to recommend, so the current theme is returned, with -1 if its id is not in
    // the table.
    sceneId = user.SceneID();
    return GetSceneIndexById(sceneId);
}

int SceneListManager::GetColorTypeById(int id, int index) const {
    const SceneInfo* row = Row(id);
    if (!row || index < 0) return 1;
    std::vector<std::string_view> pieces;
    std::string_view rest = row->colorType;
    while (true) {
        const std::size_t bar = rest.find('|');
        // The pieces are views into the row's own string. For "4|6", index 1 gives 6 and index 2
        // falls back to 1.
        pieces.push_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    if (static_cast<std::size_t>(index) >= pieces.size()) return 1;
    // A piece that is not a number falls back like a missing one.
    return engine::Number::ParseInt(pieces[static_cast<std::size_t>(index)]).value_or(1);
}
