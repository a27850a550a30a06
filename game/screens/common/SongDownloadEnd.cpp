/*
 * Reports how a preview's download ended and shows the load notice for a failed preview or run.
 * The preview notice is dropped, not postponed, while a run is active.
 */
#include "screens/common/SongDownloadEnd.h"

#include "core/AudioGameLinks.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "screens/common/ScreenWidgets.h"

namespace screens {

// `inLocal` must be the state from before the download: once it succeeds the song may count as
// local, and its outcome would go unreported.
void ReportPreviewEnd(int songId, bool inLocal, const std::string& error) {
    if (inLocal) return;
    if (error.empty())
        AudioGameLinks::ReportSongDown("song_down_success", songId, "audition");
    else
        AudioGameLinks::ReportSongDown("song_down_fail", songId, "audition", error);
}

void ShowPreviewLoadError() {
    if (AudioGameLinks::RunActive()) return;
    UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
    Messages::ErrorTip.Broadcast(Lang(TextId::SongLoadError));
}

void ShowRunLoadError() {
    UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);
    UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
    Messages::ErrorTip.Broadcast(Lang(TextId::SongLoadError));
}

}  // namespace screens
