#pragma once
// One tile of the track: a beat-map entry made visible. Owns one pooled scene object,
// knows its beat time, resting place and kind, judges a perfect landing and keeps the
// perfect streak, reports the hit, plays its kind's effects and bounces. Carries the
// markers the track builder hangs on it and the side obstacles of kinds c5 to c7.
// Created, recycled and disposed by BlockManager.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "frame/PoolType.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
struct BeatEntry;
class ItemBase;
class RunMotion;

class BlockBase {
public:
    static inline int HitCount = 0;  // perfect streak, shared by every tile
    static inline int SceneId = 1;   // scene last applied to a tile
    static constexpr float disValue = 1;
    static constexpr float ParkOffset = 250;

    BlockBase(const BeatEntry& songConfig, float disZVal, float y, int colorIndex, int sceneId, bool speedPower);
    ~BlockBase();

    engine::Transform* BlockTrans() const { return blockTrans; }
    engine::Vector3 TransPos() const;
    float BlockTime() const { return blockTime; }
    bool SpeedPower() const { return speedPower; }
    bool IsStar() const { return isStar; }
    bool IsLine() const { return isLine; }
    bool IsEndlessMode() const { return isEndlessMode; }
    float ZValue() const { return zValue; }
    engine::Vector3 OriginPos() const { return originPos; }
    int DiamondCount() const { return diamondCount; }
    engine::Color BlockColor() const { return blockColor; }
    bool LastPerfect() const { return lastPerfect; }
    // x of the tile at `seconds` from now (a sliding tile keeps sliding; others stay).
    float PredictX(float seconds) const;

    void SetBlockColor(engine::Vector3 playerPos);
    void UpdateBlockBase(float zValue);
    void MoveBlock();
    void UpdatePos(float y);
    void SetArrowPos(engine::GameObject* arrowObj);
    void SetStarPos(engine::Transform* starTrans);
    void SetProgressPos(engine::Transform* progressTrans);
    void SetLinePos(engine::Transform* lineTrans);
    void SetEndlessModePos(engine::Transform* endlessTrans);
    void HiddleArrow();
    void SetScene(int sceneId);
    void SetHinderBlockState(float xValue);
    void ResetMiddlePos();
    void SetColor(int type);
    void SetHitColor(int isHit);
    void ResetHit();
    void ResetBlock();
    void Dispose();
    // A diamond hung between this tile and the next; it leaves with the tile's move-in.
    void AddDiamond(ItemBase* item) { diamonds.push_back(item); }
    // A tile built in place never moves in: its diamonds, hung with the parking offset
    // like every tile's, are put at their places at once.
    void ReleaseDiamondsAtRest();

    float targetValue = 0;
    std::string effectType;

private:
    void StartSlide();
    void StartSpin();
    void CreateHinders();
    void ApplySceneColours();
    void PlayKindEffects(bool perfect);
    void Bounce();

    engine::GameObject* blockObj = nullptr;
    engine::Transform* blockTrans = nullptr;
    PoolType objType = PoolType::Block;
    engine::Color blockColor;
    float blockTime = 0;
    bool speedPower = false;
    bool isStar = false, isLine = false, isEndlessMode = false;
    bool lastPerfect = false;
    std::unique_ptr<RunMotion> moveTweener, rotateTweener, blockSequence, moveInTweener, arrowTweener;
    engine::GameObject* lefHinderObj = nullptr;
    engine::GameObject* rightHinderObj = nullptr;
    engine::GameObject* arrowObj = nullptr;
    engine::GameObject* topObj = nullptr;
    float zValue = 0;
    float baseY = 0;
    engine::Vector3 originPos;
    int diamondCount = 0;
    int colorType = 1;
    std::vector<ItemBase*> diamonds;
    bool atRest = false;  // built at its place (no move-in)
    // Slide of a c4 tile, kept as numbers so the bot can predict where it will be.
    bool sliding = false;
    float slideStartX = 0, slideFirstLeg = 0, slideClock = 0;
};
