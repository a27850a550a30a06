/*
 * Drives one progress bar from two sources: a timed start-up fill and the progress messages of a
 * download. Opening the screen empties the bar and arms a timer that later reveals the close
 * button. The start-up message cancels that timer and runs the fill, whose end picks the next
 * screen, so it has to come after the opening. Cancelling broadcasts the cancel, resets the game
 * state and closes the screen.
 */
#include "screens/ingame/LoadingPanel.h"

#include "core/GameOptions.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Random.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameLoop.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(LoadingPanel);

namespace {
constexpr const char* kName = "LoadingPanel";
}

void LoadingPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    sliderImage = Widget<Image>(r, "Anchor/Loading/Image", kName);
    closeBtn = Widget<Button>(r, "Anchor/CloseBtn", kName);
    tipText = Widget<Text>(r, "Anchor/Text", kName);
    guideObj = Node(r, "Anchor/BG/Guide", kName);
    netObj = Node(r, "Anchor/BG/Net", kName);
    titleText = Widget<Text>(r, "Anchor/BG/Tips/Text", kName);
    tapText = Widget<Text>(r, "Anchor/BG/Guide/Tap", kName);
    makeText = Widget<Text>(r, "Anchor/BG/Guide/Make", kName);
    getText = Widget<Text>(r, "Anchor/BG/Guide/Get", kName);
    netTipText = Widget<Text>(r, "Anchor/BG/Net/Tip", kName);
    orText = Widget<Text>(r, "Anchor/BG/Net/or", kName);
    netTip1Text = Widget<Text>(r, "Anchor/BG/Net/Tip1", kName);
    netTip2Text = Widget<Text>(r, "Anchor/BG/Net/Tip2", kName);
    // Gives the two tip pages a definite state before the first opening: index 1 shows the guide
    // to every player.
    RandomTipState(1);
    if (closeBtn) closeBtn->onClick.AddListener([this] { OnHandleCloseBtn(); });
    Messages::OpenLoadingPanle.Listen(Action(this, &LoadingPanel::OnHandleOpenLoadingPanle));
    Messages::DownLoadProgress.Listen(Delegate<float>(this, &LoadingPanel::OnHandleDownLoadProgress));
    Messages::TimeOut.Listen(Action(this, &LoadingPanel::OnHandleTimeOut));
    // Lets Dispose remove the listeners once and skip them if OnAwaken never ran or they are
    // already gone.
    listening = true;
}

void LoadingPanel::RandomTipState(int index) {
    if (index == 0) index = Random::Range(1, 3);  // 1 or 2
    const bool isNew = UserDataCtrl::Instance().IsNewPlayer();
    // For index 1 or 2 exactly one page shows. With index 2 a returning player gets the network
    // tip, while a new player still gets the guide.
    SetActive(guideObj, isNew || index == 1);
    SetActive(netObj, !isNew && index == 2);
}

void LoadingPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(titleText, Lang(TextId::LoadingTitle));
    SetText(tapText, Commas(Lang(TextId::GuideTap)));
    SetText(makeText, Commas(Lang(TextId::GuideMake)));
    SetText(getText, Commas(Lang(TextId::GuideGet)));
    SetText(netTipText, Commas(Lang(TextId::NetTip)));
    SetText(orText, Commas(Lang(TextId::NetTipOr)));
    SetText(netTip1Text, Commas(Lang(TextId::NetTip1)));
    SetText(netTip2Text, Lang(TextId::NetTip2));
}

void LoadingPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    RandomTipState(0);
    if (sliderImage) sliderImage->fillAmount = 0;
    SetEnabled(tipText, true);
    SetText(tipText, Lang(TextId::LoadingStatus));
    SetActive(closeBtn, false);
    // A timer left from an earlier opening would reveal the close button too soon, before this
    // opening's five seconds are over.
    timer.Cancel();
    timer = Timers::Register(kCloseButtonDelay, [this] { SetActive(closeBtn, true); });
}

// Turns the opened screen into the start-up run: no close button will appear, and the guide
// replaces the randomly drawn tip.
void LoadingPanel::OnHandleOpenLoadingPanle() {
    timer.Cancel();
    RandomTipState(1);
    // A repeated message would otherwise leave two tweens writing the bar, and OnStartupDone would
    // run twice.
    startupTween.Kill();
    // The linear ease makes the bar a plain clock: after 1.5 of the 3 seconds it stands at 0.5.
    startupTween = Tweens::Float(0, 1, kStartupSeconds,
                                 [this](float v) {
                                     if (sliderImage) sliderImage->fillAmount = v;
                                 })
                       .SetEase(Ease::Linear)
                       .OnComplete([this] { OnStartupDone(); });
    // A returning player's home screen opens when the bar is full: its pages go on the GPU
    // meanwhile.
    if (!GameOptions::Current().song && !UserDataCtrl::Instance().IsNewPlayer())
        UIPanelManager::Instance().PrefetchTextures(PanelType::SongPanel);
}

// Chooses what follows the start-up fill: the requested song, the home screen for a returning
// player, or the first run for a new one.
void LoadingPanel::OnStartupDone() {
    // A song asked for on the command line (--song) is already being readied in place of
    // the home screen or the first run; while its music is still on its way the screen
    // stays, showing that download, and closes as any song download's does.
    if (GameOptions::Current().song) {
        // Both conditions must hold for the screen to stay: the game is in GameReady and the music
        // has not arrived. In any other state there is no download to wait for, so the screen
        // closes.
        const bool waiting =
            GameCtrl::Instance().curState == GameState::GameReady && !PlayerManager::Instance().AudioReady();
        if (!waiting) UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);
        // Leaves before the normal route, which would open the home screen or start the first run
        // over the requested song.
        return;
    }
    UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);
    if (!UserDataCtrl::Instance().IsNewPlayer())
        UIPanelManager::Instance().OpenPanel(PanelType::SongPanel);
    else
        GameCtrl::Instance().UpdateGameState(GameState::GameReady);
}

// The value goes to the bar unscaled, so 0.25 fills a quarter of it; the start-up tween writes the
// same field.
void LoadingPanel::OnHandleDownLoadProgress(float progress) {
    if (sliderImage) sliderImage->fillAmount = progress;
}

void LoadingPanel::OnHandleTimeOut() {
    // Only the status line changes. The download is not abandoned here, and the close button still
    // follows its own timer.
    SetText(tipText, Lang(TextId::LoadingTimeOut));
    // The status line's notices, for headless sessions to check what the player was told.
    engine::Report::Append("loadingTips", {{"t", Time::time()}, {"text", static_cast<int>(TextId::LoadingTimeOut)}});
}

// Also reached from the back key through LoadingLogic. Listeners hear of the cancel first, then
// the game state is reset, and the screen closes last.
void LoadingPanel::OnHandleCloseBtn() {
    Metrics("song_down_fail", "error_message", "user cancle");
    Messages::Cancle.BroadcastIfHeard();
    GameCtrl::Instance().ResetGameState();
    UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);
}

void LoadingPanel::ClosePanel() {
    BasePanel::ClosePanel();
    // Stops a pending reveal, so the close button is not switched on after the screen has closed.
    timer.Cancel();
}

void LoadingPanel::Dispose() {
    // The timer and tween callbacks hold this panel's pointer, so both are stopped before the base
    // class tears the panel down.
    timer.Cancel();
    startupTween.Kill();
    if (listening) {
        // Each delegate is built again from the same object and method as in OnAwaken, which is
        // how Unlisten identifies the one to remove.
        Messages::OpenLoadingPanle.Unlisten(Action(this, &LoadingPanel::OnHandleOpenLoadingPanle));
        Messages::DownLoadProgress.Unlisten(Delegate<float>(this, &LoadingPanel::OnHandleDownLoadProgress));
        Messages::TimeOut.Unlisten(Action(this, &LoadingPanel::OnHandleTimeOut));
        listening = false;
    }
    BasePanel::Dispose();
}

float LoadingPanel::Progress() const { return sliderImage ? sliderImage->fillAmount : 0; }
// Reads the button's own flag and ignores its parents, whereas LoadingLogic's back key check needs
// the whole hierarchy active.
bool LoadingPanel::CloseButtonShown() const { return closeBtn && closeBtn->gameObject()->activeSelf(); }
bool LoadingPanel::GuideShown() const { return guideObj && guideObj->activeSelf(); }
bool LoadingPanel::NetShown() const { return netObj && netObj->activeSelf(); }
