/*
 * Connects each settings row to a handler that updates its control, saves through UserDataCtrl and
 * tells the part of the game concerned. OnAwaken finds the widgets and adds the listeners;
 * OnOpenPanel then loads the saved values, sending the sliders' values through the same handlers
 * as the player's drags. OnOpenPanel and ClosePanel are a pair: the display camera goes off in one
 * and on again in the other, and the banner call made on opening is reversed on closing unless
 * DontCloseBanner was set in between.
 */
#include "screens/settings/SettingPanel.h"

#include "audio/AudioManager.h"
#include "audio/LatencyCalibration.h"
#include "core/GameCommons.h"
#include "data/LanguageConfigManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/WebAddress.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/settings/CalibrationOverlay.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(SettingPanel);

namespace {
constexpr const char* kName = "SettingPanel";
constexpr const char* kContent = "Anchor/List/Viewport/Content/";

// A page that cannot be opened is only logged; the settings screen stays as it is.
void Open(const std::string& address) {
    std::string error;
    if (!WebAddress::Open(address, &error)) Log::Error("cannot open the page " + address + ": " + error);
}
}  // namespace

std::string SettingPanel::PrivacyAddress() { return ZIMVORA_PRIVACY_URL; }
std::string SettingPanel::TermsAddress() { return ZIMVORA_TERMS_URL; }
// On Android the market scheme leads to the store app, which finds the page by this app's own
// package id.
std::string SettingPanel::StoreAddress() { return "market://details?id=" + Device::packageId(); }

// The listener's callback captures this panel, so it has to be removed before the panel goes; a
// later broadcast would otherwise reach a destroyed object.
SettingPanel::~SettingPanel() { Messages::DontCloseBanner.Unlisten(bannerListener_); }

void SettingPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    const std::string c = kContent;
    closeBtn = Widget<Button>(r, "Anchor/CloseBtn", kName);
    vibrationBtn = Widget<Button>(r, c + "Vibration/OpenBtn", kName);
    endlessBtn = Widget<Button>(r, c + "Endless/OpenBtn", kName);
    endlessObj = Node(r, c + "Endless", kName);
    privacyBtn = Widget<Button>(r, c + "PrivacyBtn", kName);
    termsBtn = Widget<Button>(r, c + "TermsBtn", kName);
    scoreBtn = Widget<Button>(r, c + "ScoreBtn", kName);
    languageBtn = Widget<Button>(r, c + "LanguageBtn", kName);
    languageName = Widget<Text>(r, c + "LanguageBtn/Name", kName);
    versionText = Widget<Text>(r, c + "VersionBtn/Version", kName);
    musicSlider = Widget<Slider>(r, c + "VolumeSlider/Slider", kName);
    sensitivitySlider = Widget<Slider>(r, c + "SensitivitySlider/Slider", kName);
    volumeText = Widget<Text>(r, c + "VolumeSlider/Text", kName);
    senText = Widget<Text>(r, c + "SensitivitySlider/Text", kName);
    vibText = Widget<Text>(r, c + "Vibration/Text", kName);
    endlessText = Widget<Text>(r, c + "Endless/Text", kName);
    priText = Widget<Text>(r, c + "PrivacyBtn/Text", kName);
    termsText = Widget<Text>(r, c + "TermsBtn/Text", kName);
    scoreText = Widget<Text>(r, c + "ScoreBtn/Text", kName);
    languageText = Widget<Text>(r, c + "LanguageBtn/Text", kName);
    calibrateBtn = Widget<Button>(r, c + "CalibrateBtn", kName);
    calibrateText = Widget<Text>(r, c + "CalibrateBtn/Text", kName);
    offsetText = Widget<Text>(r, c + "AudioOffset/Text", kName);
    offsetValue = Widget<Text>(r, c + "AudioOffset/Value", kName);
    offsetMinusBtn = Widget<Button>(r, c + "AudioOffset/MinusBtn", kName);
    offsetPlusBtn = Widget<Button>(r, c + "AudioOffset/PlusBtn", kName);
    if (GameObject* overlay = Node(r, "Anchor/Calibration", kName)) {
        calibration = overlay->AddComponent<CalibrationOverlay>();
        // The offset row lies behind the overlay, and this callback redraws it as soon as a round
        // has saved a new offset.
        calibration->Bind([this] { ShowOffset(); });
        overlay->SetActive(false);
    }

    // Closing goes out as a message that SettingLogic::OnHandleCallBack answers, while the other
    // buttons act right here.
    if (closeBtn) closeBtn->onClick.AddListener([this] { SendBtnClickMessage(PanelBtnType::SettingPanel_CloseBtn); });
    if (vibrationBtn) vibrationBtn->onClick.AddListener([this] { OnVibrationBtn(); });
    if (endlessBtn) endlessBtn->onClick.AddListener([this] { OnEndlessBtn(); });
    if (languageBtn)
        languageBtn->onClick.AddListener([] { UIPanelManager::Instance().OpenPanel(PanelType::LanguagePanel); });
    if (privacyBtn) privacyBtn->onClick.AddListener([] { Open(PrivacyAddress()); });
    if (termsBtn) termsBtn->onClick.AddListener([] { Open(TermsAddress()); });
    if (scoreBtn) scoreBtn->onClick.AddListener([] { Open(StoreAddress()); });
    if (musicSlider) musicSlider->onValueChanged.AddListener([this](float v) { OnHandleMusicVolume(v); });
    if (calibrateBtn)
        calibrateBtn->onClick.AddListener([this] {
            if (calibration) calibration->Show();
        });
    // Both buttons share one handler; the sign gives the direction of the nudge.
    if (offsetMinusBtn) offsetMinusBtn->onClick.AddListener([this] { OnNudge(-1); });
    if (offsetPlusBtn) offsetPlusBtn->onClick.AddListener([this] { OnNudge(+1); });
    if (sensitivitySlider) sensitivitySlider->onValueChanged.AddListener([this](float v) { OnHandleSensitivity(v); });
    bannerListener_ = Delegate<>(this, "dont close banner", [this] { DontCloseBanner = true; });
    Messages::DontCloseBanner.Listen(bannerListener_);
}

void SettingPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(volumeText, Lang(TextId::Volume));
    SetText(languageText, Lang(TextId::Language));
    SetText(senText, Lang(TextId::Sensitivity));
    SetText(vibText, Lang(TextId::Vibration));
    SetText(priText, Lang(TextId::Privacy));
    SetText(termsText, Lang(TextId::Terms));
    SetText(scoreText, Lang(TextId::RateApp));
    SetText(endlessText, Lang(TextId::Endless));
    SetText(calibrateText, Lang(TextId::Calibration));
    SetText(offsetText, Lang(TextId::AudioOffset));
    // The offset's text contains a translated unit, so it has to be rebuilt along with the labels.
    ShowOffset();
    if (calibration) calibration->RefreshLanguage();
    // Also picks up a choice made on the language screen, whose OnClose refreshes the screens.
    SetText(languageName, LanguageConfigManager::Instance().GetLanguageName(UserDataCtrl::Instance().LanguageIndex()));
}

void SettingPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    AdsManager::Instance().HideBannerAd(false);
    SetText(versionText, "v " + Device::version());
    SetEnabled(GameCommons::DisplayCamera, false);
    auto& user = UserDataCtrl::Instance();
    SetActive(endlessObj, user.EndlessOpenState());
    // The two switch states are copied here, and the button handlers flip these copies.
    vibrationState = user.VibrationState();
    endlessState = user.EndlessState();
    ShowSwitch(vibrationBtn, vibrationState);
    ShowSwitch(endlessBtn, endlessState);
    // Applied (and saved back) through the handlers, so screen and save agree.
    OnHandleMusicVolume(user.SoundVolume());
    // The saved value is turned into a slider position and the handler turns it back: 10 gives (10
    // - 2) * 0.0625 = 0.5, and 2 + 0.5 * 16 is 10 again, so opening the screen does not shift the
    // setting.
    OnHandleSensitivity(SensitivityScale::Slider(user.Sensitivity()));
}

void SettingPanel::ShowSwitch(Button* b, int state) {
    // State 1 shows as on; every other value shows as off.
    if (b) SetSprite(b->gameObject()->GetComponent<Image>(), "SongPanel", state == 1 ? "open" : "close");
}

void SettingPanel::OnHandleMusicVolume(float v) {
    // This handler also listens to the slider's onValueChanged, so moving the slider here must not
    // raise that event again.
    if (musicSlider) musicSlider->SetValue(v, false);
    UserDataCtrl::Instance().UpdateSoundVolume(v);
    // The volume is read back from the user data rather than taken from v, so the sound follows
    // what was really stored.
    AudioManager::Instance().OnHandleVolume(UserDataCtrl::Instance().SoundVolume());
}

void SettingPanel::OnHandleSensitivity(float v) {
    if (sensitivitySlider) sensitivitySlider->SetValue(v, false);
    // The save holds the game's sensitivity, not the slider position: a slider at 0.25 is stored
    // as 2 + 0.25 * 16 = 6.
    UserDataCtrl::Instance().UpdateSensitivity(SensitivityScale::Saved(v));
}

void SettingPanel::OnVibrationBtn() {
    // Swaps 0 and 1 and relies on the state being one of them; a saved 2 would turn into -1.
    vibrationState = 1 - vibrationState;
    ShowSwitch(vibrationBtn, vibrationState);
    UserDataCtrl::Instance().UpdateVibrationState(vibrationState);
}

void SettingPanel::OnEndlessBtn() {
    endlessState = 1 - endlessState;
    ShowSwitch(endlessBtn, endlessState);
    UserDataCtrl::Instance().UpdateEndlessState(endlessState);
    // Sent after the save, so a listener that reads the user data finds the new state.
    Messages::Endless.BroadcastIfHeard();
}

void SettingPanel::OnNudge(int steps) {
    LatencyCalibration::Nudge(steps);
    // Redraws from the saved offset instead of adding the steps here, so the row shows what Nudge
    // really stored.
    ShowOffset();
}

void SettingPanel::ShowOffset() {
    SetText(offsetValue, CalibrationOverlay::OffsetText(LatencyCalibration::SavedOffset()));
}

bool SettingPanel::CloseCalibration() {
    if (!calibration || !calibration->shown()) return false;
    calibration->Hide();
    return true;
}

void SettingPanel::ClosePanel() {
    // Ends a round still running, so that it does not go on behind a closed screen; harmless to
    // the flow when the overlay is already hidden.
    if (calibration) calibration->Hide();
    BasePanel::ClosePanel();
    if (!DontCloseBanner) AdsManager::Instance().HideBannerAd(true);
    // The request to keep the banner lasts for one closing; the next visit needs the message
    // again.
    DontCloseBanner = false;
    SetEnabled(GameCommons::DisplayCamera, true);
}
