#pragma once
// The scene anchors code looks up by path once at start (cameras, audio sources, the
// parents of tiles, effects and UI layers), and the screen's aspect factor.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

class GameCommons {
public:
    static inline engine::Camera* PlayerCamera = nullptr;
    static inline engine::Camera* UICamera = nullptr;
    static inline engine::AudioSource* MusicSource = nullptr;
    static inline engine::AudioSource* BGSource = nullptr;
    static inline engine::AudioSource* ShotSource = nullptr;
    static inline engine::GameObject* MainObj = nullptr;
    static inline engine::Transform* SceneCameraTrans = nullptr;
    static inline engine::Transform* EffectTrans = nullptr;
    static inline engine::Camera* DisplayCamera = nullptr;
    static inline engine::Transform* playerCameraTrans = nullptr;
    static inline float AspectRatio = 1;

    static engine::Transform* ScenesParentTrans();
    static engine::Transform* PlayerTrans();
    static engine::Transform* FirstLayer() { return firstLayer_; }
    static engine::Transform* SecondLayer() { return secondLayer_; }
    static engine::Transform* ThirdLayer() { return thirdLayer_; }
    static constexpr engine::Vector3 CameraOriginPos{0, 9, -9.5f};
    static constexpr engine::Vector3 CameraEuleragle{25, 0, 0};
    static engine::Vector2 CanvasSizeData();

    static void OnAwaken();
    // The first action of the app: runs StartAction, which app/ installs at start-up
    // (open the loading screen, announce it, load or create the save record).
    static void OnStartn();
    static inline std::function<void()> StartAction;
    // r = width / height; the factor is r / (720/1560) or its inverse, whichever is >= 1.
    static float ComputeAspectRatio(float width, float height);
    // Anchor paths that did not resolve at OnAwaken (reported; the scene must have all).
    static const std::vector<std::string>& MissingAnchors() { return missing_; }
    static const std::vector<std::string>& FoundAnchors() { return found_; }

private:
    static void Init();
    static void InitParam();
    static inline engine::GameObject* ScenesParents = nullptr;
    static inline engine::GameObject* playerObj = nullptr;
    static inline engine::Transform* firstLayer_ = nullptr;
    static inline engine::Transform* secondLayer_ = nullptr;
    static inline engine::Transform* thirdLayer_ = nullptr;
    static inline std::vector<std::string> missing_, found_;
};
