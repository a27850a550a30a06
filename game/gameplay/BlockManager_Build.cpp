// Building and clearing the track.
#include "core/Common.h"
#include "core/GameCommons.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "frame/GameTools.h"
#include "gameplay/BlockBase.h"
#include "gameplay/BlockManager.h"
#include "gameplay/BlockScene.h"
#include "gameplay/EffectManager.h"
#include "gameplay/ItemBase.h"
#include "gameplay/RunServices.h"

using namespace engine;

// Constructor and destructor are defined here rather than in the header because the unique_ptr
// members need the full types of BlockBase, ItemBase and BlockScene.
BlockManager::BlockManager() = default;
BlockManager::~BlockManager() = default;

// The markers are made once and then shared by each song: GameEnd parks them at HidePos and the
// next load places them again. A prefab that fails to load leaves a null pointer, which is why
// their users test for it.
void BlockManager::CreateMarkers() {
    if (markersMade) return;
    markersMade = true;
    Transform* root = GameCommons::ScenesParentTrans();
    auto load = [root](const std::string& path) -> Transform* {
        GameObject* o = GameTools::ResourceLoad(path, root);
        return o ? o->transform() : nullptr;
    };
    for (auto& s : starArr) s = load("Prefabs/RP_Star_001");
    const char* numbers[4] = {"20", "40", "60", "80"};
    for (int i = 0; i < 4; ++i) progressArr[i] = load(std::string("Prefabs/TH_Number_") + numbers[i]);
    lineTrans = load("Prefabs/roadLight_01");
    endlessTrans = load("Prefabs/EndlessMode");
    startTrans = load("Prefabs/StartTile");
    for (Transform* t : {lineTrans, endlessTrans, startTrans})
        if (t) t->SetPosition(Common::HidePos);
    for (Transform* t : starArr)
        if (t) t->SetPosition(Common::HidePos);
    for (Transform* t : progressArr)
        if (t) t->SetPosition(Common::HidePos);
    if (endlessTrans) RunServices::Get().SetText(endlessTrans->gameObject(), "");
}

void BlockManager::LoadConfigByID(int id) {
    // Runs before newPlayer is read again, since GameEnd uses the old flag to decide whether the
    // last track's arrows need destroying. On the first load the markers are still null and are
    // skipped.
    GameEnd(false);
    CreateMarkers();
    auto& user = RunServices::Get();
    newPlayer = user.IsNewPlayer();
    // One slot for each of tiles 1 to 10. A shorter song leaves the rest null, and ClearAllArrow
    // passes over them.
    arrowArr.assign(newPlayer ? 10 : 0, nullptr);
    std::vector<BeatEntry> entries = user.BeatMap(id);
    // A map is a few hundred tiles; one past this bound (a damaged asset) is cut there
    // rather than building tiles until memory runs out.
    constexpr std::size_t kMaxTiles = 20000;
    if (entries.size() > kMaxTiles) {
        Log::Error("the beat map of song " + std::to_string(id) + " has " + std::to_string(entries.size()) +
                   " tiles; only the first " + std::to_string(kMaxTiles) + " are built");
        entries.resize(kMaxTiles);
    }
    const int hitNum = user.GetSongHitNum(id);
    const bool lineOnLast = user.GetSongStar(id) == 3 && user.IsEndless(id);

    // Must be built from the trimmed entries, because the loop below uses one index for both the
    // layout's tiles and the entries.
    layout = TrackLayout::Build(entries);
    speed = Common::OriginSpeed;
    disList = layout.disList;
    BlockLength = layout.BlockLength();
    TotalLength = layout.totalLength;
    starIndex = 0;
    // The value handed to each tile cycles through 1 to 16 from a random start: after 16 comes (16
    // + 1) % 17 = 0, which is raised to 1, so no tile gets 0.
    int c = Random::Range(1, 17);

    int sceneId = user.SceneID();
    // The song's own scene is used and stored as the current one, except before the first counted
    // game or when equipNewScene is set. That flag holds for one load only, as it is cleared right
    // after.
    if (user.TotalGameNum() > 0 && !equipNewScene) {
        sceneId = user.SongSceneId(id);
        user.UpdateSceneID(sceneId);
    }
    equipNewScene = false;

    std::vector<Transform*> diamondParents;
    for (int i = 0; i < BlockLength; ++i) {
        const auto& tile = layout.tiles[static_cast<size_t>(i)];
        speed = tile.speed;
        auto block =
            std::make_unique<BlockBase>(entries[static_cast<size_t>(i)], tile.z, tile.y, c, sceneId, tile.speedPower);
        // hitNum counts tiles, so 42 puts the line on tile 41. Counts below 3 show no line, and a
        // count equal to the whole track shows it only with three stars and endless mode unlocked
        // for the song.
        if (hitNum >= 3 && i == hitNum - 1 && !(hitNum == BlockLength && !lineOnLast)) block->SetLinePos(lineTrans);
        if (newPlayer && i >= 1 && i <= 10) {
            GameObject* arrow = user.Acquire(PoolType::Arrow);
            arrowArr[static_cast<size_t>(i - 1)] = arrow;
            block->SetArrowPos(arrow);
        }
        for (int k = 0; k < 3; ++k)
            if (layout.starTiles[k] == i) block->SetStarPos(starArr[k]);
        for (int k = 0; k < 4; ++k)
            if (layout.progressTiles[k] == i) block->SetProgressPos(progressArr[k]);
        blocks.push_back(std::move(block));
        c = (c + 1) % 17;
        if (c == 0) c = 1;
    }
    for (const auto& [tile, pos] : layout.diamonds) {
        BlockBase* b = blocks[static_cast<size_t>(tile)].get();
        // itemsOwned holds the ownership; the tile and diamondList keep plain pointers.
        // RecycleBlock later hands out items from diamondList again.
        auto item = std::make_unique<ItemBase>(pos, b->BlockTrans());
        b->AddDiamond(item.get());
        diamondList.push_back(item.get());
        itemsOwned.push_back(std::move(item));
    }
    for (auto& b : blocks) b->ReleaseDiamondsAtRest();
    // The pad the ball waits on before its first jump.
    if (startTrans) startTrans->SetPosition({0, 0, layout.StartZ()});
    // Comes after the tile loop because the scene sets the colour and scene id of the tiles in
    // blocks, which would miss tiles added later.
    InitBlockScene(sceneId);
    lastDisValue = layout.LapLength();
}

// Called from GetDisTime late in a normal run, not while loading. These diamonds go into items and
// not into diamondList, so RecycleBlock cannot give them to a tile.
void BlockManager::LayBonusDiamonds() {
    const float lastZ = layout.LastZ();
    for (int k = 0; k < DiamondCount; ++k) {
        auto item = std::make_unique<ItemBase>(TrackLayout::BonusDiamondPos(k, lastZ));
        items.push_back(item.get());
        itemsOwned.push_back(std::move(item));
    }
}

// Clears the track for a reload (false) or for good (true). Only the second also destroys the two
// block pools, so a reload can draw on them again; the diamond pool goes either way.
void BlockManager::GameEnd(bool state) {
    progressIndex = flyIndex = 0;
    for (auto& b : blocks) b->Dispose();
    blocks.clear();
    disList.clear();
    // items and diamondList point into itemsOwned, so all three must be emptied together.
    for (auto& i : itemsOwned) i->Dispose();
    itemsOwned.clear();
    items.clear();
    diamondList.clear();
    // Only hides the set. It stays in sceneDic, where InitBlockScene finds it for the next song.
    if (curBlockScene) curBlockScene->ResetSceneState(false);
    Transform* root = GameCommons::ScenesParentTrans();
    auto back = [root](Transform* t) {
        if (t) {
            t->SetParent(root, true);
            t->SetPosition(Common::HidePos);
        }
    };
    for (Transform* t : starArr) back(t);
    for (Transform* t : progressArr) back(t);
    back(lineTrans);
    back(endlessTrans);
    back(startTrans);
    if (newPlayer) ClearAllArrow();
    auto& pools = RunServices::Get();
    if (state) {
        pools.DestroyPool(PoolType::Block);
        pools.DestroyPool(PoolType::Block_New);
    }
    pools.DestroyPool(PoolType::Diamond);
    EffectManager::Instance().Dispose();
}

// Empties the list after destroying the arrows, so a second call finds nothing to destroy twice.
void BlockManager::ClearAllArrow() {
    for (GameObject* a : arrowArr)
        if (a) Scene::Destroy(a);
    arrowArr.clear();
}
