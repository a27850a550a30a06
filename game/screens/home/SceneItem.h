#pragma once
// One theme cell of the store's skins list: icon, border of the selected cell, lock and
// mask of a theme not owned, the equipped mark. A click hands the theme id to the list.
#include <functional>

#include "data/SceneInfo.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Image;
}  // namespace engine

class SceneItem {
public:
    SceneItem(engine::GameObject* cell, const SceneInfo& info, std::function<void(int)> callBack);

    void SetSelectState(int id, bool scale);
    // `id` is the equipped theme; `nativeState` has no effect.
    void SetEquipState(int id, bool owned, bool isInit, bool nativeState);

    int ID() const { return ID_; }
    engine::GameObject* cell() const { return cellObj.Get(); }
    bool Selected() const;
    bool Locked() const;

private:
    int ID_ = 0;
    engine::Ptr<engine::GameObject> cellObj;
    std::function<void(int)> callBack;
    engine::Image *sceneImage = nullptr, *borderImage = nullptr, *lockImage = nullptr, *selectImage = nullptr,
                  *iconImage = nullptr, *maskImage = nullptr;
};
