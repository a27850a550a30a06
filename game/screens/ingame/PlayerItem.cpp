/*
 * Drives one cell in a list of players: it fills the cell's widgets once from a PlayerInfo and
 * then switches its marks on and off as the owner passes in ids. The setters compare the given id
 * with ID_, so an owner can send one id to a whole list and the matching cell lights up. A press
 * clears the red mark and hands ID_ to the callback.
 */
#include "screens/ingame/PlayerItem.h"

#include "data/UserDataCtrl.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

namespace {
constexpr const char* kName = "PlayerItem";
}

PlayerItem::PlayerItem(GameObject* cell, const PlayerInfo& info, std::function<void(int)> cb)
    : ID_(info.id), cellObj(cell), callBack(std::move(cb)) {
    Transform* t = cell->transform();
    if (auto* rt = dynamic_cast<RectTransform*>(t)) rt->SetPivot({0.5f, 0});
    iconImage = Widget<Image>(t, "Icon", kName);
    SetSprite(iconImage, "Equip", info.icon);
    // The listener captures this, so the item has to stay at its address while the cell's button
    // can still fire.
    if (auto* b = cell->GetComponent<Button>()) b->onClick.AddListener([this] { OnClick(); });
    iconBg = cell->GetComponent<Image>();
    propertyText = Widget<Text>(t, "TextBG/Text", kName);
    propertyImage = Widget<Image>(t, "TextBG/Image", kName);
    // A jewel bonus wins over a score bonus: jewel 10 with score 20 shows "+10%" and the jewel
    // icon.
    if (info.jewel > 0) {
        SetSprite(propertyImage, "SongPanel", "ic_jewel");
        SetText(propertyText, "+" + std::to_string(info.jewel) + "%");
    } else if (info.score > 0) {
        SetSprite(propertyImage, "SongPanel", "fragmenticon");
        SetText(propertyText, "+" + std::to_string(info.score) + "%");
    } else {
        SetEnabled(propertyImage, false);
        SetEnabled(propertyText, false);
    }
    lockObj = Node(t, "LockState", kName);
    maskImage = Widget<Image>(t, "Mask", kName);
    equipImage = Widget<Image>(t, "EquipState", kName);
    selectImage = Widget<Image>(t, "SelectBorder", kName);
    redImage = Widget<Image>(t, "RedImage", kName);
    SetPointState(-1);
}

void PlayerItem::OnClick() {
    RedState_ = false;
    SetEnabled(redImage, false);
    if (callBack) callBack(ID_);
}

void PlayerItem::SetPointState(int id) {
    RedState_ = id == ID_;
    SetEnabled(redImage, RedState_);
}

void PlayerItem::SetSelectState(int id, bool scale) {
    SetEnabled(selectImage, id == ID_);
    if (scale && cellObj) cellObj->transform()->SetLocalScale(Vector3::One() * (id == ID_ ? 1.2f : 1.0f));
}

bool PlayerItem::Selected() const { return selectImage && selectImage->enabled(); }

void PlayerItem::SetLockState(bool owned) { SetActive(lockObj, !owned); }

void PlayerItem::SetEquipId(int id) {
    SetEnabled(equipImage, id == ID_);
    // The mask follows ownership of ID_, not the id passed in.
    SetEnabled(maskImage, !UserDataCtrl::Instance().IsExistPlayer(ID_));
    SetSprite(iconBg, "SongPanel", id == ID_ ? "state2" : "state1");
}

void PlayerItem::RefreshItem(int id, bool owned, bool isInit) {
    SetEquipId(id);
    SetLockState(owned);
    // Selection follows the equipped id at set-up only, without the 1.2 scale-up.
    if (isInit) SetSelectState(id, false);
}
