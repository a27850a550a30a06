#include "screens/home/SongLogic.h"

#include "audio/AudioManager.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "frame/ClassRegistry.h"
#include "screens/common/RunEntry.h"

REGISTER_LOGIC(SongLogic);

int SongLogic::NextSongId() {
    auto& user = UserDataCtrl::Instance();
    const int last = user.LastSongID();
    if (last > 0 && user.HasSong(last) && SongListManager::Instance().GetSongByID(last)) return last;
    const SongList* first = SongListManager::Instance().GetSongByIndex(0);
    return first ? first->id : 1004;
}

void SongLogic::OnHandleCallBack(PanelBtnType type) {
    if (type != PanelBtnType::SongPanel_PlayBtn) return;
    RunEntry::Set("normal", "home");
    AudioManager::Instance().StopBGMusic();
    RunEntry::StartSong(NextSongId(), 1);
}
