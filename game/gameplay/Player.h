#pragma once
// The visible ball of one skin: an instance of the skin's model under the jumping object
// "Game/Player". PlayerManager keeps one per skin it has shown, spins it, recolours its
// trail and glow to the tile it stands on, shows or hides its shadow and scrubs the jump
// animation of the animated skins; the skins screen shows it in a display pose.
#include <memory>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class RunMotion;

class Player {
public:
    // nullptr when the skin has no model at all (not even the default one).
    static std::unique_ptr<Player> Create(int id);
    ~Player();

    engine::Vector3 Pos() const;
    engine::Vector3 LocalPos() const;
    void SetLocalPos(engine::Vector3 p);
    int PlayerID() const { return playerID; }

    void SetOutlineColor(engine::Color color);
    void UpdateAnimatorProgress(std::string_view aniName, float progress);
    void PlayTweener(bool state);
    void Rotate(float curRoate);
    void SetShadowState(bool state);
    void Reset();
    void SetPlayerState(bool state);
    void Dispose();
    engine::Color OutlineColor() const { return outline; }

private:
    Player() = default;
    engine::GameObject* playerObj = nullptr;
    engine::Transform* playerTrans = nullptr;
    engine::Vector3 originalPos;
    int playerID = 1;
    engine::GameObject* trail = nullptr;
    engine::Transform* shadowTrans = nullptr;
    engine::Transform* glowTrans = nullptr;
    engine::Transform* effectTrans = nullptr;
    engine::Vector3 shadowOriginPos;
    int roateState = 0;
    engine::Color outline = engine::Color::White();
    std::unique_ptr<RunMotion> bob;
    // The animated skins' jump, posed from the jump's progress: the body squashes on
    // take-off and landing and stretches in the air, the ears swing back and return.
    void RestPose();
    engine::Transform* animBody = nullptr;
    engine::Transform* earL = nullptr;
    engine::Transform* earR = nullptr;
    engine::Vector3 earLRot, earRRot;
};
