#pragma once
// The loading screen: a three-second progress run at start-up (then the home screen, or the
// first run for a new player), and the progress of a song's download with a tip, a
// time-out notice and, after five seconds, a close button that abandons the download.
// Its listeners stay registered from creation on, so progress and time-out messages update
// the bar and the status line even while the screen is closed.
#include "engine/tween/Timer.h"
#include "engine/tween/Tween.h"
#include "frame/BasePanel.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class LoadingPanel : public BasePanel {
public:
    static constexpr float kStartupSeconds = 3.0f;
    static constexpr float kCloseButtonDelay = 5.0f;

    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;
    void Dispose() override;

    // 0 draws 1 or 2. The guide shows for a new player or index 1, the network tip for a
    // returning player and index 2.
    void RandomTipState(int index);
    void OnHandleOpenLoadingPanle();
    void OnHandleDownLoadProgress(float progress);
    void OnHandleTimeOut();
    void OnHandleCloseBtn();

    engine::Image* sliderImage = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::Text* tipText = nullptr;
    engine::GameObject* guideObj = nullptr;
    engine::GameObject* netObj = nullptr;
    engine::Text* titleText = nullptr;
    engine::Text *tapText = nullptr, *makeText = nullptr, *getText = nullptr;
    engine::Text *netTipText = nullptr, *orText = nullptr, *netTip1Text = nullptr, *netTip2Text = nullptr;
    engine::Timer timer;

    float Progress() const;
    bool CloseButtonShown() const;
    bool GuideShown() const;
    bool NetShown() const;

private:
    void OnStartupDone();
    engine::Tween startupTween;
    bool listening = false;
};
