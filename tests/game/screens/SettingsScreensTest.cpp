// The settings and language screens in the real game: every row saves at once, a
// language chosen re-localises every registered screen when the language screen closes,
// and the calibration rows measure and nudge the audio offset.
#include "ResultsWorld.h"

#include "audio/AudioManager.h"
#include "audio/LatencyCalibration.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "screens/settings/CalibrationOverlay.h"

#include "data/LanguageListManager.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/ingame/DiedPanel.h"
#include "screens/ingame/PausePanel.h"
#include "screens/settings/LanguagePanel.h"
#include "screens/settings/SettingPanel.h"

namespace {

class SettingsScreens : public ResultsWorld {
protected:
    void SetUp() override {
        ResultsWorld::SetUp();
        Until(4);
    }
    static std::string Text(int id) { return LanguageListManager::Instance().GetLanguageById(id); }
};

TEST_F(SettingsScreens, SlidersAndSwitchesSaveAtOnceAndTheSensitivityMapsTwoToEighteen) {
    auto& user = UserDataCtrl::Instance();
    UIPanelManager::Instance().OpenPanel(PanelType::SettingPanel);
    auto* v = View<SettingPanel>(PanelType::SettingPanel);
    ASSERT_NE(v, nullptr);
    // Opened with the defaults: the sensitivity 8 shows as 0.375.
    EXPECT_FLOAT_EQ(v->sensitivitySlider->value(), 0.375f);
    const struct { float slider, saved; } ends[] = {{0, 2}, {1, 18}, {0.5f, 10}};
    for (const auto& c : ends) {
        v->sensitivitySlider->SetValue(c.slider);
        EXPECT_FLOAT_EQ(user.Sensitivity(), c.saved) << c.slider;
    }
    v->musicSlider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(user.SoundVolume(), 0.25f);
    const int vib = user.VibrationState();
    v->vibrationBtn->onClick.Invoke();
    EXPECT_EQ(user.VibrationState(), 1 - vib);
    // No song with three stars yet: no endless row.
    EXPECT_FALSE(v->endlessObj->activeSelf());
    v->privacyBtn->onClick.Invoke();
    v->scoreBtn->onClick.Invoke();
    ASSERT_TRUE(Report().contains("urls"));
    EXPECT_EQ(Report()["urls"][0]["url"], SettingPanel::PrivacyAddress());
    EXPECT_EQ(Report()["urls"][1]["url"], "market://details?id=com.morvane.zimvora");
}

TEST_F(SettingsScreens, ALanguageReLocalisesEveryRegisteredScreenWhenTheLanguageScreenCloses) {
    auto& ui = UIPanelManager::Instance();
    // Screens built and closed before the change, and one still open behind.
    ui.OpenPanel(PanelType::DiedPanel);
    ui.ClosePanel(PanelType::DiedPanel);
    ui.OpenPanel(PanelType::PausePanel);
    ui.ClosePanel(PanelType::PausePanel);
    ui.OpenPanel(PanelType::SettingPanel);
    ui.OpenPanel(PanelType::LanguagePanel);
    auto* lang = View<LanguagePanel>(PanelType::LanguagePanel);
    ASSERT_EQ(lang->itemArr.size(), 10u);
    int ticked = 0;
    for (auto& row : lang->itemArr) ticked += row->Selected();
    EXPECT_EQ(ticked, 1);
    EXPECT_TRUE(lang->itemArr[0]->Selected());  // English, as saved

    lang->itemArr[8]->itemBtn->onClick.Invoke();  // Russian
    EXPECT_EQ(UserDataCtrl::Instance().LanguageIndex(), 9);
    EXPECT_EQ(lang->languageText->text(), Text(44));  // this screen's title at once
    auto* settings = View<SettingPanel>(PanelType::SettingPanel);
    EXPECT_EQ(settings->volumeText->text(), LanguageListManager::Instance().GetLanguageById(45, 1))
        << "not before closing";

    lang->closeBtn->onClick.Invoke();
    EXPECT_FALSE(Open(PanelType::LanguagePanel));
    EXPECT_EQ(settings->volumeText->text(), Text(45));
    EXPECT_EQ(settings->senText->text(), Text(46));
    EXPECT_EQ(settings->languageName->text(), "Русский");
    EXPECT_EQ(View<DiedPanel>(PanelType::DiedPanel)->titleText->text(), Text(54));
    EXPECT_EQ(View<PausePanel>(PanelType::PausePanel)->quitText->text(), Text(133));
    EXPECT_NE(Text(45), LanguageListManager::Instance().GetLanguageById(45, 1));
}

TEST_F(SettingsScreens, CalibrationTapsSaveTheirOffsetShowItOnTheRowAndHandTheMusicBack) {
    LatencyCalibration::ForgetCache();
    auto& ui = UIPanelManager::Instance();
    ui.OpenPanel(PanelType::SettingPanel);
    Frames(1);  // the list lays its rows out
    auto* v = View<SettingPanel>(PanelType::SettingPanel);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->calibration, nullptr);
    engine::AudioSource* music = AudioManager::Instance().audioSource.Get();
    ASSERT_NE(music, nullptr);
    const std::shared_ptr<engine::AudioClip> before = music->clip;
    const bool playingBefore = music->isPlaying;
    EXPECT_EQ(v->offsetValue->text(), CalibrationOverlay::OffsetText(0));

    Press(PanelType::SettingPanel, "Anchor/List/Viewport/Content/CalibrateBtn");
    ASSERT_TRUE(v->calibration->shown());
    ASSERT_TRUE(v->calibration->running());
    EXPECT_NE(static_cast<std::shared_ptr<engine::AudioClip>>(music->clip), before) << "the metronome plays";

    // The player hears each click 60 ms late and taps then, anywhere on the screen; the
    // lead-in taps are left out.
    constexpr double late = 0.060;
    for (int k = 1; k < LatencyCalibration::kClicks; ++k) {
        const double at = LatencyCalibration::ClickTime(k) + late;
        for (int i = 0; i < 1000 && music->GetTime() < at; ++i) Frames(1);
        engine::Input::InjectPointerDown(120, 300);
        engine::Input::InjectPointerUp(120, 300);
        Frames(1);
    }
    for (int i = 0; i < 120 && v->calibration->running(); ++i) Frames(1);
    ASSERT_FALSE(v->calibration->running());
    const double saved = LatencyCalibration::SavedOffset();
    // Each tap is injected in the first frame past its moment and read at its time stamp,
    // not at the next frame that applies it: within a frame of the delay, never a frame more.
    EXPECT_GE(saved, late - 0.001);
    EXPECT_LE(saved, late + 1.0 / 60 + 0.001);
    EXPECT_EQ(v->calibration->countText->text().find(
                  std::to_string(LatencyCalibration::kClicks - LatencyCalibration::kLeadIn)) != std::string::npos,
              true)
        << v->calibration->countText->text();
    EXPECT_NE(v->calibration->resultText->text().find(CalibrationOverlay::OffsetText(saved)), std::string::npos);
    EXPECT_EQ(v->offsetValue->text(), CalibrationOverlay::OffsetText(saved)) << "the row follows at once";
    EXPECT_EQ(static_cast<std::shared_ptr<engine::AudioClip>>(music->clip), before) << "the music is handed back";
    EXPECT_EQ(static_cast<bool>(music->isPlaying), playingBefore);

    // Done closes the calibration, not the settings; the nudges move the offset by 5 ms
    // and are saved.
    Press(PanelType::SettingPanel, "Anchor/Calibration/BG/DoneBtn");
    EXPECT_FALSE(v->calibration->shown());
    EXPECT_TRUE(Open(PanelType::SettingPanel));
    Press(PanelType::SettingPanel, "Anchor/List/Viewport/Content/AudioOffset/PlusBtn");
    Press(PanelType::SettingPanel, "Anchor/List/Viewport/Content/AudioOffset/PlusBtn");
    Press(PanelType::SettingPanel, "Anchor/List/Viewport/Content/AudioOffset/MinusBtn");
    EXPECT_NEAR(LatencyCalibration::SavedOffset(), saved + 0.005, 1e-9);
    EXPECT_EQ(v->offsetValue->text(), CalibrationOverlay::OffsetText(saved + 0.005));
    LatencyCalibration::ForgetCache();
    EXPECT_NEAR(LatencyCalibration::SavedOffset(), saved + 0.005, 1e-9) << "read back from the store";
}

TEST_F(SettingsScreens, BackClosesACalibrationEarlyWithoutChangingTheOffsetThenTheSettings) {
    LatencyCalibration::ForgetCache();
    LatencyCalibration::SaveOffset(0.020);
    auto& ui = UIPanelManager::Instance();
    ui.OpenPanel(PanelType::SettingPanel);
    Frames(1);
    auto* v = View<SettingPanel>(PanelType::SettingPanel);
    engine::AudioSource* music = AudioManager::Instance().audioSource.Get();
    const std::shared_ptr<engine::AudioClip> before = music->clip;
    Press(PanelType::SettingPanel, "Anchor/List/Viewport/Content/CalibrateBtn");
    ASSERT_TRUE(v->calibration->running());
    // Taps 100 ms late on a few clicks, then the back key half way through.
    for (int k = LatencyCalibration::kLeadIn; k < LatencyCalibration::kLeadIn + 7; ++k) {
        for (int i = 0; i < 1000 && music->GetTime() < LatencyCalibration::ClickTime(k) + 0.1; ++i) Frames(1);
        engine::Input::InjectPointerDown(120, 300);
        engine::Input::InjectPointerUp(120, 300);
        Frames(1);
    }
    engine::Input::InjectKeyPress(engine::KeyCode::Escape);
    Frames(2);
    EXPECT_FALSE(v->calibration->shown());
    EXPECT_FALSE(v->calibration->running());
    EXPECT_TRUE(Open(PanelType::SettingPanel)) << "the back key closed only the calibration";
    EXPECT_EQ(static_cast<std::shared_ptr<engine::AudioClip>>(music->clip), before);
    EXPECT_NEAR(LatencyCalibration::SavedOffset(), 0.020, 1e-9) << "an unfinished calibration saves nothing";
    EXPECT_EQ(v->offsetValue->text(), CalibrationOverlay::OffsetText(0.020));
    engine::Input::InjectKeyPress(engine::KeyCode::Escape);
    Frames(2);
    EXPECT_FALSE(Open(PanelType::SettingPanel));
}

}  // namespace
