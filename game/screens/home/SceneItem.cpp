/*
 * Keeps a theme cell's state in its images instead of in flags: Selected and Locked read back
 * whether the border and lock images are enabled. The constructor finds the images. The setters
 * then compare the id they are given with the cell's own, so a list can pass one id to all its
 * cells and only the matching cell is marked.
 */
#include "screens/home/SceneItem.h"

#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

namespace {
constexpr const char* kName = "SceneItem";
}

SceneItem::SceneItem(GameObject* cell, const SceneInfo& info, std::function<void(int)> cb)
    : ID_(info.id), cellObj(cell), callBack(std::move(cb)) {
    Transform* t = cell->transform();
    sceneImage = cell->GetComponent<Image>();
    iconImage = Widget<Image>(t, "Icon", kName);
    SetSprite(iconImage, "Scene", info.icon);
    // The listener captures `this`, so the item must keep its address and outlive clicks on the
    // button.
    if (auto* b = cell->GetComponent<Button>())
        b->onClick.AddListener([this] {
            if (callBack) callBack(ID_);
        });
    borderImage = Widget<Image>(t, "Border", kName);
    lockImage = Widget<Image>(t, "Lock", kName);
    selectImage = Widget<Image>(t, "Select", kName);
    maskImage = Widget<Image>(t, "Mask", kName);
}

void SceneItem::SetSelectState(int id, bool scale) {
    SetEnabled(borderImage, id == ID_);
    if (scale && cellObj) cellObj->transform()->SetLocalScale(Vector3::One() * (id == ID_ ? 1.2f : 1.0f));
}

void SceneItem::SetEquipState(int id, bool owned, bool isInit, bool) {
    const bool equipped = id == ID_;
    // The equipped theme shows no lock even when `owned` is false.
    SetEnabled(maskImage, !equipped && !owned);
    SetEnabled(lockImage, !equipped && !owned);
    SetEnabled(selectImage, equipped);
    SetSprite(sceneImage, "SongPanel", equipped ? "state2" : "state1");
    // On first fill the border starts on the equipped theme, with the cell's scale left alone.
    if (isInit) SetSelectState(id, false);
}

bool SceneItem::Selected() const { return borderImage && borderImage->enabled(); }
bool SceneItem::Locked() const { return lockImage && lockImage->enabled(); }
