#pragma once
// The desktop rewarded video on screen: a full-screen clip (a neon ball hopping over a
// scrolling track under turning light rays, an equaliser pulsing to its soundtrack), a
// count-down to the reward and a close button. Built from "Panel/AdVideo" on the topmost
// UI layer by DesktopAdService, which it tells when the clip was seen (`onShown`), when
// it played to its end (`onEnded`, the reward) and when it was closed (`onClosed`, after
// or before the end). It removes itself once closed; a finished clip closes by itself
// after a short "reward earned" line.
#include <functional>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Text;
class Button;
class Image;
class Transform;
}  // namespace engine

class AdVideoScreen : public engine::Component {
public:
    const char* TypeName() const override { return "AdVideoScreen"; }
    static constexpr const char* kTemplate = "Panel/AdVideo";
    static constexpr float kLingerSeconds = 1.5f;  // the "reward earned" line before closing

    // Builds the screen under `layer` and starts the clip.
    static AdVideoScreen* Open(engine::Transform* layer, float clipSeconds);

    std::function<void()> onShown, onEnded, onClosed;

    AdVideoScreen() { wantsUpdate = true; }
    void Update() override;
    void OnDestroy() override;

    // The close button: before the end the reward is lost.
    void Close();
    bool Ended() const { return ended_; }
    float Elapsed() const { return elapsed_; }
    engine::Button* closeButton() const { return closeBtn_; }
    engine::Text* countText() const { return countText_; }

private:
    void Find();
    void Animate();
    void RefreshTexts();

    float clipSeconds_ = 5;
    float elapsed_ = 0;
    bool shown_ = false, ended_ = false, closed_ = false;
    float endedAt_ = 0;
    int shownCount_ = -1;
    engine::Text* titleText_ = nullptr;
    engine::Text* countText_ = nullptr;
    engine::Text* doneText_ = nullptr;
    engine::Text* tagText_ = nullptr;
    engine::Button* closeBtn_ = nullptr;
    engine::Image* progress_ = nullptr;
    engine::Transform* rays_ = nullptr;
    engine::Transform* ball_ = nullptr;
    engine::Transform* glow_ = nullptr;
    std::vector<engine::Transform*> tiles_, bars_;
};
