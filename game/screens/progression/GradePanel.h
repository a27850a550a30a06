#pragma once
// The rating prompt: one to five stars; confirm records that the player has rated (five
// stars also open the store page), "no" and close leave it unrecorded so it may come again.
#include <vector>

#include "engine/tween/Tween.h"
#include "frame/BasePanel.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class GradePanel : public BasePanel {
public:
    ~GradePanel() override;
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;

    void OnStar(int k);
    void RefreshStars();
    void OnConfirm();
    void OnNo();
    void OnClose();

    engine::Button* closeBtn = nullptr;
    engine::Button* noBtn = nullptr;
    engine::Button* confirmBtn = nullptr;
    engine::Transform* anchorTrans = nullptr;
    engine::Button* starBtns[5] = {};
    std::vector<engine::Image*> starArr;
    int starCount = 0;
    engine::Text* titleText = nullptr;
    engine::Text* tipText = nullptr;
    engine::Text* rateText = nullptr;

private:
    engine::Sequence popIn_;
};
