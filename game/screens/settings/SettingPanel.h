#pragma once
// The settings screen: music and sound volume, drag sensitivity, vibration, endless mode
// (offered once some song has three stars), the language, the privacy and terms pages,
// rating the app, and the version. Every change is saved at once and applied where it
// matters. Opened from the HUD, the results screen and the home screen; the first two
// keep their banner through it ("OnHandleDontCloseBanner"). The rows sit in a vertical
// list, so a new row is one more child of "Anchor/List/Viewport/Content". Two rows set the
// audio offset: one opens the calibration screen ("Anchor/Calibration"), the other shows
// the saved offset with 5 ms nudges either way.
#include <string>

#include "frame/BasePanel.h"
#include "frame/Delegate.h"

namespace engine {
class Button;
class Slider;
class Text;
class Image;
}  // namespace engine
class CalibrationOverlay;

// The sensitivity slider (0..1) against the saved sensitivity (2..18).
struct SensitivityScale {
    static constexpr int minValue = 2;
    static constexpr float span = 16;
    static float Saved(float slider) { return static_cast<float>(minValue) + slider * span; }
    static float Slider(float saved) { return (saved - static_cast<float>(minValue)) * 0.0625f; }
};

class SettingPanel : public BasePanel {
public:
    ~SettingPanel() override;
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;

    void OnHandleMusicVolume(float v);
    void OnHandleSensitivity(float v);
    void OnVibrationBtn();
    void OnEndlessBtn();
    void OnNudge(int steps);
    // Shows the saved audio offset on its row.
    void ShowOffset();
    // The back key: closes the calibration screen when it shows; false when it did not.
    bool CloseCalibration();

    // Addresses of the two pages (build settings) and of the store page.
    static std::string PrivacyAddress();
    static std::string TermsAddress();
    static std::string StoreAddress();

    engine::Button* closeBtn = nullptr;
    engine::Button* vibrationBtn = nullptr;
    engine::Button* endlessBtn = nullptr;
    engine::GameObject* endlessObj = nullptr;
    engine::Button* privacyBtn = nullptr;
    engine::Button* termsBtn = nullptr;
    engine::Button* scoreBtn = nullptr;
    engine::Button* languageBtn = nullptr;
    engine::Text* languageName = nullptr;
    engine::Text* versionText = nullptr;
    engine::Slider* musicSlider = nullptr;
    engine::Slider* sensitivitySlider = nullptr;
    engine::Text* volumeText = nullptr;
    engine::Text* senText = nullptr;
    engine::Text* vibText = nullptr;
    engine::Text* endlessText = nullptr;
    engine::Text* priText = nullptr;
    engine::Text* termsText = nullptr;
    engine::Text* scoreText = nullptr;
    engine::Text* languageText = nullptr;
    engine::Button* calibrateBtn = nullptr;
    engine::Text* calibrateText = nullptr;
    engine::Text* offsetText = nullptr;
    engine::Text* offsetValue = nullptr;
    engine::Button* offsetMinusBtn = nullptr;
    engine::Button* offsetPlusBtn = nullptr;
    CalibrationOverlay* calibration = nullptr;
    int vibrationState = 1;
    int endlessState = 0;
    static constexpr int minValue = SensitivityScale::minValue;
    bool DontCloseBanner = false;

private:
    void ShowSwitch(engine::Button* b, int state);
    Delegate<> bannerListener_;
};
