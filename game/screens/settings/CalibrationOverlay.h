#pragma once
// The audio calibration screen over the settings list: a metronome plays, the player taps
// anywhere on each click, a pulse answers every tap that counted, a bar shows how far the
// metronome has got; at the end the median offset is saved and shown (or the player is
// told there were too few taps and the offset stays). "Again" starts over, "Done" and the
// close button go back to the settings; closing early changes nothing.
//
// The clicks themselves are never shown: a visual beat would let the player tap to the
// picture rather than to the sound, and the offset would measure the wrong thing.
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Button;
class Text;
class Transform;
class RectTransform;
}  // namespace engine
class CalibrationSession;

class CalibrationOverlay : public engine::Component {
public:
    CalibrationOverlay() { wantsUpdate = true; }
    const char* TypeName() const override { return "CalibrationOverlay"; }

    // Finds the widgets below the overlay's object; `onSaved` runs whenever a new offset
    // was saved.
    void Bind(std::function<void()> onSaved);
    void Show();  // shows the overlay and starts a session
    void Hide();  // cancels a running session and hides the overlay
    bool shown() const;
    bool running() const;
    void RefreshLanguage();
    void Update() override;

    // "+45 ms", "0 ms", "-10 ms" in the player's language.
    static std::string OffsetText(double seconds);

    engine::Text* titleText = nullptr;
    engine::Text* tipText = nullptr;
    engine::Text* countText = nullptr;
    engine::Text* resultText = nullptr;
    engine::Button* againBtn = nullptr;
    engine::Button* doneBtn = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::Text* againText = nullptr;
    engine::Text* doneText = nullptr;
    engine::RectTransform* pulse = nullptr;
    engine::RectTransform* fill = nullptr;

private:
    void Begin();  // a new session
    void Finished(std::optional<double> result);
    void ShowCount(int taps);
    CalibrationSession* session_ = nullptr;
    std::function<void()> onSaved_;
    std::optional<std::optional<double>> outcome_;  // set once a session has ended
    int shownTaps_ = -1;
    float pulseScale_ = 1;
};
