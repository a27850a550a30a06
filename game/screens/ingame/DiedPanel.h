#pragma once
// The death screen: a free revive offered for five seconds (a count-down number and a
// radial fill from full to empty), and for returning players a button to decline it.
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
};
