#pragma once
// The chest overlay shared by the results screen's fragment chest and the music pass's
// prize chest: a chest of a type (1-3) drops in, waits to be tapped (or opens by itself
// 3 s after its tap hint shows), bursts open and shows its prize, then waits again and
// is collected by a tap or after 3 more seconds. The screen owns the prize rules:
// `onOpened` hears the prize as it shows, `onCollected` as it is collected (the overlay
// is hidden then). The prize is given to Show (already drawn, as the results screen does,
// which saves it as pending first) or drawn at the opening by `drawAtOpen`.
//
// The object tree below the overlay's root: "Box" (with "BXK (1)" body, "BXK (2)"
// bottom, "BXK (3)" lid), "GiftIcon" with its "Text", "DiamondBG" (glow behind a gold
// prize), "TipText" and "TH_EF_TreasureBox_001" (the burst). The root carries a Button:
// a tap anywhere on the overlay is a press on the chest.
#include <functional>
#include <string>
#include <string_view>

#include "data/ChestPrize.h"
#include "engine/tween/Timer.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

// The chest's three animations on its transforms: Enter (it drops in and lands), Idle
// (it breathes while it waits), Open (the lid flies off, the body shakes).
class ChestStatePlayer {
public:
    void Bind(engine::Transform* box, engine::Transform* lid);
    void Play(std::string_view state);
    const std::string& State() const { return state_; }
    void Stop();

private:
    engine::Transform* box_ = nullptr;
    engine::Transform* lid_ = nullptr;
    engine::Sequence anim_;
    std::string state_;
};

class ChestOverlay {
public:
    static constexpr float kHintDelay = 1, kAutoStep = 3, kBurstDelay = 0.8f;
    static constexpr int kTapToOpenText = 22, kTapToCollectText = 23;

    ~ChestOverlay();
    // Finds the widgets below `root` (errors name `screen` for a missing node).
    void Bind(engine::Transform* root, std::string_view screen);
    // Drops a chest of `chestType` that holds `prize` (or draws it at the opening).
    void Show(int chestType, ChestPrize prize = {});
    // Hides the overlay and stops its timers; an unfinished chest stays as it was saved.
    void Hide();
    bool Shown() const;

    // A press on the overlay (ignored while the hint is empty).
    void OnHandlePointDown();
    void OnHandleChestClick();
    void OnHandleChestClose();

    std::function<ChestPrize(int chestType)> drawAtOpen;
    std::function<void(ChestPrize)> onOpened, onCollected;

    int chestState = 0;     // 0 closed, 1 open (prize shown), 2 collected
    int chestAniState = 0;  // 0 at rest, 1 waiting for the player, 2 opening
    int curChestType = 1;
    ChestPrize gift;
    std::string giftCaption;
    ChestStatePlayer boxAni;

    engine::GameObject* chestMaskTrans = nullptr;
    engine::Image* boxImage = nullptr;
    engine::Image* boxBottomImage = nullptr;
    engine::Image* boxTopImage = nullptr;
    engine::Image* giftImage = nullptr;
    engine::Transform* giftImageTrans = nullptr;
    engine::Text* giftText = nullptr;
    engine::Image* diamonImage = nullptr;
    engine::Text* chestTipText = nullptr;
    engine::GameObject* openEffect = nullptr;

private:
    void PlayDelayCallBack();
    void OnHandleComplete();
    void ShowPrize();
    void SetTip(int textId);
    void KillAll();

    engine::Tween aniTweener, giftTween_, glowTween_, burstTween_;
    engine::Sequence giftSeq_;
    engine::Timer clickTimer;
    bool hintShown_ = false;
};
