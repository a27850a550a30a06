#pragma once
// The pause screen: quit the song, or resume it after a three-second count-down (3, 2, 1)
// in game time. Shows the banner while open.
#include "engine/tween/Timer.h"
#include "frame/BasePanel.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class PausePanel : public BasePanel {
public:
    static constexpr int TEN = 10;
    static constexpr float kCountDown = 3;

    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;
    void Dispose() override;

    void OnResumeBtn();
    void OnQuitBtn();
    // The number shown after `elapsed` seconds of a count-down of `seconds`.
    static int CountDownNumber(int seconds, float elapsed);

    engine::Button* quitBtn = nullptr;
    engine::Button* resumeBtn = nullptr;
    engine::Text* pauseText = nullptr;
    engine::Text* resumeText = nullptr;
    engine::Text* quitText = nullptr;
    engine::Text* timeText = nullptr;
    engine::Timer registerTime;
    engine::GameObject* bgTrans = nullptr;
};
