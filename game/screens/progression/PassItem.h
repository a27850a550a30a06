#pragma once
// One level row of the music pass: its free and premium rewards, their claim buttons and
// lock icons, the level badge, the dark mask of a level not yet reached, and (on every row
// but the first) the top line with the video button that adds three stars.
#include <functional>
#include <string>

#include "data/PassData.h"
#include "data/PassItemList.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

class PassItem {
public:
    // Row callback codes to the pass screen.
    static constexpr int kGold = 3, kChest = 6, kShowUnlock = 10, kScrollToLevel = 11, kNothing = 12;
    // Claim callbacks: (side 0 free / 1 premium).
    using CallBack = std::function<void(int code, int value)>;

    PassItem(engine::GameObject* row, const PassItemList& data, CallBack callBack);
    ~PassItem();
    void RefreshItemState(const PassData& data, int curLv, bool show);
    void SetUnlockBtnState(bool state);
    void HideMask();
    void PlayShowSequence(int state);
    void RefreshLanguage();

    // What the view does for a claim: grant (type, value) of the pressed side.
    std::function<void(int type, int value)> grant;
    // The unlock button's press (a rewarded video for three stars).
    std::function<void()> unlockPressed;

    const int LVID;
    engine::Transform* itemTrans = nullptr;
    engine::GameObject* itemObj = nullptr;
    engine::GameObject* iconBGTrans = nullptr;
    engine::Image* maskImage = nullptr;
    engine::Image* freeIcon = nullptr;
    engine::Image* passIcon = nullptr;
    engine::Image* lvIcon = nullptr;
    engine::Image* freeLockState = nullptr;
    engine::Image* passLockState = nullptr;
    engine::Image* topLineImage = nullptr;
    engine::Button* freeClaimBtn = nullptr;
    engine::Button* adBtn = nullptr;
    engine::Button* passClaimBtn = nullptr;
    engine::Text* lvText = nullptr;
    engine::Text* freeText = nullptr;
    engine::Text* passText = nullptr;
    engine::Text* freeeClaimText = nullptr;
    engine::Text* passClaimText = nullptr;
    engine::Text* adUnlockText = nullptr;
    int freeType = -1, freeValue = 0, passType = -1, passValue = 0;
    CallBack callBack;
    engine::Sequence tweenSequence;
    engine::CanvasGroup* canvasGroup = nullptr;
    engine::CanvasGroup* btnFreeGroup = nullptr;
    engine::CanvasGroup* btnPassGroup = nullptr;

private:
    void ShowSide(bool premium);
    // A side whose claim button shows lifts its icon (smaller) and caption above the
    // button, so the button covers neither; without the button both are where they were.
    void LiftForClaim(bool premium, bool lifted);
    struct SideLayout {
        bool known = false;
        engine::Vector3 icon, text, iconScale{1, 1, 1};
    } layout_[2];
    void OnClaim(bool premium);
    engine::Tween fade_;
};
