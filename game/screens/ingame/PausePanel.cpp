/*
 * Pauses a run with a choice between quitting at once and resuming after a countdown. The choice
 * box and the number are shown in turn, and PauseLogic reads the box's active flag to tell the two
 * phases apart. A single timer drives the count; when it ends the panel closes and the game
 * resumes, and each way out cancels it.
 */
#include "screens/ingame/PausePanel.h"

#include <cmath>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/UIPanelManager.h"
#include "gameplay/GameCtrl.h"
#include "screens/common/ScreenWidgets.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(PausePanel);

namespace {
constexpr const char* kName = "PausePanel";
}

int PausePanel::CountDownNumber(int seconds, float elapsed) {
    // Integer division drops the fraction, so the number changes on whole seconds. If TEN is 10, 3
    // seconds with 1.25 elapsed gives 12 / 10 = 1 and shows 2; at 3.0 elapsed the result is 0.
    return seconds - static_cast<int>(std::floor(static_cast<float>(TEN) * elapsed)) / TEN;
}

void PausePanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    quitBtn = Widget<Button>(r, "Anchor/BG/QuitBtn", kName);
    resumeBtn = Widget<Button>(r, "Anchor/BG/ResumeBtn", kName);
    pauseText = Widget<Text>(r, "Anchor/BG/Tip/Text", kName);
    resumeText = Widget<Text>(r, "Anchor/BG/ResumeBtn/Text", kName);
    quitText = Widget<Text>(r, "Anchor/BG/QuitBtn/Text", kName);
    timeText = Widget<Text>(r, "Anchor/Text", kName);
    bgTrans = Node(r, "Anchor/BG", kName);
    if (quitBtn) quitBtn->onClick.AddListener([this] { OnQuitBtn(); });
    if (resumeBtn) resumeBtn->onClick.AddListener([this] { OnResumeBtn(); });
}

void PausePanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(pauseText, Lang(TextId::Pause));
    SetText(quitText, Lang(TextId::Quit));
    SetText(resumeText, Lang(TextId::Resume));
}

void PausePanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    // Undoes what an earlier resume left behind: the count stops, the number hides and the choice
    // box returns.
    registerTime.Cancel();
    SetEnabled(timeText, false);
    SetActive(bgTrans, true);
    AdsManager::Instance().HideBannerAd(false);
}

void PausePanel::OnResumeBtn() {
    SetEnabled(timeText, true);
    // Shows the full count at once instead of waiting for the timer's first update.
    SetText(timeText, std::to_string(static_cast<int>(kCountDown)));
    SetActive(bgTrans, false);
    registerTime.Cancel();
    // The first callback ends the count, closing the panel before the game resumes; the second
    // rewrites the number from the elapsed time.
    registerTime = Timers::Register(
        kCountDown,
        [this] {
            registerTime.Cancel();
            UIPanelManager::Instance().ClosePanel(PanelType::PausePanel);
            GameCtrl::Instance().UpdateGameState(GameState::GameResume);
        },
        [this](float elapsed) {
            SetText(timeText, std::to_string(CountDownNumber(static_cast<int>(kCountDown), elapsed)));
        });
}

void PausePanel::OnQuitBtn() {
    registerTime.Cancel();
    UIPanelManager::Instance().ClosePanel(PanelType::PausePanel);
    GameCtrl::Instance().UpdateGameState(GameState::GameEnd);
}

void PausePanel::ClosePanel() {
    // Whoever closes the panel also stops the count, so the game cannot be resumed later by a
    // leftover timer.
    registerTime.Cancel();
    BasePanel::ClosePanel();
    AdsManager::Instance().HideBannerAd(true);
}

void PausePanel::Dispose() {
    // The timer's callbacks use this panel, so they must not outlive it.
    registerTime.Cancel();
    BasePanel::Dispose();
}
