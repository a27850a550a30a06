#pragma once
// Turns a song's beat map into the track: one tile per entry along +z, with stars,
// progress numbers, the best-record line, tutorial arrows, diamonds between tiles, a field
// of bonus diamonds after the end, and the scenery set. During a run it answers the run
// controller (jump times, tile positions, colours, speed state), reacts to each landing
// (stars, light, scene transfer, pulse, endless recycling) and brings tiles in TilesAhead
// jumps ahead of the ball. Split: BlockManager.cpp (the run), BlockManager_Build.cpp (building
// and clearing the track).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "frame/Singleton.h"
#include "gameplay/TrackLayout.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class BlockBase;
class BlockScene;
class ItemBase;

class BlockManager : public Singleton<BlockManager> {
public:
    void LoadConfigByID(int id);
    void GameEnd(bool state);
    float GetDisTime(int index, bool isEndless);
    void HitBlock(int index, engine::Vector3 pos, int endlessTime, bool isEndless);
    void FlyStar(int index, bool isEndless, int endlessTime);
    void StartEndlessMode();
    void InitBlockScene(int sceneId);
    void DisposeBlockScene();
    void UpdateScenePos(float left, float dis);
    void ResetBlockPos(int index);
    void ResetBlockColor(int type);
    void ResetBlockHit();
    void ResetBlockTint();
    void SetHinderState(int index, float xVal);
    engine::Vector3 GetBlockPos(int index) const;
    float GetBlockZValue(int index) const;
    engine::Color GetBlockColor(int index) const;
    float GetBlockTime(int index) const;
    bool GetSpeedPowerState(int index) const;
    bool LastPerfect(int index) const;
    void ClearAllArrow();

    // The z the ball waits at before the first jump, and the z advance of one endless lap.
    float StartZ() const { return layout.StartZ(); }
    float LapLength() const { return layout.LapLength(); }
    const TrackLayout& Layout() const { return layout; }
    BlockScene* CurrentScene() const { return curBlockScene; }
    bool TransferState() const { return transferState; }
    const std::vector<std::unique_ptr<BlockBase>>& Blocks() const { return blocks; }
    const std::vector<ItemBase*>& Items() const { return items; }

    void Dispose() override;

    float speed = 10;
    float TotalLength = 0;
    int BlockLength = 0;
    std::vector<float> disList;
    std::vector<std::unique_ptr<ItemBase>> itemsOwned;
    std::vector<ItemBase*> items;        // bonus diamonds after the last tile
    std::vector<ItemBase*> diamondList;  // diamonds between tiles
    bool equipNewScene = false;
    static constexpr int reviveCount = 5;
    // Tiles stand this many jumps ahead of the ball: the camera shows as many.
    static constexpr int TilesAhead = TrackLayout::TilesAhead;
    static constexpr int DiamondCount = 30;

private:
    friend class Singleton<BlockManager>;
    BlockManager();

public:
    ~BlockManager() override;

private:
    void CreateMarkers();
    void LayBonusDiamonds();
    void RecycleBlock(int index);

    TrackLayout layout;
    std::vector<std::unique_ptr<BlockBase>> blocks;
    std::map<int, std::unique_ptr<BlockScene>> sceneDic;
    std::vector<engine::GameObject*> arrowArr;
    engine::Transform* starArr[3] = {};
    engine::Transform* progressArr[4] = {};
    int starIndex = 0, progressIndex = 0, flyIndex = 0;
    BlockScene* curBlockScene = nullptr;
    engine::Transform* lineTrans = nullptr;
    float lastDisValue = 0;
    engine::Transform* endlessTrans = nullptr;
    engine::Transform* startTrans = nullptr;  // the start tile under the waiting ball
    bool transferState = false;
    bool markersMade = false;
    bool newPlayer = false;
};
