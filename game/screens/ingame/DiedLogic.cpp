/*
 * Runs the revive offer from opening to outcome. OpenPanel starts a timer whose ticks drive
 * DiedPanel::ShowTime; it ends through a revive click, or through EndWithoutRevive on a decline or
 * when time runs out. Both outcomes cancel the timer before closing the panel, so one offer cannot
 * also time out. The timer's callbacks hold `this`, which is why closing, disposing and
 * destruction cancel it too.
 */
#include "screens/ingame/DiedLogic.h"

#include <cmath>

#include "core/ResettableGlobals.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/ingame/DiedPanel.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_LOGIC(DiedLogic);

DiedLogic::~DiedLogic() { registerTime.Cancel(); }

void DiedLogic::RegisterPanel() { diedPanel = dynamic_cast<DiedPanel*>(uiPanel.get()); }

void DiedLogic::OpenPanel() {
    BaseLogic::OpenPanel();
    registerTime.Cancel();
    if (diedPanel) diedPanel->ShowTime(static_cast<int>(kCountDown), 1);
    registerTime = Timers::Register(
        kCountDown, [this] { EndWithoutRevive(); },
        [this](float elapsed) {
            // Integer division by TEN keeps whole seconds only: at 1.25 s, floor(12.5) is 12 and
            // 12 / 10 is 1, so 4 is shown with the fill at 0.75.
            const int n = static_cast<int>(kCountDown) - static_cast<int>(std::floor(TEN * elapsed)) / TEN;
            if (diedPanel) diedPanel->ShowTime(n, 1 - elapsed / kCountDown);
        });
    const std::string song = PlayerManager::Instance().PlayingSongName;
    Metrics("revival_enter", "songname", song);
    Tracking("revival_enter", "song_name=" + TrackingSafe(song));
}

void DiedLogic::OnHandleCallBack(PanelBtnType type) {
    if (type == PanelBtnType::DiePanel_RestartBtn) {
        Messages::RevivalSuccess.BroadcastIfHeard();
        registerTime.Cancel();
        UIPanelManager::Instance().ClosePanel(PanelType::DiedPanel);
        GameCtrl::Instance().UpdateGameState(GameState::GameRevive);
    } else if (type == PanelBtnType::DiePanel_NoBtn) {
        EndWithoutRevive();
    }
}

void DiedLogic::EndWithoutRevive() {
    TimeDone = true;
    registerTime.Cancel();
    AdsManager::Instance().OnReviveTimeOut();
    UIPanelManager::Instance().ClosePanel(PanelType::DiedPanel);
    GameCtrl::Instance().UpdateGameState(GameState::GameEnd);
}

void DiedLogic::ClosePanel() {
    registerTime.Cancel();
    BaseLogic::ClosePanel();
}

void DiedLogic::Dispose() {
    registerTime.Cancel();
    BaseLogic::Dispose();
}

namespace {
// TimeDone is static and outlives the controller, so a reset of the globals has to clear it here.
const bool registered =
    ResettableGlobals::Add("DiedLogic", ResettableGlobals::Phase::Last, [] { DiedLogic::TimeDone = false; });
}  // namespace
