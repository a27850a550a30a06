/*
 * Decides what happens when the home screen opens and when a song row is pressed. RegisterPanel
 * hands the view its data and a row callback; OpenPanel picks a greeting pop-up or plays the star
 * animation at once. showState links the two halves of that sequence: it is true while a greeting
 * is open, and OnHandlePanelClose uses it to start the delayed animation.
 */
#include "screens/home/SongLogic.h"

#include "data/PassListManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/UIPanelManager.h"
#include "screens/common/SongRules.h"
#include "screens/home/SongPanel.h"

REGISTER_LOGIC(SongLogic);

SongLogic::~SongLogic() {
    if (closeListener_) Messages::PanelClose.Unlisten(closeListener_);
}

void SongLogic::RegisterPanel() {
    songPanel = dynamic_cast<SongPanel*>(uiPanel.get());
    // The listener is added once even if the view is registered again, so one close message does
    // not run the handler twice.
    if (!closeListener_) {
        closeListener_ = Delegate<>(this, "SongLogic.OnHandlePanelClose", [this] { OnHandlePanelClose(); });
        Messages::PanelClose.Listen(closeListener_);
    }
    if (!songPanel) return;
    songPanel->InitSongList(SongListManager::Instance().GetSongList(),
                            [this](int songId, int kind) { OnHandleSongId(songId, kind); });
    songPanel->InitPlayerItemArr(PlayerInfoManager::Instance().ReadData(), SceneListManager::Instance().ReadData());
}

void SongLogic::OpenPanel() {
    BaseLogic::OpenPanel();
    auto& user = UserDataCtrl::Instance();
    auto& pass = PassListManager::Instance();
    const int before = pass.GetLevel(user.TotalStarCount());
    const int after = pass.GetLevel(user.TotalStarCount() + user.ObtainedStar());
    // Stores how many levels the pending stars will add: if the total is level 2 and the total
    // plus pending stars is level 3, it passes 1.
    user.UpdateUpLevel(after - before);
    showState = false;
    // At most one pop-up greets the player; the sign-in comes first.
    if (user.SignShowDayState() && user.SignDayState() && user.SignDay() < 7) {
        showState = true;
        UIPanelManager::Instance().OpenPanel(PanelType::SignPanel);
    } else if (!user.IsAlreadyGrade() && user.IfShowGradePanel()) {
        showState = true;
        UIPanelManager::Instance().OpenPanel(PanelType::GradePanel);
    }
    user.UpdateGameFirstOpen();
    // The view as it is now (it may have been destroyed and rebuilt since it registered).
    if (auto* view = dynamic_cast<SongPanel*>(uiPanel.get()); !showState && view) view->progress.PlayFlyStarAnimation();
}

void SongLogic::OnHandlePanelClose() {
    // The close message does not say which panel closed, so the flag filters out closes that
    // follow no greeting. Clearing it makes the animation play once per greeting.
    if (!showState) return;
    showState = false;
    if (auto* view = dynamic_cast<SongPanel*>(uiPanel.get())) view->progress.PlayFlyStarAnimation();
}

void SongLogic::OnHandleCallBack(PanelBtnType type) {
    if (type == PanelBtnType::SongPanel_CloseBtn) UIPanelManager::Instance().ClosePanel(PanelType::SongPanel);
}

void SongLogic::OnHandleSongId(int songId, int kind) {
    if (!songPanel) return;
    // The pressed row is highlighted for each kind, before the kind is looked at.
    songPanel->RefreshSelectState(songId);
    if (kind == 4) {
        auto& user = UserDataCtrl::Instance();
        if (user.IsExistCollection(songId))
            user.DeleteCollection(songId);
        else
            user.AddCollection(songId);
        songPanel->RefreshCollectionList(songId);
        return;
    }
    if (kind == 6) {
        songPanel->RemoveImportedSong(songId);
        return;
    }
    const std::string word = screens::EntryWordForKind(kind);
    // An empty entry word marks a kind that starts no run.
    if (word.empty()) return;
    SongPanel::StartSong(songId, word, 1);
}
