#pragma once
// The death screen: a free revive offered for five seconds (a count-down number and a
// radial fill from full to empty), how far into the song the player got (a bar with the
// share of the song and the stars earned on their thirds of it), and for returning players
// a button to decline it.
#include <vector>

#include "frame/BasePanel.h"

namespace engine {
class Button;
class Image;
class Text;
class RectTransform;
}  // namespace engine

class DiedPanel : public BasePanel {
public:
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;

    // Count-down display after `elapsed` of `seconds`.
    void ShowTime(int number, float fill);
    // How far the run got: `progress` 0..1 of the song, `stars` earned (0..3).
    void ShowProgress(float progress, int stars);

    engine::Button* recoverBtn = nullptr;
    engine::Text* timeText = nullptr;
    engine::Image* progressImage = nullptr;
    engine::Button* noBtn = nullptr;
    engine::GameObject* goldBtn = nullptr;
    bool IsNewPlayer = true;
    engine::Image* adImage = nullptr;
    engine::RectTransform* dieTrans = nullptr;
    engine::Text* titleText = nullptr;
    engine::Text* secondText = nullptr;
    engine::Text* thankText = nullptr;
    engine::Text* freeText = nullptr;
    engine::Text* progressText = nullptr;
    engine::Image* progressFill = nullptr;
    std::vector<engine::Image*> progressStars;

private:
    float shownProgress_ = 0;
};
