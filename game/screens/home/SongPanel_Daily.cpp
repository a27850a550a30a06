// The gift page's daily songs: the cells, the saved cycle of plays and picked sets, the
// count-down to local midnight, and starting a daily run (fragments at double rate).
#include "audio/AudioManager.h"
#include "core/AudioGameLinks.h"
#include "data/SongCommonData.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "net/WebRequestManager.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/common/SongDownloadEnd.h"
#include "screens/home/DailyRules.h"
#include "screens/home/SongPanel.h"

using namespace engine;
using namespace screens;

namespace {
// Gives each cell a first song before the daily set is known. InitDailyArr falls back to the first
// catalogue entry when this id is not found.
constexpr int kPlaceholderSong = 1004;
}

// The children of the layout node fix the number of daily songs, one cell each. Cells are appended
// without clearing, so a second call would double them. With no page, no node or no song, dailyArr
// stays empty and the loops over it do nothing.
void SongPanel::InitDailyArr() {
    Transform* arr = giftList ? giftList->transform()->Find("Daily/DailySongArr") : nullptr;
    if (!arr) return;
    const SongList* placeholder = SongListManager::Instance().Dic().Find(kPlaceholderSong);
    if (!placeholder) placeholder = SongListManager::Instance().GetSongByIndex(0);
    if (!placeholder) return;
    for (int i = 0; i < arr->childCount(); ++i)
        dailyArr.push_back(
            std::make_unique<DailySongItem>(arr->GetChild(i), *placeholder, [this](int id) { OnHandlePlayBtn(id); }));
    RefreshDailyArr();
}

void SongPanel::RefreshDailyArr() {
    auto& user = UserDataCtrl::Instance();
    const auto& dic = SongListManager::Instance().Dic();
    const int n = user.DailyNum();
    // PlanDaily decides from the saved count, the saved ids, the cell count and a catalogue test.
    // The rest of this method carries the plan out: complete, a new set, or the saved songs.
    const home::DailyPlan plan = home::PlanDaily(n, user.DailyList(), static_cast<int>(dailyArr.size()),
                                                 [&dic](int id) { return dic.Find(id) != nullptr; });
    SetActive(dailyComplete, plan.complete);
    SetActive(dailyInfoObj, !plan.complete);
    SetText(dailyText, Lang(TextId::DailyPlaysLeft) + " " + std::to_string(plan.playsLeft) + "/2");
    // Returning here leaves the saved list and count untouched.
    if (plan.complete) {
        for (auto& d : dailyArr) d->SetItemState(false);
        return;
    }
    std::vector<int> shown = plan.songs;
    if (plan.pickNew) {
        shown.clear();
        // With five songs offered and three cells, the first three are kept.
        for (const SongList* s : SongListManager::Instance().GetDailySongArr())
            if (s && shown.size() < dailyArr.size()) shown.push_back(s->id);
        user.UpdateDailyTime();
        user.UpdateDailyList(shown);
        user.UpdateDailyNum(plan.savedNum);
    }
    // A cell without a song (a catalogue too small for the set) is hidden, never empty.
    for (size_t i = 0; i < dailyArr.size(); ++i) {
        const SongList* s = i < shown.size() ? dic.Find(shown[i]) : nullptr;
        if (s)
            dailyArr[i]->RefreshSongItem(*s);
        else
            dailyArr[i]->SetItemState(false);
    }
}

void SongPanel::RefreshDailyTime() {
    const std::int64_t remaining = nextDateTime.SecondsFromNow();
    // Zero still counts as time left, so the new cycle starts on the first call that finds the
    // moment passed.
    if (remaining >= 0) {
        SetText(dailyTime, home::FormatCountdown(remaining));
        return;
    }
    SetText(dailyTime, home::FormatCountdown(0));
    auto& user = UserDataCtrl::Instance();
    // nextDateTime has to move on here, or the following call would reset the cycle again. The
    // count is reset before RefreshDailyArr, which plans from it.
    user.UpdateDailyTime();
    nextDateTime = user.GetNextDailyTime();
    user.UpdateDailyNum(home::kDailyResetNum);
    RefreshDailyArr();
}

void SongPanel::OnHandlePlayBtn(int id) {
    // Read once before the download starts, because afterwards the file may be local and the
    // reports would no longer pair up.
    const bool inLocal = SongCommonData::InLocal(id);
    if (!inLocal) AudioGameLinks::ReportSongDown("song_down", id, "down");
    std::weak_ptr<bool> alive = alive_;
    DownLoadProgress progress(this, "daily download progress",
                              [](float p) { Messages::DownLoadProgress.Broadcast(p); });
    ReadMp3Success success(this, "daily download done", [this, alive, inLocal](int songId, std::shared_ptr<AudioClip>) {
        if (!inLocal) AudioGameLinks::ReportSongDown("song_down_success", songId, "down");
        // The cells are touched only while the panel lives. The count and the run use singletons
        // and a static method, so they go ahead without it.
        if (alive.lock())
            for (auto& d : dailyArr) d->SetPlayBtnState(songId);
        auto& user = UserDataCtrl::Instance();
        // The play is counted here, after the download succeeded, so a failed download costs the
        // player nothing.
        const int n = user.DailyNum();
        const int after = home::DailyNumAfterPlay(n);
        if (after != n) user.UpdateDailyNum(after);
        StartSong(songId, "daily", 2);
    });
    DownMP3Fail failure(this, "daily download failed", [id, inLocal](const std::string& error) {
        if (!inLocal) AudioGameLinks::ReportSongDown("song_down_fail", id, "down", error);
        ShowRunLoadError();
    });
    WebRequestManager::Instance().DownLoadSongByID(id, progress, success, failure, true);
}
