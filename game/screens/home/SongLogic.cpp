#include "screens/home/SongLogic.h"

#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "frame/ClassRegistry.h"
#include "frame/UIPanelManager.h"
#include "screens/home/SongPanel.h"
#include "screens/common/SongRules.h"

REGISTER_LOGIC(SongLogic);

void SongLogic::RegisterPanel() {
    songPanel = dynamic_cast<SongPanel*>(uiPanel.get());
    if (songPanel)
        songPanel->InitSongList(SongListManager::Instance().GetSongList(),
                                [this](int songId, int kind) { OnHandleSongId(songId, kind); });
}

void SongLogic::OpenPanel() {
    BaseLogic::OpenPanel();
    showState = false;
    UserDataCtrl::Instance().UpdateGameFirstOpen();
}

void SongLogic::OnHandleCallBack(PanelBtnType type) {
    if (type == PanelBtnType::SongPanel_CloseBtn) UIPanelManager::Instance().ClosePanel(PanelType::SongPanel);
}

void SongLogic::OnHandleSongId(int songId, int kind) {
    if (!songPanel) return;
    songPanel->RefreshSelectState(songId);
    if (kind == 4) {
        auto& user = UserDataCtrl::Instance();
        if (user.IsExistCollection(songId)) user.DeleteCollection(songId);
        else user.AddCollection(songId);
        songPanel->RefreshCollectionList(songId);
        return;
    }
    const std::string word = screens::EntryWordForKind(kind);
    if (word.empty()) return;
    SongPanel::StartSong(songId, word, 1);
}
