#pragma once
// One ball cell of a skins list (the HUD's pop-up and the store's list, each with its own
// cell template): icon, bonus caption, lock, equipped and selected marks, red dot. A click
// clears the red dot and hands the ball id to the list.
#include <functional>

#include "data/PlayerInfo.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Image;
class Text;
class Button;
}  // namespace engine

class PlayerItem {
public:
    PlayerItem(engine::GameObject* cell, const PlayerInfo& info, std::function<void(int)> callBack);

    void SetPointState(int id);
    void SetSelectState(int id, bool scale);
    void SetLockState(bool owned);
    void SetEquipId(int id);
    void RefreshItem(int id, bool owned, bool isInit);

    int ID() const { return ID_; }
    bool RedState() const { return RedState_; }
    engine::GameObject* cell() const { return cellObj.Get(); }
    bool Selected() const;

private:
    void OnClick();
    int ID_ = 0;
    bool RedState_ = false;
    engine::Ptr<engine::GameObject> cellObj;
    std::function<void(int)> callBack;
    engine::Text* propertyText = nullptr;
    engine::Image *iconImage = nullptr, *maskImage = nullptr, *iconBg = nullptr, *equipImage = nullptr,
                  *propertyImage = nullptr, *selectImage = nullptr, *redImage = nullptr;
    engine::GameObject* lockObj = nullptr;
};
