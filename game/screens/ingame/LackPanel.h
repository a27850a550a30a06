#pragma once
// The unlock-by-video dialog, offered when the player cannot afford a song (type 1), a ball
// skin (2) or a scenery theme (3). "OnHandleLackType"(type, id, origin) sets it up; the
// claim button plays a rewarded video and, once it is granted, unlocks the item: a song
// starts at once, a ball or a theme is equipped and the skins lists are told to refresh.
// Origin: 0 a song row or the home screen's recommended song, 1 the skins list, 2 the HUD.
#include "frame/BasePanel.h"
#include "frame/Delegate.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class LackPanel : public BasePanel {
public:
    ~LackPanel() override;
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;

    void OnHandleLackType(int type, int id, int origin);
    void OnClaim();
    // What the granted reward does (the video's callback).
    void OnRewarded(int type, int id);

    engine::Button* closeBtn = nullptr;
    engine::Button* claimBtn = nullptr;
    engine::Image* musicIcon = nullptr;
    engine::Text* musicName = nullptr;
    engine::Image* borderImage = nullptr;
    engine::Text* adTip = nullptr;
    engine::Text* ballADTip = nullptr;
    int curType = -1;
    int curId = -1;
    int panelState = -1;
    engine::Text* titleText = nullptr;
    engine::Text* claimText = nullptr;

private:
    Delegate<int, int, int> lackListener_;
};
