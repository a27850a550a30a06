/*
 * Runs the screen shown after a run: it picks the songs to offer, reports the result and starts
 * what the player chooses. Opening builds the list first, because its first entry, nextSong,
 * decides both how the next button looks and what it plays. Row taps arrive through OnHandlePlay
 * and the three buttons through OnHandleCallBack; a chosen song is requested from the download
 * manager, and its run starts in the success callback. IsNewPlayer is read once per opening and
 * steers the buttons, the banner and the next song until the panel closes.
 */
#include "screens/ingame/CelebrateLogic.h"

#include <unordered_set>

#include "audio/AudioManager.h"
#include "core/AudioGameLinks.h"
#include "data/SongCommonData.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/PlayerManager.h"
#include "net/WebRequestManager.h"
#include "screens/common/RunEntry.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/common/SongDownloadEnd.h"
#include "screens/common/SongRules.h"
#include "screens/ingame/CelebratePanel.h"
#include "screens/ingame/DiedLogic.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_LOGIC(CelebrateLogic);

void CelebrateLogic::RegisterPanel() { celebratePanel = dynamic_cast<CelebratePanel*>(uiPanel.get()); }

// Songs with a lock state above 3 are left out, and those at exactly 3 that the player does not
// own come first, so a song still to be unlocked heads the list. The result holds pointers, not
// copies: the manager's records must stay in place while the rows and nextSong refer to them.
std::vector<const SongList*> CelebrateLogic::BuildSongList(int playedId) {
    auto& songs = SongListManager::Instance();
    auto& user = UserDataCtrl::Instance();
    std::vector<const SongList*> front, rest;
    for (const SongList& s : songs.ReadData()) {
        if (s.lockState > 3) continue;
        if (s.lockState == 3 && !user.HasSong(s.id))
            front.push_back(&s);
        else
            rest.push_back(&s);
    }
    // With nothing left to unlock, the starting point depends on the song just played: index 13
    // with 10 songs gives a shift of 13 % 10 = 3, so rest[3] becomes the first row. An index of 0
    // or less keeps the order.
    if (front.empty() && !rest.empty()) {
        const int p = songs.GetSongIndexByID(playedId);
        const int shift = p > 0 ? p % static_cast<int>(rest.size()) : 0;
        std::rotate(rest.begin(), rest.begin() + shift, rest.end());
    }
    front.insert(front.end(), rest.begin(), rest.end());
    if (SongListManager::IsImportedId(playedId)) return OwnSongsFirst(playedId, front);
    return front;
}

// A player's own song was played from the "my" tab: the list goes on with that tab's songs
// after it (wrapping round), then the catalogue's list, and ends with the played song, as
// the catalogue's list ends with its played song.
std::vector<const SongList*> CelebrateLogic::OwnSongsFirst(int playedId,
                                                           const std::vector<const SongList*>& catalogue) {
    auto& songs = SongListManager::Instance();
    std::vector<int> imported;
    for (const SongList* s : songs.Imported()) imported.push_back(s->id);
    const auto own =
        MyTabIds(imported, ListedFavourites(songs.GetSongList(), UserDataCtrl::Instance().CollectionList()));
    std::vector<const SongList*> out;
    // The played song counts as listed from the start, so neither loop can add it and it appears
    // only at the end. With own songs 7, 8 and 9 and 8 just played, the list runs 9, 7, the
    // catalogue, then 8. A favourite also found in the catalogue keeps its earlier place.
    std::unordered_set<int> listed = {playedId};
    for (int id : FollowingInList(own, playedId)) {
        const SongList* s = songs.GetSongByID(id);
        if (s && s->lockState <= 3 && listed.insert(id).second) out.push_back(s);
    }
    for (const SongList* s : catalogue)
        if (listed.insert(s->id).second) out.push_back(s);
    if (const SongList* played = songs.GetSongByID(playedId)) out.push_back(played);
    return out;
}

// nextSong is always the top row, or null for an empty list, so the next button and the visible
// list agree.
void CelebrateLogic::RefreshSongList() {
    const auto list = BuildSongList(PlayerManager::Instance().ToPalyMp3ID);
    nextSong = list.empty() ? nullptr : list.front();
    if (celebratePanel) celebratePanel->InitSongList(list, [this](int id, int kind) { OnHandlePlay(id, kind); });
}

// Gives the panel the same rows ahead of time but leaves nextSong alone; OpenPanel sets that when
// it builds the list again.
void CelebrateLogic::Warm() {
    if (celebratePanel)
        celebratePanel->WarmSongList(BuildSongList(PlayerManager::Instance().ToPalyMp3ID),
                                     [this](int id, int kind) { OnHandlePlay(id, kind); });
}

std::string CelebrateLogic::StarParams() const {
    return "songname=" + TrackingSafe(curSong ? curSong->name : std::string()) +
           "&star=" + std::to_string(PlayerManager::Instance().StarCount);
}

void CelebrateLogic::OpenPanel() {
    // The result, the diamonds, the fragments and the counters go to the save in one write.
    UserDataCtrl::WriteBatch oneWrite;
    DiedLogic::TimeDone = false;
    playerDownload = false;
    RefreshSongList();
    BaseLogic::OpenPanel();
    auto& user = UserDataCtrl::Instance();
    auto& pm = PlayerManager::Instance();
    IsNewPlayer = user.IsNewPlayer();
    if (celebratePanel) {
        if (IsNewPlayer) {
            celebratePanel->SetButtonMask(false);
            celebratePanel->SetNextAdLook(false);
        } else {
            // These are the tests OnHandleNextBtn makes, so the button promises a video only where
            // a tap would show one. Readiness is asked again at the tap, since it can change in
            // between.
            const bool adLook = nextSong && !user.HasSong(nextSong->id) && AdsManager::Instance().GetRewardAdReady();
            celebratePanel->SetNextAdLook(adLook);
            celebratePanel->AddFragments();
        }
    }
    // Set when a new player taps next, so the reward comes on the following visit to this screen.
    // It is cleared at once so that one tap leads to one reward.
    if (isNext) {
        isNext = false;
        RunEntry::Set("reward", "settlement");
        // The reward dialog comes with its own screen work; until it is built there is
        // nothing to open (and no error to log for it).
        if (ClassRegistry::Exists("RewardLogic")) UIPanelManager::Instance().OpenPanel(PanelType::RewardPanel);
        Messages::RewardID.BroadcastIfHeard(1026, 0);
        Messages::ShowEffect.BroadcastIfHeard();
    }
    // StarParams reads curSong, so this has to come before the tracking calls below.
    curSong = SongListManager::Instance().GetSongByID(pm.ToPalyMp3ID);
    const std::string name = curSong ? curSong->name : std::string();
    Metrics("overpage_enter",
            {MetricsParam("songname", name, 0), MetricsParam("star", std::to_string(pm.StarCount), 1)});
    Tracking("overpage_enter", StarParams());
    if (celebratePanel) {
        SetText(celebratePanel->songName, name);
        celebratePanel->ApplyLayout(IsNewPlayer);
    }
    if (IsNewPlayer) {
        Tracking("rookie_firstoverpage", "songname=" + name + "&star=" + std::to_string(pm.StarCount));
        // IsNewPlayer is not read again after this update, so the next button and ClosePanel go on
        // treating this visit as a new player's.
        user.UpdateNewPlayer();
    } else {
        AdsManager::Instance().HideBannerAd(false);
    }
    user.UpdateTotalGameNum();
    if (user.TotalGameNum() == 2)
        Tracking("rookie_secondoverpage", StarParams());
    else if (user.TotalGameNum() == 3)
        Tracking("rookie_thirdoverpage", StarParams());
}

void CelebrateLogic::OnHandleCallBack(PanelBtnType type) {
    switch (type) {
        case PanelBtnType::CelebratePanel_NextBtn:
            OnHandleNextBtn();
            break;
        case PanelBtnType::CelebratePanel_RestartBtn:
            OnHandleRestartBtn();
            break;
        case PanelBtnType::CelebratePanel_HomeBtn:
            OnHandleHomeBtn();
            break;
        default:
            break;
    }
}

// A new player gets the song at index 0; others get nextSong or, if the list was empty, the one
// following the played song. A nextSong not yet owned is earned by a video when one is ready and
// otherwise paid for with diamonds. The video branch returns early because its callback does the
// download itself.
void CelebrateLogic::OnHandleNextBtn() {
    auto& pm = PlayerManager::Instance();
    auto& user = UserDataCtrl::Instance();
    const std::string name = curSong ? curSong->name : std::string();
    Metrics("overpage_next",
            {MetricsParam("songname", name, 0), MetricsParam("star", std::to_string(pm.StarCount), 1)});
    // The player chose: the first row's preview must not cancel this song's download.
    if (celebratePanel) celebratePanel->StopPlayDelay();
    const SongList* song = nullptr;
    if (IsNewPlayer) {
        song = SongListManager::Instance().GetSongByIndex(0);
        isNext = true;
    } else {
        song = nextSong ? nextSong : (curSong ? SongListManager::Instance().GetNextSongByID(curSong->id) : nullptr);
        if (nextSong && !user.HasSong(nextSong->id)) {
            if (AdsManager::Instance().GetRewardAdReady()) {
                // Copied because nextSong may point to another song by the time the video ends.
                const int id = nextSong->id;
                Messages::RewardType.BroadcastIfHeard("reward_type=next&reward_song=" + std::to_string(id));
                AdsManager::Instance().ShowRewardAd(
                    [this, id] {
                        // Granted before the download starts, so a failed download does not cost
                        // the player the song just earned.
                        UserDataCtrl::Instance().AddSongData(id);
                        playerDownload = true;
                        DownLoadProgress progress(this, "next progress",
                                                  [](float p) { Messages::DownLoadProgress.BroadcastIfHeard(p); });
                        ReadMp3Success ok(this, "next ad ok", [this](int songId, std::shared_ptr<engine::AudioClip>) {
                            playerDownload = false;
                            RunEntry::StartSong(songId, 1);
                        });
                        DownMP3Fail fail(this, "next ad fail", [this](const std::string& error) {
                            playerDownload = false;
                            UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);
                            UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
                            Messages::Tip.Broadcast(error);
                        });
                        WebRequestManager::Instance().DownLoadSongByID(id, progress, ok, fail, true);
                    },
                    "unlocksong&settle");
                return;
            }
            if (nextSong->goldNum >= user.GoldNum()) {
                UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
                Messages::Tip.Broadcast(Lang(TextId::NotEnoughDiamonds));
                return;
            }
            AudioManager::Instance().StopBGMusic();
            // The price is taken and the song added before the download: a price of 300 from a
            // balance of 500 leaves 200. The panel is then redrawn, as both its balance and the
            // row's state are out of date.
            user.UpdateGold(-nextSong->goldNum);
            user.AddSongData(nextSong->id);
            if (celebratePanel) {
                celebratePanel->RefreshDiamonds();
                celebratePanel->RefreshRows();
            }
        }
    }
    if (!song) return;
    DownloadAndStart(song->id, "next", false);
}

void CelebrateLogic::DownloadAndStart(int id, const std::string& entry, bool closeFirst) {
    // Asked before the request, because a finished download would make the song local and its
    // success would go unreported. Songs already on the device send no download reports at all.
    const bool inLocal = SongCommonData::InLocal(id);
    if (!inLocal) AudioGameLinks::ReportSongDown("song_down", id, "down");
    // Stays true from the request until the success or failure callback clears it, so any new way
    // out of this download has to clear it too.
    playerDownload = true;
    DownLoadProgress progress(this, "play progress", [](float p) { Messages::DownLoadProgress.BroadcastIfHeard(p); });
    ReadMp3Success ok(this, "play ok",
                      [this, inLocal, entry, closeFirst](int songId, std::shared_ptr<engine::AudioClip>) {
                          playerDownload = false;
                          if (!inLocal) AudioGameLinks::ReportSongDown("song_down_success", songId, "down");
                          RunEntry::Set(entry, "settlement");
                          // Row taps pass true and leave the screen here, before the run starts;
                          // the next button passes false.
                          if (closeFirst) {
                              UIPanelManager::Instance().ClosePanel(PanelType::CelebratePanel);
                              AudioManager::Instance().StopBGMusic();
                          }
                          RunEntry::StartSong(songId, 1);
                      });
    DownMP3Fail fail(this, "play fail", [this, inLocal, id](const std::string& error) {
        playerDownload = false;
        if (!inLocal) AudioGameLinks::ReportSongDown("song_down_fail", id, "down", error);
        ShowRunLoadError();
    });
    WebRequestManager::Instance().DownLoadSongByID(id, progress, ok, fail, true);
}

void CelebrateLogic::OnHandleRestartBtn() {
    // A preview still waiting to start would otherwise begin playing over the restarted run.
    if (celebratePanel) celebratePanel->StopPlayDelay();
    RunEntry::Set("replay", "settlement");
    AudioManager::Instance().StopBGMusic();
    Messages::Replay.BroadcastIfHeard();
    const std::string name = curSong ? curSong->name : std::string();
    Metrics("overpage_replay", {MetricsParam("songname", name, 0),
                                MetricsParam("star", std::to_string(PlayerManager::Instance().StarCount), 1)});
    UIPanelManager::Instance().ClosePanel(PanelType::CelebratePanel);
    RunEntry::Restart();
}

void CelebrateLogic::OnHandleHomeBtn() {
    if (celebratePanel) celebratePanel->StopPlayDelay();
    UIPanelManager::Instance().ClosePanel(PanelType::CelebratePanel);
    UIPanelManager::Instance().OpenPanel(PanelType::SongPanel);
}

// The kind says what was tapped: 0 to 2 play the song, 4 toggles the favourite, and 5 is the
// screen's own preview. The row is selected first, so that happens for every kind, even one that
// is then ignored.
void CelebrateLogic::OnHandlePlay(int id, int kind) {
    if (celebratePanel) celebratePanel->SetSelectState(id);
    if (kind == 4) {
        auto& user = UserDataCtrl::Instance();
        if (user.IsExistCollection(id))
            user.DeleteCollection(id);
        else
            user.AddCollection(id);
        if (celebratePanel)
            if (SongItem* row = celebratePanel->Row(id)) row->RefreshCollectionState();
        return;
    }
    if (kind == 5) {
        // A preview the screen started itself while the player's own song downloads would
        // cancel that download: the preview row only shows as selected.
        return;
    }
    // This also keeps the index into kEntry within its three entries; kind 1, for example, is
    // reported as money.
    if (kind != 0 && kind != 1 && kind != 2) return;
    if (celebratePanel) celebratePanel->StopPlayDelay();
    static const char* kEntry[] = {"normal", "money", "ad"};
    DownloadAndStart(id, kEntry[kind], true);
}

void CelebrateLogic::ClosePanel() {
    BaseLogic::ClosePanel();
    // Reverses the call made on opening, under the same condition. Both rely on the value read in
    // OpenPanel, so the two calls stay paired.
    if (!IsNewPlayer) AdsManager::Instance().HideBannerAd(true);
}
