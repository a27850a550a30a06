#include "screens/common/SongItem.h"

#include <algorithm>
#include <cctype>

#include "core/AudioGameLinks.h"
#include "audio/AudioManager.h"
#include "data/SongCommonData.h"
#include "data/SongList.h"
#include "data/UserDataCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "net/WebRequestManager.h"
#include "screens/common/ScreenWidgets.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

GameObject* SongItem::Find(const char* path) const {
    if (!itemObj) return nullptr;
    Transform* t = itemObj->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

Text* SongItem::FindText(const char* path) const {
    GameObject* g = Find(path);
    return g ? g->GetComponent<Text>() : nullptr;
}

SongItem::SongItem(GameObject* obj, const SongList& song, CallBack callBack, bool isOver)
    : SongID(song.id), itemObj(obj), callBack_(std::move(callBack)) {
    if (!obj) return;
    bgImage_ = obj->GetComponent<Image>();
    playBtn_ = Find("PlayBtn");
    adBtn_ = Find("ADBtn");
    goldBtn_ = Find("DiamondsBtn");
    activityBtn_ = Find("ActivityBtn");
    starGroup_ = Find("Star");
    endlessObj_ = Find("Endless");
    mask_ = Find("Mask");
    playAudition_ = Find("PlayAudition");
    pauseAudition_ = Find("PauseAudition");
    if (GameObject* c = Find("CollectionBtn")) collectImage_ = c->GetComponent<Image>();
    if (starGroup_)
        for (int i = 0; i < starGroup_->transform()->childCount(); ++i)
            if (auto* img = starGroup_->transform()->GetChild(i)->gameObject()->GetComponent<Image>()) stars_.push_back(img);

    auto bind = [this](GameObject* g, std::function<void()> f) {
        if (auto* b = g ? g->GetComponent<Button>() : nullptr) {
            std::weak_ptr<bool> alive = alive_;
            b->onClick.AddListener([alive, f] {
                if (alive.lock()) f();
            });
        }
    };
    const int id = SongID;
    bind(playBtn_, [this, id] {
        if (callBack_) callBack_(id, 0);
        if (MessageManager::HasMessage("OnHandleAuditionID")) MessageManager::BroadMessage("OnHandleAuditionID", id);
    });
    bind(adBtn_, [this] { OnAdUnlock(); });
    bind(goldBtn_, [this] { OnBuy(); });
    bind(activityBtn_, [] { UIPanelManager::Instance().OpenPanel(PanelType::PassPanel); });
    bind(playAudition_, [this] { PlayAuditionClick(); });
    bind(pauseAudition_, [this] {
        OnHandleAuditionID(-1);
        AudioManager::Instance().PlayBGMusic(true);
    });
    bind(obj, [this, id] {
        if (callBack_) callBack_(id, 3);
        PlayAuditionClick();
    });
    bind(Find("CollectionBtn"), [this, id] {
        if (callBack_) callBack_(id, 4);
    });

    SetText(FindText("DiamondsBtn/Text"), std::to_string(song.goldNum));
    SetText(FindText("Name"), song.name);
    SetText(FindText("Author"), song.author);
    if (GameObject* icon = Find("Icon")) SetSprite(icon->GetComponent<Image>(), "Song", song.icon);
    SetActive(mask_, false);
    costGold = song.goldNum;
    labelStr_ = Lower(song.label);
    SetActive(Find("Label"), !song.label.empty());
    levelStr_ = Lower(song.level);
    levelId_ = song.levelId;
    lockState = song.lockState;
    RefreshBtnState(lockState);
    SetActive(pauseAudition_, false);
    isCelebrate = isOver;
    SetSelectState(-1);
    RefreshLanuage();
    RefreshEndless();
}

SongItem::~SongItem() { *alive_ = false; }

void SongItem::RefreshBtnState(int s) {
    SetActive(playBtn_, s == 0);
    SetActive(activityBtn_, s == 4);
    const bool paid = s == 1 || s == 2 || s == 3;
    SetActive(goldBtn_, paid && s != 2);
    SetActive(adBtn_, paid && s != 1);
    const bool endless = UserDataCtrl::Instance().IsEndless(SongID);
    SetActive(starGroup_, s == 0 && !endless);
    SetActive(endlessObj_, endless);
}

void SongItem::RefreshSongData(int star, bool owned) {
    RefreshSongStar(star);
    RefreshBtnState(owned ? 0 : lockState);
    if (isCelebrate && goldBtn_ && adBtn_ && goldBtn_->activeSelf() && adBtn_->activeSelf()) SetActive(goldBtn_, false);
}

void SongItem::RefreshSongStar(int star) {
    for (size_t i = 0; i < stars_.size(); ++i) {
        SetSprite(stars_[i], "Game", static_cast<int>(i) < star ? "star" : "star1");
        // Until the atlas arrives, the authored white star reads as lit, a dim one as not.
        stars_[i]->color = static_cast<int>(i) < star ? Color::FromBytes(255, 200, 61) : Color::FromBytes(80, 70, 130);
    }
}

void SongItem::RefreshEndless() {
    const bool endless = UserDataCtrl::Instance().IsEndless(SongID);
    SetActive(endlessObj_, endless);
    if (endless) SetActive(starGroup_, false);
    else SetActive(starGroup_, UserDataCtrl::Instance().HasSong(SongID));
}

void SongItem::RefreshCollectionState() {
    SetSprite(collectImage_, "SongPanel", UserDataCtrl::Instance().IsExistCollection(SongID) ? "ic_collect_pre" : "ic_collect_nor");
}

void SongItem::SetSelectState(int id) {
    if (bgImage_) bgImage_->color = id == SongID ? Color::White() : Color::FromBytes(255, 255, 255, 0);
}

void SongItem::RefreshLanuage() {
    SetText(FindText("PlayBtn/Text"), Lang(1));
    SetText(FindText("ADBtn/Text"), Lang(1));
    SetText(FindText("ActivityBtn/Text"), Lang(70));
    if (Text* lv = FindText("Level")) {
        if (levelStr_ == "easy") lv->SetText(Lang(63));
        else if (levelStr_ == "normal") lv->SetText(Lang(64));
        else if (levelStr_ == "hard") lv->SetText(Lang(65));
        else if (levelId_ > 0) lv->SetText(Lang(levelId_));
    }
    if (Text* lb = FindText("Label/Text")) {
        if (labelStr_ == "hot") lb->SetText(Lang(60));
        else if (labelStr_ == "piano") lb->SetText(Lang(61));
        else lb->SetText(labelStr_);
    }
}

void SongItem::OnBuy() {
    auto& user = UserDataCtrl::Instance();
    if (costGold >= user.GoldNum()) {
        if (AdsManager::Instance().GetRewardAdReady()) {
            UIPanelManager::Instance().OpenPanel(PanelType::LackPanel);
            MessageManager::BroadMessage("OnHandleLackType", 1, SongID, 0);
        } else {
            UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
            MessageManager::BroadMessage<std::string>("OnHandleTip", Lang(74));
        }
        return;
    }
    user.UpdateGold(-costGold);
    if (MessageManager::HasMessage("OnHandleGold")) MessageManager::BroadMessage("OnHandleGold");
    user.AddSongData(SongID);
    RefreshBtnState(0);
    if (callBack_) callBack_(SongID, 1);
    Metrics("diamond_cost", {MetricsParam("pay_song", std::to_string(SongID), 1), MetricsParam("value", std::to_string(costGold), 1)});
    Tracking("diamond_cost", "pay_song=" + std::to_string(SongID) + "&value=" + std::to_string(costGold));
}

void SongItem::OnAdUnlock() {
    if (MessageManager::HasMessage("OnHandleRewardType"))
        MessageManager::BroadMessage<std::string>("OnHandleRewardType", "reward_type=unlocksong&reward_song=" + std::to_string(SongID));
    std::weak_ptr<bool> alive = alive_;
    AdsManager::Instance().ShowRewardAd(
        [this, alive] {
            if (!alive.lock()) return;
            UserDataCtrl::Instance().AddSongData(SongID);
            RefreshBtnState(0);
            if (callBack_) callBack_(SongID, 2);
        },
        isCelebrate ? "unlocksong&settle" : "unlocksong&home");
}

void SongItem::PlayAuditionClick() {
    if (auditionState) return;
    const int id = SongID;
    if (callBack_) callBack_(id, 5);
    WebRequestManager::Instance().DisposeDownRequest();
    auditionState = true;
    const bool inLocal = SongCommonData::InLocal(id);
    if (!inLocal) AudioGameLinks::ReportSongDown("song_down", id, "audition");
    if (MessageManager::HasMessage("OnHandleAuditionID")) MessageManager::BroadMessage("OnHandleAuditionID", id);
    auditionState = true;
    SetActive(mask_, true);
    std::weak_ptr<bool> alive = alive_;
    DownLoadProgress progress(this, "preview progress", [this, alive](float p) {
        if (!alive.lock() || !mask_) return;
        SetActive(mask_, true);
        if (auto* img = mask_->GetComponent<Image>()) img->fillAmount = 1 - p;
    });
    DownMP3Fail done(this, "preview done", [this, alive, id, inLocal](const std::string& error) {
        if (!alive.lock()) return;
        auditionState = false;
        SetActive(mask_, false);
        if (error.empty()) {
            if (!inLocal) AudioGameLinks::ReportSongDown("song_down_success", id, "audition");
            if (MessageManager::HasMessage("OnHandleDelayAuditionID")) MessageManager::BroadMessage("OnHandleDelayAuditionID", id);
            SetActive(pauseAudition_, true);
            SetActive(playAudition_, false);
        } else if (!AudioGameLinks::RunActive()) {
            UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
            MessageManager::BroadMessage<std::string>("OnHandleErrorTip", Lang(73));
        }
    });
    AudioManager::Instance().DownLoadBGMusic(id, progress, done);
}

void SongItem::OnHandleAuditionID(int) {
    auditionState = false;
    SetActive(mask_, false);
    SetActive(pauseAudition_, false);
    SetActive(playAudition_, true);
}

void SongItem::Dispose() {
    *alive_ = false;
    if (itemObj) {
        itemObj->SetActive(false);
        Scene::Destroy(itemObj.Get(), 0.2f);
    }
    itemObj = nullptr;
}
