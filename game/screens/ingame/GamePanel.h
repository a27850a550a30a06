#pragma once
// The in-game HUD. Ready layout (song name, the drag hint over the start area, settings,
// the skins pop-up button) until the player's first press, then the running layout
// (progress bar with three stars, score, diamonds of this run, pause). Shows the feedback
// of every landing, flies stars and diamonds into their counters, and hosts the skins
// pop-up in which balls are previewed, unlocked and equipped before the run.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "frame/BasePanel.h"
#include "screens/common/EquipButton.h"
#include "screens/common/PlayerItem.h"

namespace engine {
class Button;
class Image;
class Text;
class RectTransform;
class ScrollRect;
class ParticleSystem;
struct PointerEventData;
}  // namespace engine

class GamePanel : public BasePanel {
public:
    // The run diamond counter's bump on every pickup and landing (scaled back to 1 in 0.2 s).
    static constexpr float kGoldBump = 1.35f;
    static constexpr float moveRate = 400;
    static constexpr engine::Color shadowColor{1, 0.32941177f, 0.98039216f, 1};
    static constexpr engine::Color blueShadow{0.44705883f, 0.7921569f, 0.95686275f, 1};
    static constexpr engine::Color greenShadow{0.05882353f, 0.88235295f, 0.6431373f, 1};
    static constexpr const char* playerPath = "Panel/UIItem/GamePlayerItem";

    ~GamePanel() override;
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;
    void Dispose() override;

    void ShowGuidState(bool state);
    void OnHandleStartBtn();
    void SetStarCount(int n);
    void SetSongName(const std::string& name);
    void OpenPop();
    void ClosePop();
    void OnPlayerItemClick(int id);
    void RefreshEquipPlayerState();
    void OnEquipPlayerBtn();
    void OnPauseBtn();
    void OnSettingBtn();

    // Message listeners.
    void OnHandleProgress(float p);
    void OnHandleHit(int count);
    void OnHandleFlyStar(int index);
    void OnHandlePlayDiamondAnimation();
    void OnHandleReplay() { IsReplay = true; }
    void OnHandleRevivalSuccess() { IsRevive = true; }
    void OnHandleLackUnlock() { RefreshPlayerList(); }
    void OnHandlePoint(int id);

    bool IsReplay = false;
    bool IsRevive = false;
    int lastStarCount = 0;
    bool showState = false;
    int selectPlayerId = 0;
    int ShowCount = 0;
    std::vector<std::unique_ptr<PlayerItem>> playerItemArr;

    // Widgets.
    engine::GameObject* startObj = nullptr;
    engine::Text* dragText = nullptr;
    engine::GameObject* guidTipObj = nullptr;
    engine::GameObject* guidSliderObj = nullptr;
    engine::Transform *handTrans = nullptr, *leftArrowTrans = nullptr, *rightArrowTrans = nullptr;
    engine::Transform* starTrans = nullptr;
    std::vector<engine::Image*> starArr;
    engine::Image* sliderImage = nullptr;
    engine::Image* sliderBG = nullptr;
    engine::Text* songName = nullptr;
    engine::Image* tipImage = nullptr;
    engine::Text* imageText = nullptr;
    engine::ParticleSystem* particle = nullptr;
    std::vector<engine::ParticleSystem*> particleArr;
    engine::Transform* goldTrans = nullptr;
    engine::Text* goldNum = nullptr;
    engine::Transform* diamondTrans = nullptr;
    engine::Text* scoreText = nullptr;
    engine::Vector3 scorePos;
    engine::GameObject* fragmentIcon = nullptr;
    engine::Transform* flyStarTrans = nullptr;
    engine::Button* settingBtn = nullptr;
    engine::Button* pauseBtn = nullptr;
    engine::Button* showPlayerBtn = nullptr;
    engine::Image* playerImage = nullptr;
    engine::Image* ballPoint = nullptr;
    engine::GameObject* showSceneBtn = nullptr;
    engine::GameObject* allDiamondObj = nullptr;
    engine::Text* allDiamondText = nullptr;
    engine::RectTransform* popTrans = nullptr;
    engine::Button *playerEquipBtn = nullptr, *sceneEquipBtn = nullptr;
    EquipButton playerEquip;
    engine::ScrollRect* shopScroll = nullptr;
    engine::GameObject *playerViewport = nullptr, *sceneViewport = nullptr;
    engine::RectTransform* playerContent = nullptr;
    engine::Button* hideBtn = nullptr;

    // The slider value the bar shows (the bar image's fill).
    float SliderValue() const;
    // The run diamond counter's scale (3 right after a punch, back to 1 in 0.2 s).
    float GoldScale() const;
    bool StartAreaWaiting() const;
    // The start area's centre in screen pixels, origin bottom-left (where a finger presses).
    engine::Vector2 StartAreaScreenPoint() const;

private:
    void FindWidgets();
    void BindEvents();
    void BuildPlayerItems();
    void RefreshPlayerList();
    void UpdateGoldNum();
    void UpdateHint();
    // Puts the landing badge (perfect star and streak) beside the ball, on the side of the
    // screen away from it, so it covers neither the ball, its tile nor the tiles ahead.
    void PlaceTip();
    bool ProjectBall(engine::Transform* onto, engine::Vector3& world) const;
    bool Owned(const PlayerInfo& info) const;
    engine::Tween popTweener;
    engine::Tween goldTween;
    engine::Tween tipTween;
    engine::Sequence tipSeq;
    float handDir = 1;
    int updateId = 0;
    bool listening = false;
};
