#pragma once
// The scenery set of one theme: an authored environment (background with two variants,
// road, streaming decorations, light and burst particles) that travels with the ball and
// reacts to the landings: a light effect and a colour transfer on long tiles, a burst on
// breaking tiles, a pulse in the themes that have one. BlockManager keeps one per theme.
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class RunMotion;

class BlockScene {
public:
    explicit BlockScene(int sceneId);
    ~BlockScene();

    void TransferScene(bool isInit);
    void SetLightEffectState(bool state, engine::Color color);
    void PlayParticle(engine::Color color);
    void ResetSceneState(bool state);
    void UpdateScenePos(float left, float dis);
    void ShakeScene(float shakeScale);
    // The landing's light pulse on the sky, the ground and the decorations ("_Pulse").
    void PulseToBeat();
    static constexpr float kPulseTime = 0.25f;
    void Dispose();

    int SceneID = 1;
    int TextureChoice() const { return textureChoice; }
    int TextureChoiceEnd() const { return textureChoiceEnd; }
    engine::GameObject* SceneObj() const { return sceneObj; }
    // Wrap depth of a streaming decoration: 250 in theme 7, 180 elsewhere.
    static float WrapZ(int sceneId) { return sceneId == 7 ? 250.0f : 180.0f; }
    // A new pick from {0, 1, 2} without `previous`.
    static int PickOther(int previous);

private:
    void SetMotionGroup(bool first);
    engine::GameObject* sceneObj = nullptr;
    engine::Transform* sceneTrans = nullptr;
    engine::GameObject* lightObj = nullptr;
    engine::GameObject* scanObj = nullptr;
    engine::GameObject* bombObj = nullptr;
    engine::GameObject* roadObj = nullptr;
    engine::Transform* bgTrans = nullptr;
    engine::Transform* motionTrans = nullptr;
    std::vector<engine::Transform*> motionArr;
    engine::Vector3 bgLocalPos;
    float scaleValue = 1;
    int textureChoice = 0, textureChoiceEnd = 0;
    std::unique_ptr<RunMotion> colorTweener, scaleTweener, switchTweener, pulseTweener, rotationSequence;
    engine::Transform* djTrans = nullptr;
    engine::Transform* leftPTrans = nullptr;
    engine::Vector3 leftLocalPos;
    // Theme 6: the beams' loop, the overlays' flashes and the moving floor strips.
    void StartClubLoop(bool isInit);
};
