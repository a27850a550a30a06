// The recommended-song card (one song on both pages), the relay that keeps one preview
// showing across every row, cell and card, the delayed home music, and starting a run.
#include <algorithm>
#include <cctype>

#include "audio/AudioManager.h"
#include "core/AudioGameLinks.h"
#include "data/SongCommonData.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "net/WebRequestManager.h"
#include "screens/common/LastAudition.h"
#include "screens/common/RunEntry.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/common/SongDownloadEnd.h"
#include "screens/home/SongPanel.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

// Being static, it can be called from download and advert callbacks that finish after the panel is
// gone. The entry type and placement are set before the run starts, so the run can be attributed
// to them.
void SongPanel::StartSong(int songId, const std::string& enterType, int scale) {
    RunEntry::Set(enterType, "homepage");
    AudioManager::Instance().StopBGMusic();
    RunEntry::StartSong(songId, scale);
}

// recommendId is set before the helpers below run, because they read it for ownership, stars, the
// favourite icon and the All tab. Without a recommended song the card keeps what it showed.
void SongPanel::RefreshRecommendSong() {
    const SongList* song = SongListManager::Instance().GetRecommendSong();
    if (!song) return;
    recommendId = song->id;
    Report::Append("home", {{"t", Time::time()}, {"recommend", recommendId}});
    for (Header* h : {&music, &gift}) {
        SetText(h->songName, song->name);
        SetText(h->songInfo, song->author);
        SetSprite(h->levelBG, "Game", song->level);
        SetText(h->diamondsText, std::to_string(song->goldNum));
        SetSprite(h->cdImage, "Song", song->icon);
        SetActive(h->mask, false);
    }
    RefreshRecommondState();
    RefreshRecommondCollect();
    recommendLv = song->level;
    // The lower-case copy serves the text lookup in RefreshRecommendLV, while the level sprite
    // above uses the original spelling. The unsigned char matters: std::tolower is undefined for
    // negative values other than EOF.
    std::transform(recommendLv.begin(), recommendLv.end(), recommendLv.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    RefreshRecommendLV();
    SetRecommondSongState();
}

// An owned song shows the play button and stars. A song not owned shows the two ways to get it, by
// advert or by diamonds.
void SongPanel::RefreshRecommondState() {
    const bool owned = UserDataCtrl::Instance().HasSong(recommendId);
    for (Header* h : {&music, &gift}) {
        SetActive(h->playBtn, owned);
        SetActive(h->adBtn, !owned);
        SetActive(h->diamondsBtn, !owned);
    }
    RefreshRecommendStar(owned);
}

// With two stars earned and three images, indexes 0 and 1 get "star" and index 2 gets "star1". For
// a song not owned the whole group is hidden and its sprites are left alone.
void SongPanel::RefreshRecommendStar(bool owned) {
    const int star = UserDataCtrl::Instance().GetSongStar(recommendId);
    for (Header* h : {&music, &gift}) {
        SetActive(h->star, owned);
        if (!owned) continue;
        for (size_t i = 0; i < h->stars.size(); ++i)
            SetSprite(h->stars[i], "Game", static_cast<int>(i) < star ? "star" : "star1");
    }
}

void SongPanel::RefreshRecommondCollect() {
    const char* sprite = UserDataCtrl::Instance().IsExistCollection(recommendId) ? "ic_collect_pre" : "ic_collect_nor";
    SetSprite(music.collectImage, "SongPanel", sprite);
    SetSprite(gift.collectImage, "SongPanel", sprite);
}

void SongPanel::RefreshRecommendLV() {
    const int id = screens::CardLevelTextId(recommendLv);
    // Zero stands for a level without a text, and the label then keeps its old words.
    if (id == 0) return;
    SetText(music.level, Lang(id));
    SetText(gift.level, Lang(id));
}

void SongPanel::SetRecommondSongState() {
    // The recommended song is listed on its card only, not under All.
    SongListView* all = List(screens::SongTab::All);
    if (!all) return;
    std::vector<const SongList*> listed = SongListManager::Instance().GetSongList();
    std::vector<int> ids;
    ids.reserve(listed.size());
    for (const SongList* s : listed)
        if (s && s->id != recommendId) ids.push_back(s->id);
    // Vectors compare by length, content and order, so a refresh that changes nothing leaves the
    // list and its rows alone.
    if (ids != all->Songs()) all->SetSongs(ids);
}

// A fill of 1 covers the disc picture and 0 uncovers it. The fill is set even while the mask is
// being hidden.
void SongPanel::ShowRecommendMask(bool on, float fill) {
    for (Header* h : {&music, &gift}) {
        SetActive(h->mask, on);
        if (h->mask) h->mask->fillAmount = fill;
    }
}

void SongPanel::SetRecommendBtnState() {
    for (Header* h : {&music, &gift}) {
        SetActive(h->playAudio, true);
        SetActive(h->pauseAudio, false);
    }
    // The mask is drawn from the flag before the flag is cleared. Swapping these two lines would
    // hide the mask in every case.
    ShowRecommendMask(recommendState, 0);
    recommendState = false;
}

// First half of the relay: a preview was asked for somewhere. The shared state is cleared before
// the rows, daily cells and card are told, so none of them is handled while an old id still counts
// as playing.
void SongPanel::OnHandleAuditionID(int songId) {
    // A new preview: nothing shows as playing or loading until its starter says so.
    preview->playingId = -1;
    preview->loadingId = -1;
    Report::Append("home", {{"t", Time::time()}, {"preview", songId}});
    ForEachRow([songId](SongItem& r) { r.OnHandleAuditionID(songId); });
    for (auto& d : dailyArr) d->OnHandleAuditionID(songId);
    SetRecommendBtnState();
    RefreshSelectState(songId);
}

// Second half of the relay: the song is now really playing. The card shows its pause button only
// for its own song; with recommendId 7 and song 12 playing, it shows the play button.
void SongPanel::OnHandleDelayAuditionID(int songId) {
    preview->playingId = songId;
    Report::Append("home", {{"t", Time::time()}, {"playing", songId}});
    ForEachRow([songId](SongItem& r) { r.SongPlayState(songId); });
    for (auto& d : dailyArr) d->SongPlayState(songId);
    const bool card = songId == recommendId;
    for (Header* h : {&music, &gift}) {
        SetActive(h->pauseAudio, card);
        SetActive(h->playAudio, !card);
    }
    RefreshSelectState(songId);
}

void SongPanel::OnRecommendPlay() { StartSong(recommendId, "normal", 1); }

// Three outcomes: enough diamonds buys the song and starts it at once, too few with a video ready
// opens the panel that offers it, and otherwise a tip says so.
void SongPanel::OnRecommendBuy() {
    const SongList* song = SongListManager::Instance().Dic().Find(recommendId);
    if (!song) return;
    auto& user = UserDataCtrl::Instance();
    const int cost = song->goldNum;
    if (screens::CanBuySong(cost, user.GoldNum())) {
        // UpdateGold takes a change and not a new balance, hence the minus sign: a song at 300
        // passes -300.
        user.UpdateGold(-cost);
        user.AddSongData(recommendId);
        for (Header* h : {&music, &gift}) {
            SetActive(h->diamondsBtn, false);
            SetActive(h->adBtn, false);
            SetActive(h->playBtn, true);
        }
        OnHandleGold();
        StartSong(recommendId, "normal", 1);
        return;
    }
    if (AdsManager::Instance().GetRewardAdReady()) {
        // The panel is opened before the broadcast, because the song id reaches it as a message
        // and not as an argument.
        UIPanelManager::Instance().OpenPanel(PanelType::LackPanel);
        Messages::LackType.Broadcast(1, recommendId, 0);
    } else {
        UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
        Messages::Tip.Broadcast(Lang(TextId::NotEnoughDiamonds));
    }
}

void SongPanel::OnRecommendAd() {
    // Copied, because the card may show another song by the time the video ends, and the reward
    // belongs to the one it was played for.
    const int id = recommendId;
    Messages::RewardType.BroadcastIfHeard("reward_type=unlocksong&reward_song=" + std::to_string(id));
    std::weak_ptr<bool> alive = alive_;
    AdsManager::Instance().ShowRewardAd(
        [this, alive, id] {
            // The song is granted before the run starts and without asking whether the panel
            // lives, so the reward is kept even when the home screen is gone. Only the card's
            // buttons need the panel.
            UserDataCtrl::Instance().AddSongData(id);
            StartSong(id, "ad", 1);
            if (alive.lock()) RefreshRecommondState();
        },
        "unlocksong&home");
}

void SongPanel::OnRecommendCollect() {
    auto& user = UserDataCtrl::Instance();
    if (user.IsExistCollection(recommendId))
        user.DeleteCollection(recommendId);
    else
        user.AddCollection(recommendId);
    RefreshRecommondCollect();
}

void SongPanel::OnRecommendPreview() {
    if (recommendState) return;
    const int id = recommendId;
    WebRequestManager::Instance().DisposeDownRequest();
    recommendState = true;
    // Sent before the full mask is drawn below: the reset in OnHandleAuditionID ends in
    // SetRecommendBtnState, which sets the fill to 0.
    Messages::AuditionID.Broadcast(id);
    const bool inLocal = SongCommonData::InLocal(id);
    if (!inLocal) AudioGameLinks::ReportSongDown("song_down", id, "audition");
    ShowRecommendMask(true, 1);
    std::weak_ptr<bool> alive = alive_;
    DownLoadProgress progress(this, "card preview progress", [this, alive](float p) {
        // The mask shrinks as the download grows: a progress of 0.25 leaves 0.75 of it.
        if (alive.lock()) ShowRecommendMask(true, 1 - p);
    });
    // Runs for success and failure alike, and an empty error means success. The end is reported
    // before the check of the panel, so it is counted even after the screen was destroyed.
    DownMP3Fail done(this, "card preview done", [this, alive, id, inLocal](const std::string& error) {
        ReportPreviewEnd(id, inLocal, error);
        if (!alive.lock()) return;
        recommendState = false;
        ShowRecommendMask(false, 0);
        if (error.empty()) {
            Messages::DelayAuditionID.Broadcast(id);
            for (Header* h : {&music, &gift}) {
                SetActive(h->playAudio, false);
                SetActive(h->pauseAudio, true);
            }
        } else {
            ShowPreviewLoadError();
        }
    });
    AudioManager::Instance().DownLoadBGMusic(id, progress, done);
}

void SongPanel::OnRecommendPause() {
    AudioManager::Instance().PlayBGMusic(true);
    SetRecommendBtnState();
}

// A preview already playing is only marked in the lists, and the home music is not started over
// it. Otherwise the last song is marked at once and the music follows a second later.
void SongPanel::PlayDelayMusic() {
    if (AudioManager::Instance().IsAudiotionPlaying()) {
        OnHandleDelayAuditionID(screens::lastAuditionID);
        return;
    }
    OnHandleDelayAuditionID(UserDataCtrl::Instance().LastSongID());
    // Drops a start still waiting from an earlier call, so two quick calls start the music once.
    playTweener.Kill();
    std::weak_ptr<bool> alive = alive_;
    playTweener = Tweens::Delay(1.0f).OnComplete([this, alive] {
        // The order matters: page_ may be read only after the panel is known to be alive. Page 2
        // is the store, where the home music is not started.
        if (!alive.lock() || page_ == 2) return;
        AudioManager::Instance().PlayBGMusic(false);
    });
}

void SongPanel::OnDiscIcon() { StartSong(UserDataCtrl::Instance().LastSongID(), "normal", 1); }
