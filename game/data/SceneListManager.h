#pragma once
// The scenery themes of "CSV/scene_list": lookups by id, the recommended theme and the
// tile colour of each scenery texture. Read on first use, kept for the whole run.
#include <string>
#include <vector>

#include "data/CsvDataTools.h"
#include "data/SceneInfo.h"
#include "frame/Singleton.h"

class SceneListManager : public Singleton<SceneListManager> {
public:
    const std::string filePath = "CSV/scene_list";

    const std::vector<SceneInfo>& ReadData() const { return sceneDic.Rows(); }
    // The map by id, for lookups that must not log a miss.
    const CsvTable<SceneInfo>& SceneDic() const { return sceneDic; }

    // The row, or nullptr with "the id is not in the excel" + id.
    const SceneInfo* GetSceneInfoById(int id) const;
    std::string GetScenePath(int id) const;
    // The price in gold.
    int GetJewelValueById(int id) const;
    int GetLockTypeById(int id) const;
    // Position of the row in ReadData, -1 if absent.
    int GetSceneIndexById(int id) const;
    // Index of the unowned theme with the smallest rank; sets sceneId. When every theme is
    // owned: the current theme.
    int GetRecommendScene(int& sceneId) const;
    // The tile colour id of scenery texture `index`: that piece of colorType, else 1.
    int GetColorTypeById(int id, int index) const;

    void Dispose() override;

protected:
    void Init() override;

private:
    friend class Singleton<SceneListManager>;
    SceneListManager() = default;
    const SceneInfo* Row(int id) const;

    CsvTable<SceneInfo> sceneDic;
};
