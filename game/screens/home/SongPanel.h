#pragma once
// The home screen, in its first small form: the game's title, the player's diamonds and a
// play button that starts the song the player should play next (the last one played).
#include "frame/BasePanel.h"
#include "frame/Delegate.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class SongPanel : public BasePanel {
public:
    ~SongPanel() override;
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void RefreshGold();

    engine::Text* titleText = nullptr;
    engine::Text* goldText = nullptr;
    engine::Text* songName = nullptr;
    engine::Button* playBtn = nullptr;
    engine::Text* playText = nullptr;

private:
    Delegate<> goldListener_;
};
