#pragma once
// The daily sign-in: seven day cells, a claim button and, on the gold days that offer it,
// a rewarded-video button for twice the gold. The reward is credited and saved by
// SignIn::Claim before the screen closes and the home screen flies the gold in.
#include <vector>

#include "engine/tween/Tween.h"
#include "frame/BasePanel.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

struct SignItem {
    int ItemID = 0;
    engine::Transform* itemTrans = nullptr;
    engine::Button* itemBtn = nullptr;
    engine::GameObject* maskTrans = nullptr;
    engine::GameObject* redPointTrans = nullptr;
    engine::Text* titleText = nullptr;
    engine::Text* signName = nullptr;
    void RefreshSignItem(int signDay, bool newDay);
};

class SignPanel : public BasePanel {
public:
    ~SignPanel() override;
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;

    void RefreshSignBtn();
    void OnHandleSignItem(int index);
    void OnHandleGetBtn();
    void OnHandleADBtn();
    void OnHandleCloseBtn();
    // The video's reward: the doubled gold, if today is still unclaimed.
    void OnVideoReward();

    engine::Transform* anchorTrans = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::Button* adBtn = nullptr;
    engine::Button* getBtn = nullptr;
    engine::Text* btnText = nullptr;
    engine::Text* adText = nullptr;
    engine::Transform* littleTrans = nullptr;
    engine::Transform* bigTrans = nullptr;
    engine::Text* titleText = nullptr;
    std::vector<SignItem> signItemArr;
    int curSignDay = 0;

private:
    void AfterClaim(int claimedDays);
    void NoSign();
    engine::Sequence popIn_;
};
