/*
 * Drives one row of a song list: its texts and sprites, the buttons that play, buy or unlock the
 * song, and its preview. The constructor finds the widgets and hooks up the buttons once; Bind
 * then points the row at a song and can be called again when the row is reused. Because of that
 * reuse, work that ends later carries its own copy of the song id and compares it with SongID
 * before touching the widgets. Rows given the same PreviewState share which song is loading or
 * playing, so a rebound row can pick up the right look.
 */
#include "screens/common/SongItem.h"

#include <algorithm>
#include <cctype>

#include "audio/AudioManager.h"
#include "core/AudioGameLinks.h"
#include "data/SongCommonData.h"
#include "data/SongList.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "net/WebRequestManager.h"
#include "screens/common/PanelLinks.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/common/SongDownloadEnd.h"
#include "screens/common/SongRules.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

namespace {
std::string Lower(std::string s) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
Image* ImageOf(GameObject* g) { return g ? g->GetComponent<Image>() : nullptr; }
}  // namespace

// Returns null without logging when the path is missing, so rows whose template leaves out some
// buttons can use this class too.
GameObject* SongItem::Find(const char* path) const {
    if (!itemObj) return nullptr;
    Transform* t = itemObj->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

Text* SongItem::FindText(const char* path) const {
    GameObject* g = Find(path);
    return g ? g->GetComponent<Text>() : nullptr;
}

// The callback gets the song id and a code: 0 play, 1 bought, 2 unlocked by video, 3 row pressed,
// 4 favourite pressed, 5 preview started, 6 remove pressed. With a null object only the id is
// kept, and Bind is not reached.
SongItem::SongItem(GameObject* obj, const SongList& song, CallBack callBack, bool isOver,
                   std::shared_ptr<PreviewState> shared)
    : itemObj(obj), clickCallBack(std::move(callBack)), shared_(std::move(shared)) {
    SongID = song.id;
    if (!obj) return;
    itemImage_ = obj->GetComponent<Image>();
    playBtn = Find("PlayBtn");
    playVideoBtn = Find("ADBtn");
    playMoneyBtn = Find("DiamondsBtn");
    activityBtn = Find("ActivityBtn");
    starTrans = Find("Star");
    endlessTrans = Find("Endless");
    maskObj = Find("Mask");
    maskImage_ = ImageOf(maskObj);
    playAuditionBtn = Find("PlayAudition");
    pauseAuditionBtn = Find("PauseAudition");
    songIcon_ = ImageOf(Find("Icon"));
    levelImage_ = ImageOf(Find("LevelBG"));
    labelImage_ = ImageOf(Find("LabelImage"));
    collectionImage_ = ImageOf(Find("CollectionBtn/Image"));
    songName_ = FindText("SongName");
    songAuthor_ = FindText("Info");
    levelText_ = FindText("Level");
    labelText_ = FindText("Label");
    diamondText_ = FindText("DiamondsBtn/Text");
    playText_ = FindText("PlayBtn/Text");
    adPlayText_ = FindText("ADBtn/Text");
    activityText_ = FindText("ActivityBtn/Text");
    // The images are collected in child order, which is the order RefreshSongStar fills them in.
    if (starTrans)
        for (int i = 0; i < starTrans->transform()->childCount(); ++i)
            if (auto* img = starTrans->transform()->GetChild(i)->gameObject()->GetComponent<Image>())
                imageArr.push_back(img);
    // The authored positions must be read before the first Bind, because RefreshBtnState moves
    // these buttons.
    if (playVideoBtn) adPos = playVideoBtn->transform()->localPosition();
    if (playMoneyBtn) moneyPos = playMoneyBtn->transform()->localPosition();

    // Every handler reads SongID when pressed: a pooled row shows another song later.
    auto bind = [this](GameObject* g, std::function<void()> f) {
        if (auto* b = g ? g->GetComponent<Button>() : nullptr) {
            // The handlers use `this`, so each first checks that the row's token still exists; a
            // button can outlive its row.
            std::weak_ptr<bool> alive = alive_;
            b->onClick.AddListener([alive, f] {
                if (alive.lock()) f();
            });
        }
    };
    bind(playBtn, [this] {
        if (clickCallBack) clickCallBack(SongID, 0);
    });
    bind(playVideoBtn, [this] { OnAdUnlock(); });
    bind(playMoneyBtn, [this] { OnBuy(); });
    bind(activityBtn, [] { UIPanelManager::Instance().OpenPanel(PanelType::PassPanel); });
    bind(playAuditionBtn, [this] { PlayAuditionClick(); });
    bind(pauseAuditionBtn, [this] {
        OnHandleAuditionID(-1);
        AudioManager::Instance().PlayBGMusic(true);
    });
    // Pressing the row reports code 3 and then starts the preview, which reports code 5 itself.
    bind(obj, [this] {
        if (clickCallBack) clickCallBack(SongID, 3);
        PlayAuditionClick();
    });
    collectionBtn_ = Find("CollectionBtn");
    removeBtn_ = Find("RemoveBtn");
    bind(collectionBtn_, [this] {
        if (clickCallBack) clickCallBack(SongID, 4);
    });
    bind(removeBtn_, [this] {
        if (clickCallBack) clickCallBack(SongID, 6);
    });
    isCelebrate = isOver;
    SongID = -1;  // Bind shows the song in full
    Bind(song);
}

SongItem::~SongItem() { *alive_ = false; }

void SongItem::Bind(const SongList& song) {
    // Compared before SongID is overwritten. For the same song the texts and sprites are left
    // alone, and only what can change while it is on show is refreshed below.
    const bool same = SongID == song.id;
    SongID = song.id;
    if (!itemObj) return;
    if (!same) {
        SetText(diamondText_, std::to_string(song.goldNum));
        SetText(songName_, song.name);
        SetText(songAuthor_, song.author);
        SetSprite(songIcon_, kIconAtlas, song.icon);
        iconName = song.icon;
        costGold = song.goldNum;
        if (song.label.empty()) {
            labelStr.clear();
            SetActive(labelImage_, false);
            SetActive(labelText_, false);
        } else {
            // Kept in lower case for the comparisons in RefreshLanuage, while the sprite is looked
            // up under the name as written in the song's data.
            labelStr = Lower(song.label);
            SetActive(labelImage_, true);
            SetActive(labelText_, true);
            SetSprite(labelImage_, kGameAtlas, song.label);
        }
        lockState = song.lockState;
        // The player's own songs are removed from their row instead of being favourites.
        const bool imported = SongListManager::IsImportedId(song.id);
        SetActive(removeBtn_, imported);
        SetActive(collectionBtn_, !imported);
        SetSprite(levelImage_, kGameAtlas, song.level);
        levelStr = Lower(song.level);
        levelId_ = song.levelId;
        auditionState = false;
        // Comes after labelStr, levelStr and levelId_ are set, since the texts are chosen from
        // them.
        RefreshLanuage();
    }
    // Stars, ownership, favourite and endless state come from the save record at every Bind, as
    // they can change while the row keeps its song.
    auto& user = UserDataCtrl::Instance();
    RefreshSongData(user.GetSongStar(SongID), user.HasSong(SongID));
    RefreshCollectionState();
    RefreshEndless();
    SetSelectState(-1);
    // A preview may be loading for a song whose row was reused meanwhile. If it is 40% done when
    // the song is bound again, the mask returns with a fill of 0.6.
    if (shared_) {
        const bool loading = shared_->loadingId == SongID;
        auditionState = loading;
        ShowMask(loading, shared_->loadingFill);
        SongPlayState(shared_->playingId);
    } else if (!same) {
        ShowMask(false, 0);
        SetActive(pauseAuditionBtn, false);
        SetActive(playAuditionBtn, true);
    }
}

// `s` is the lock type to show, with 0 for an owned song; callers pass 0 right after a purchase or
// a video unlock.
void SongItem::RefreshBtnState(int s) {
    const screens::RowButtons b = screens::RowButtonsFor(s, false, UserDataCtrl::Instance().IsEndless(SongID), false);
    SetActive(playBtn, b.play);
    // The event button leads to the music pass: shown only once that screen exists.
    SetActive(activityBtn, b.activity && screens::PanelBuilt(PanelType::PassPanel));
    SetActive(playMoneyBtn, b.gold);
    SetActive(playVideoBtn, b.ad);
    if (playMoneyBtn) playMoneyBtn->transform()->SetLocalPosition(b.goldAtAdPos ? adPos : moneyPos);
    if (playVideoBtn) playVideoBtn->transform()->SetLocalPosition(adPos);
    SetActive(starTrans, b.stars);
    SetActive(endlessTrans, b.endless);
}

void SongItem::RefreshSongData(int star, bool owned) {
    RefreshSongStar(star);
    // Owning the song outranks its lock type, which only matters until then.
    RefreshBtnState(owned ? 0 : lockState);
    // With both ways to unlock on show, a celebrating row keeps just the video button. This has to
    // follow RefreshBtnState, which would switch the gold button on again.
    if (isCelebrate && playMoneyBtn && playVideoBtn && playMoneyBtn->activeInHierarchy() &&
        playVideoBtn->activeInHierarchy())
        SetActive(playMoneyBtn, false);
}

// With `star` 2 and three images, the first two get "star" and the third "star1".
void SongItem::RefreshSongStar(int star) {
    for (size_t i = 0; i < imageArr.size(); ++i)
        SetSprite(imageArr[i], kGameAtlas, static_cast<int>(i) < star ? "star" : "star1");
}

// In Bind this runs after RefreshBtnState and so has the last word on the two marks: endless
// replaces the stars, and stars show only for an owned song.
void SongItem::RefreshEndless() {
    const bool endless = UserDataCtrl::Instance().IsEndless(SongID);
    SetActive(endlessTrans, endless);
    if (endless)
        SetActive(starTrans, false);
    else
        SetActive(starTrans, UserDataCtrl::Instance().HasSong(SongID));
}

void SongItem::RefreshCollectionState() {
    SetSprite(collectionImage_, kFavouriteAtlas,
              UserDataCtrl::Instance().IsExistCollection(SongID) ? "ic_collect_pre" : "ic_collect_nor");
}

// The selected row's background is opaque white and the others' is fully transparent. Bind passes
// -1 to start unselected.
void SongItem::SetSelectState(int id) {
    if (itemImage_) itemImage_->color = id == SongID ? Color::White() : Color::FromBytes(255, 255, 255, 0);
}

// Hides the row whose song is the recommended one and shows it for any other id.
void SongItem::SetRecomondId(int recommondId) { SetActive(itemObj.Get(), recommondId != SongID); }

// Works only from what Bind stored, so the texts can be redrawn in another language without the
// song's record.
void SongItem::RefreshLanuage() {
    SetText(playText_, Lang(TextId::Play));
    SetText(adPlayText_, Lang(TextId::Play));
    SetText(activityText_, Lang(TextId::ObtainElsewhere));
    if (levelText_) {
        const int id = screens::LevelTextId(levelStr, levelId_);
        if (id > 0) levelText_->SetText(Lang(id));
    }
    if (labelText_) {
        if (labelStr == "hot")
            labelText_->SetText(Lang(TextId::Hot));
        else if (labelStr == "piano")
            labelText_->SetText(Lang(TextId::Piano));
        else if (labelStr == "mine")
            labelText_->SetText(Lang(TextId::ImportBadge));
    }
}

void SongItem::OnBuy() {
    auto& user = UserDataCtrl::Instance();
    if (!screens::CanBuySong(costGold, user.GoldNum())) {
        if (AdsManager::Instance().GetRewardAdReady()) {
            UIPanelManager::Instance().OpenPanel(PanelType::LackPanel);
            // The dialog gets kind 1 for a song, beside the 2 and 3 of SkinKind, then the song id
            // and the origin.
            Messages::LackType.Broadcast(1, SongID, 0);
        } else {
            UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
            Messages::Tip.Broadcast(Lang(TextId::NotEnoughDiamonds));
        }
        return;
    }
    // Copied first because the messages and the callback below may lead to this row being bound to
    // another song; the gold, the save record and the analytics must all concern the song that was
    // pressed.
    const int id = SongID, cost = costGold;
    user.UpdateGold(-cost);
    Messages::Gold.BroadcastIfHeard();
    user.AddSongData(id);
    RefreshBtnState(0);
    if (clickCallBack) clickCallBack(id, 1);
    Metrics("diamond_cost",
            {MetricsParam("pay_song", std::to_string(id), 1), MetricsParam("value", std::to_string(cost), 1)});
    Tracking("diamond_cost", "pay_song=" + std::to_string(id) + "&value=" + std::to_string(cost));
}

void SongItem::OnAdUnlock() {
    const int id = SongID;
    Messages::RewardType.BroadcastIfHeard("reward_type=unlocksong&reward_song=" + std::to_string(id));
    std::weak_ptr<bool> alive = alive_;
    // The song is granted before the row is looked at, so the reward counts even if the row is
    // gone. A row that now shows another song keeps its buttons, but its callback still hears
    // which song was unlocked.
    AdsManager::Instance().ShowRewardAd(
        [this, alive, id] {
            UserDataCtrl::Instance().AddSongData(id);
            if (!alive.lock()) return;
            if (SongID == id) RefreshBtnState(0);
            if (clickCallBack) clickCallBack(id, 2);
        },
        isCelebrate ? "unlocksong&settle" : "unlocksong&home");
}

void SongItem::ShowMask(bool on, float fill) {
    SetActive(maskObj, on);
    if (maskImage_) maskImage_->fillAmount = fill;
}

void SongItem::PlayAuditionClick() {
    if (auditionState) return;
    const int id = SongID;
    if (clickCallBack) clickCallBack(id, 5);
    WebRequestManager::Instance().DisposeDownRequest();
    auditionState = true;
    const bool inLocal = SongCommonData::InLocal(id);
    // The start is reported under the same condition as the end in ReportPreviewEnd, so each
    // reported outcome has a reported start.
    if (!inLocal) AudioGameLinks::ReportSongDown("song_down", id, "audition");
    // The owner's relay resets every row, this one included; it keeps its mask.
    Messages::AuditionID.BroadcastIfHeard(id);
    if (shared_) {
        shared_->loadingId = id;
        shared_->loadingFill = 1;
    }
    // The reset just broadcast leaves the fill at 0, so the full mask has to be set after it.
    ShowMask(true, 1);
    std::weak_ptr<bool> alive = alive_;
    // The callbacks hold the shared state themselves, so progress is still recorded after the row
    // has moved on to another song.
    std::shared_ptr<PreviewState> shared = shared_;
    // Held by pointer so that copies of the progress callback share one flag and the note is made
    // once per preview.
    auto reported = std::make_shared<bool>(false);
    DownLoadProgress progress(this, "preview progress", [this, alive, shared, id, reported](float p) {
        // The mask shrinks as the download grows: at 0.25 done the fill is 0.75. If another
        // preview has taken over the loading id, its fill is left alone.
        if (shared && shared->loadingId == id) shared->loadingFill = 1 - p;
        // The token is tested first, because reading SongID already needs a living row.
        if (!alive.lock() || SongID != id) return;
        ShowMask(true, 1 - p);
        // The session report notes the first partial progress each preview shows.
        if (!*reported && p > 0 && p < 1) {
            *reported = true;
            engine::Report::Append("home", {{"t", engine::Time::time()}, {"progress", id}, {"fill", 1 - p}});
        }
    });
    DownMP3Fail done(this, "preview done", [this, alive, shared, id, inLocal](const std::string& error) {
        // A late end of an older download must not clear the loading id of a newer one.
        const bool mine = shared && shared->loadingId == id;
        if (mine) shared->loadingId = -1;
        ReportPreviewEnd(id, inLocal, error);
        const bool here = alive.lock() && SongID == id;
        if (here) {
            auditionState = false;
            ShowMask(false, 0);
        }
        if (error.empty()) {
            Messages::DelayAuditionID.BroadcastIfHeard(id);
            if (here) {
                // The pause button is shown after the message, so a handler that resets the rows'
                // buttons does not undo it.
                SetActive(pauseAuditionBtn, true);
                SetActive(playAuditionBtn, false);
            }
        } else {
            ShowPreviewLoadError();
        }
    });
    AudioManager::Instance().DownLoadBGMusic(id, progress, done);
}

// The id is ignored, so the pause button can pass -1. The flag is cleared last because the mask
// call above still needs its old value.
void SongItem::OnHandleAuditionID(int) {
    // The row that has just started a preview keeps its mask; every other row drops it.
    ShowMask(auditionState, 0);
    SetActive(playAuditionBtn, true);
    SetActive(pauseAuditionBtn, false);
    auditionState = false;
}

// Exactly one of the two buttons shows: with song 7 playing, the row of song 7 offers pause and
// the others play.
void SongItem::SongPlayState(int songId) {
    SetActive(playAuditionBtn, songId != SongID);
    SetActive(pauseAuditionBtn, songId == SongID);
}

void SongItem::Dispose() {
    *alive_ = false;
    // The row disappears at once and its object is destroyed 0.2 seconds later. Clearing the
    // handle afterwards makes a second call harmless and lets Find and Bind return early.
    if (itemObj) {
        itemObj->SetActive(false);
        Scene::Destroy(itemObj.Get(), 0.2f);
    }
    itemObj = nullptr;
}
