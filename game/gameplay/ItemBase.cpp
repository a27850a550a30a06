/*
 * Places a pooled diamond, hides it when hit and moves it on for another lap. The object and its
 * transform are set and cleared together, so testing one covers both. With no object, restPos
 * stands in for the position and the hit flag still works.
 */
#include "gameplay/ItemBase.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "gameplay/RunServices.h"

using namespace engine;

void ItemBase::Acquire() {
    itemObj = RunServices::Get().Acquire(PoolType::Diamond);
    itemTrans = itemObj ? itemObj->transform() : nullptr;
}

ItemBase::ItemBase(Vector3 pos) : restPos(pos) {
    Acquire();
    if (itemTrans) itemTrans->SetPosition(pos);
}

ItemBase::ItemBase(float zLength, int index) : ItemBase(Vector3{static_cast<float>(index - 1) * 2, 2, zLength}) {}

ItemBase::ItemBase(Vector3 pos, Transform* parent) : restPos(pos) {
    Acquire();
    if (!itemTrans) return;
    itemTrans->SetParent(parent, true);
    // Set after parenting because this is a world position: a diamond meant for z = 40 waits at
    // 290, while restPos keeps 40.
    itemTrans->SetPosition(pos + Vector3{0, 0, ParkOffset});
}

Vector3 ItemBase::ItemPos() const { return itemTrans ? itemTrans->position() : restPos; }

void ItemBase::HitItem() {
    IsChecked = true;
    if (itemObj) itemObj->SetActive(false);
    Messages::PlayDiamondAnimation.BroadcastIfHeard();
}

void ItemBase::HitDiamond() {
    IsChecked = true;
    if (itemObj) itemObj->SetActive(false);
}

// Clearing IsChecked lets the diamond be hit again. restPos moves by disZ alone, the object by
// disZ plus ParkOffset.
void ItemBase::UpdateItem(float disZ, Transform* parent) {
    IsChecked = false;
    restPos += Vector3{0, 0, disZ};
    if (!itemObj) return;
    itemObj->SetActive(true);
    itemTrans->SetParent(parent, true);
    itemTrans->SetPosition(itemTrans->position() + Vector3{0, 0, disZ + ParkOffset});
}

void ItemBase::Dispose() {
    if (itemObj) itemObj->SetActive(false);
    itemObj = nullptr;
    itemTrans = nullptr;
}
