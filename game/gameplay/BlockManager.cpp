// The track during a run: jump times, landings, stars, scene reactions, endless recycling.
#include "gameplay/BlockManager.h"

#include "core/Common.h"
#include "core/GameCommons.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "gameplay/BlockBase.h"
#include "gameplay/BlockScene.h"
#include "gameplay/ItemBase.h"
#include "gameplay/RunServices.h"

using namespace engine;

namespace {
// With an empty track n is 0 and no index passes, so lookups made after the tiles are cleared take
// their fallback instead of reading out of range.
bool Valid(int index, size_t n) { return index >= 0 && static_cast<size_t>(index) < n; }
}  // namespace

// More than a lookup: asking for a jump time also brings tiles in and, near the end of a normal
// run, lays the bonus diamonds. Call it once per jump, because a second call for the same index
// repeats those effects. An index outside disList gives -1 and does nothing else.
float BlockManager::GetDisTime(int index, bool isEndless) {
    const int count = static_cast<int>(disList.size());
    if (index < 0 || index >= count) return -1;
    // True at the last entry but one: with 100 entries, at index 98.
    if (!isEndless && count == index + 2) LayBonusDiamonds();
    if (index >= 1 && index + TilesAhead < BlockLength) blocks[static_cast<size_t>(index + TilesAhead)]->MoveBlock();
    // Endless runs wrap to the start of the track and look one tile further ahead than the line
    // above. At index BlockLength - TilesAhead - 1, k is 0, so the last tile and the first come in
    // during the same call.
    if (isEndless && index + TilesAhead + 1 >= BlockLength) {
        const int k = index - BlockLength + TilesAhead + 1;
        if (Valid(k, blocks.size())) {
            BlockBase* b = blocks[static_cast<size_t>(k)].get();
            if (b->IsEndlessMode() && endlessTrans) endlessTrans->gameObject()->SetActive(true);
            b->MoveBlock();
        }
    }
    return disList[static_cast<size_t>(index)];
}

// Readies a passed tile for the next lap, using the lap length that LoadConfigByID stored in
// lastDisValue. No diamonds are created: the tile takes up to DiamondCount() items already marked
// IsChecked from the shared list, and gets fewer when the list runs short.
void BlockManager::RecycleBlock(int index) {
    if (!Valid(index, blocks.size())) return;
    BlockBase* b = blocks[static_cast<size_t>(index)].get();
    b->UpdateBlockBase(lastDisValue);
    if (b->DiamondCount() >= 2) {
        int given = 0;
        for (ItemBase* d : diamondList) {
            if (given >= b->DiamondCount()) break;
            if (!d->IsChecked) continue;
            d->UpdateItem(lastDisValue, b->BlockTrans());
            ++given;
        }
    }
}

void BlockManager::HitBlock(int index, Vector3 pos, int endlessTime, bool isEndless) {
    if (!Valid(index, blocks.size())) return;
    BlockBase* b = blocks[static_cast<size_t>(index)].get();
    if (b->effectType == "c2") {
        if (curBlockScene) curBlockScene->PlayParticle(b->BlockColor());
        RunServices::Get().Vibrate();
    }
    b->SetBlockColor(pos);
    // Matches LoadConfigByID, which puts arrows on tiles 1 to 10 for a new player.
    if (newPlayer && index <= 10) b->HiddleArrow();
    FlyStar(index, isEndless, endlessTime);
    if (b->IsLine() && lineTrans) {
        lineTrans->SetParent(GameCommons::ScenesParentTrans(), true);
        lineTrans->SetPosition(Common::HidePos);
    }
    if (!isEndless) return;
    // Recycling trails the ball by four landings. In a lap of 100 tiles, index 4 recycles tile 0
    // and index 99 recycles tile 95; the last four wait for the next lap, where indices 0 to 3
    // take tiles 99 to 96. Below endlessTime 2 those four are left alone.
    if (index <= 3) {
        if (endlessTime >= 2) RecycleBlock(BlockLength - 1 - index);
    } else {
        RecycleBlock(index - 4);
    }
    if (index == 5) {
        if (endlessTrans)
            RunServices::Get().SetText(endlessTrans->gameObject(),
                                       RunServices::Get().Text(79) + std::to_string(endlessTime + 1));
        if (endlessTrans) endlessTrans->gameObject()->SetActive(false);
        // At index 5 the call above has just recycled tile 1, so the sign goes to a tile already
        // updated for the next lap.
        if (endlessTime <= 1 && Valid(1, blocks.size())) blocks[1]->SetEndlessModePos(endlessTrans);
    }
}

// Does not check index itself; HitBlock does that before calling. flyIndex counts the stars taken
// and stops at 3, which keeps starArr in range.
void BlockManager::FlyStar(int index, bool, int endlessTime) {
    BlockBase* b = blocks[static_cast<size_t>(index)].get();
    if (endlessTime <= 1 && b->IsStar() && flyIndex <= 2) {
        Messages::FlyStar.Broadcast(flyIndex);
        RunServices::Get().PlayOneShot("star");
        if (Transform* s = starArr[flyIndex]) {
            s->SetParent(GameCommons::ScenesParentTrans(), true);
            s->SetPosition(Common::HidePos);
        }
        ++flyIndex;
    }
    if (b->effectType == "c3" || b->effectType == "c8") {
        if (curBlockScene) curBlockScene->SetLightEffectState(true, b->BlockColor());
        // An even endlessTime goes back to the first scene variant, an odd one cross-fades to the
        // second.
        transferState = endlessTime % 2 == 0;
        if (curBlockScene) curBlockScene->TransferScene(transferState);
    }
    // flyIndex stays at 3 after the last star, so each later landing switches the light on again
    // until GameEnd or StartEndlessMode resets the count.
    if (flyIndex == 3 && curBlockScene) curBlockScene->SetLightEffectState(true, b->BlockColor());
    if (curBlockScene) curBlockScene->ShakeScene(b->effectType == "c2" ? 0.5f : 0.1f);
}

void BlockManager::StartEndlessMode() {
    progressIndex = 0;
    flyIndex = 0;
}

// Sets are cached under the requested id and shown again on reuse. Both showing and constructing a
// set recolour the existing tiles through ResetBlockColor, so the tiles must be built first.
void BlockManager::InitBlockScene(int sceneId) {
    if (curBlockScene) curBlockScene->ResetSceneState(false);
    auto it = sceneDic.find(sceneId);
    if (it != sceneDic.end()) {
        curBlockScene = it->second.get();
        curBlockScene->ResetSceneState(true);
    } else {
        auto scene = std::make_unique<BlockScene>(sceneId);
        curBlockScene = scene.get();
        sceneDic[sceneId] = std::move(scene);
    }
    for (auto& b : blocks) b->SetScene(sceneId);
}

void BlockManager::DisposeBlockScene() {
    const int keep = RunServices::Get().SceneID();
    for (auto it = sceneDic.begin(); it != sceneDic.end();) {
        if (it->first == keep) {
            ++it;
            continue;
        }
        // Cleared before the erase, which would otherwise leave curBlockScene pointing at a
        // deleted set.
        if (curBlockScene == it->second.get()) curBlockScene = nullptr;
        it->second->Dispose();
        it = sceneDic.erase(it);
    }
}

void BlockManager::UpdateScenePos(float left, float dis) {
    if (curBlockScene) curBlockScene->UpdateScenePos(left, dis);
}

void BlockManager::ResetBlockPos(int index) {
    // Stops at the end of the track: index 98 of 100 resets only tiles 98 and 99.
    for (int i = index; i < index + reviveCount && Valid(i, blocks.size()); ++i)
        blocks[static_cast<size_t>(i)]->ResetMiddlePos();
}

void BlockManager::ResetBlockColor(int type) {
    for (auto& b : blocks) b->SetColor(type);
}
void BlockManager::ResetBlockHit() {
    for (auto& b : blocks) b->SetHitColor(1);
}
void BlockManager::ResetBlockTint() {
    for (auto& b : blocks) b->ResetHit();
}
void BlockManager::SetHinderState(int index, float xVal) {
    if (Valid(index, blocks.size())) blocks[static_cast<size_t>(index)]->SetHinderBlockState(xVal);
}
Vector3 BlockManager::GetBlockPos(int index) const {
    return Valid(index, blocks.size()) ? blocks[static_cast<size_t>(index)]->TransPos() : Vector3{};
}
float BlockManager::GetBlockZValue(int index) const {
    return Valid(index, blocks.size()) ? blocks[static_cast<size_t>(index)]->ZValue() : 0;
}
Color BlockManager::GetBlockColor(int index) const {
    if (!Valid(index, blocks.size())) return Color::White();
    Color c = blocks[static_cast<size_t>(index)]->BlockColor();
    c.a = 1;
    return c;
}
float BlockManager::GetBlockTime(int index) const {
    return Valid(index, blocks.size()) ? blocks[static_cast<size_t>(index)]->BlockTime() : 0;
}
bool BlockManager::GetSpeedPowerState(int index) const {
    return Valid(index, blocks.size()) && blocks[static_cast<size_t>(index)]->SpeedPower();
}

bool BlockManager::LastPerfect(int index) const {
    return Valid(index, blocks.size()) && blocks[static_cast<size_t>(index)]->LastPerfect();
}

void BlockManager::Dispose() {
    // Has to come first, because GameEnd still uses curBlockScene, which the lines below destroy.
    GameEnd(true);
    for (auto& [id, s] : sceneDic) s->Dispose();
    sceneDic.clear();
    curBlockScene = nullptr;
}
