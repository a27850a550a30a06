#pragma once
// The reward dialog: one reward another screen has just granted or offers. The sender
// opens the dialog and then names the reward with "OnHandleRewardID"(id, kind):
//   0 a song (gained), 1 a ball skin (gained), 2 a scenery theme, 3 a song to play and
//   4 a song to buy and play (both with theme 4), 5 an amount of gold (the id).
// Receive puts it to use at once: a run of the song, or the skin or theme equipped and a
// run of the last song; gold goes back to the sender ("OnHandleRewardDiamond"), which
// happens on close as well. The close button appears after 4 seconds.
#include "engine/tween/Tween.h"
#include "frame/BasePanel.h"
#include "frame/Delegate.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class RewardPanel : public BasePanel {
public:
    static constexpr float kCloseDelay = 4;

    ~RewardPanel() override;
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;
    void Dispose() override;

    void OnHandleRewardID(int id, int kind);
    void OnHandleShowEffect();
    void OnReceive();
    void OnClose();

    engine::GameObject* songBG = nullptr;
    engine::Image* songIcon = nullptr;
    engine::Button* receiveBtn = nullptr;
    engine::Text* receiveText = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::Text* songName = nullptr;
    engine::Text* titleText = nullptr;
    engine::Transform* effectTrans = nullptr;
    engine::GameObject* handEffectTrans = nullptr;
    int rewardId = -1;
    int rewardType = -1;
    engine::Tween showTweener;

private:
    void Unlisten();
    Delegate<int, int> rewardListener_;
    Delegate<> effectListener_;
    engine::Sequence popIn_;
    bool listening_ = false;
};
