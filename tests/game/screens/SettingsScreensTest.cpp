// The settings and language screens in the real game: every row saves at once, and a
// language chosen re-localises every registered screen when the language screen closes.
#include "ResultsWorld.h"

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

}  // namespace
