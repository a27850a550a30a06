/*
 * Drives the store page inside the home screen: the constructor looks up the widgets and wires the
 * buttons, and SetPanelState and OnUpdaten then keep the page current. Showing it refills the
 * texts, balance and daily buttons and starts a song preview; hiding it deactivates the page and
 * pauses the pulsing red mark. Both gifts change the player's balance first and redraw the counter
 * once the flying icons have landed. Music, video and icon callbacks may return after the page is
 * gone, so they test a weak copy of alive_ before touching it.
 */
#include "screens/home/SongShopPanel.h"

#include <cstdio>

#include "audio/AudioManager.h"
#include "core/AudioGameLinks.h"
#include "data/UserDataCtrl.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/PoolType.h"
#include "frame/UIPanelManager.h"
#include "gameplay/EffectManager.h"
#include "screens/common/PanelLinks.h"
#include "screens/common/ScreenWidgets.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

namespace {
constexpr const char* kName = "SongShopPanel";
}

SongShopPanel::SongShopPanel(Transform* page, std::function<void(PanelBtnType)> cb) : callBack(std::move(cb)) {
    curIndex = 1;
    panelObj = page ? page->gameObject() : nullptr;
    // Stays null when the page is missing or has no RectTransform; FlyDiamonds then skips the
    // animation and goes straight to its callback.
    panelTrans = dynamic_cast<RectTransform*>(page);
    dailyTitleText = Widget<Text>(page, "DailyTitle", kName);
    ballTitleText = Widget<Text>(page, "SkinStore", kName);
    passTitleText = Widget<Text>(page, "MusicPass", kName);
    dailyInfoText = Widget<Text>(page, "DailyBG/Info", kName);
    dailyReceiveText = Widget<Text>(page, "DailyBG/ReceiveBtn/Text", kName);
    dailyADText = Widget<Text>(page, "DailyBG/ADBtn/Text", kName);
    dailyDiamondText = Widget<Text>(page, "DailyBG/Text", kName);
    ballInfoText = Widget<Text>(page, "BallBG/Info", kName);
    ballViewText = Widget<Text>(page, "BallBG/ReceiveBtn/Text", kName);
    passNameText = Widget<Text>(page, "MusicBG/Title", kName);
    passInfoText = Widget<Text>(page, "MusicBG/Info", kName);
    passTimeText = Widget<Text>(page, "MusicBG/TimeText", kName);
    passTimeTitle = Widget<Text>(page, "MusicBG/Ends", kName);
    diamondText = Widget<Text>(page, "DiamondBtn/Text", kName);
    iconImage = Widget<Image>(page, "MusicBG/Icon", kName);
    ballRedImage = Widget<Image>(page, "BallBG/ReceiveBtn/RedPoint", kName);
    blackImage = Widget<Image>(page, "MusicBG/PassClock", kName);
    redImage = Widget<Image>(page, "MusicBG/PassClock/Red", kName);
    dailyReviveBtn = Node(page, "DailyBG/ReceiveBtn", kName);
    dailyADBtn = Node(page, "DailyBG/ADBtn", kName);
    ballViewBtn = Node(page, "BallBG/ReceiveBtn", kName);
    passInfoBtn = Node(page, "MusicBG/InfoBtn", kName);
    settingBtn = Node(page, "SettingBtn", kName);

    auto bind = [this](GameObject* g, std::function<void()> f) { BindWhileAlive(g, std::move(f), alive_); };
    bind(ballViewBtn, [this] {
        if (callBack) callBack(PanelBtnType::SongPanel_ShopBallBtn);
    });
    bind(passInfoBtn, [this] {
        if (callBack) callBack(PanelBtnType::SongPanel_ShopPassIntroBtn);
    });
    bind(dailyReviveBtn, [this] { OnDailyFreeBtn(); });
    bind(dailyADBtn, [this] { OnDailyADBtn(); });
    bind(settingBtn, [] { UIPanelManager::Instance().OpenPanel(PanelType::SettingPanel); });
    // Controls whose screens are not part of this build are hidden rather than left dead.
    SetActive(passInfoBtn, PanelBuilt(PanelType::PassPanel));
    SetActive(settingBtn, PanelBuilt(PanelType::SettingPanel));

    SetPanelState(false);
    endTime = UserDataCtrl::Instance().GetPassEndTime();
    // Fades the mark out over two seconds and back again without end. Such a tween never finishes
    // by itself, so the destructor has to kill it.
    if (redImage) colorTweener = Tweens::FadeTo(redImage, 0, 2).SetLoops(-1, LoopType::Yoyo).SetAutoKill(false);
}

SongShopPanel::~SongShopPanel() {
    *alive_ = false;
    colorTweener.Kill();
}

bool SongShopPanel::PanelState() const { return panelObj && panelObj->activeInHierarchy(); }

// The object is activated first because PlayPassPreview later asks PanelState and gives up on an
// inactive page. Whatever may have changed while the page was hidden, such as language, balance or
// daily gift, is read afresh on each showing.
void SongShopPanel::SetPanelState(bool state) {
    SetActive(panelObj, state);
    if (!state) {
        colorTweener.Pause();
        return;
    }
    RefreshLanguage();
    RefreshGold();
    Messages::Gold.BroadcastIfHeard();
    RefreshDailyBtn();
    PlayPassPreview();
    colorTweener.Play();
}

void SongShopPanel::PlayPassPreview() {
    const int song = curIndex + kPassSongBase;
    std::weak_ptr<bool> alive = alive_;
    // The preview is requested only after the current music has been stopped. By then the page may
    // be destroyed or hidden, so both are tested, the flag first because PanelState reads the
    // object.
    AudioManager::Instance().SlowStop(Action(this, "store page preview", [this, alive, song] {
        if (!alive.lock() || !PanelState()) return;
        // An empty error means there is nothing to report. A failure is also kept quiet when the
        // page is gone or a run is active, where the tip would appear over the game.
        DownMP3Fail done(this, "store page preview done", [alive](const std::string& error) {
            if (error.empty() || !alive.lock() || AudioGameLinks::RunActive()) return;
            UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
            Messages::ErrorTip.BroadcastIfHeard(Lang(TextId::SongLoadError));
        });
        AudioManager::Instance().DownLoadBGMusic(song, DownLoadProgress(), done);
    }));
}

void SongShopPanel::OnUpdaten() {
    const std::int64_t remaining = endTime.SecondsFromNow();
    SetEnabled(passTimeText, remaining >= 0);
    if (remaining < 0) return;
    char buf[32];
    // Whole days, then the whole hours left over: 93784 seconds give 93784 / 86400 = 1 and 7384 /
    // 3600 = 2, shown as 1D2H. The last hour shows 0D0H.
    std::snprintf(buf, sizeof buf, "%lldD%lldH", static_cast<long long>(remaining / 86400),
                  static_cast<long long>(remaining % 86400 / 3600));
    SetText(passTimeText, buf);
}

void SongShopPanel::RefreshLanguage() {
    SetText(dailyTitleText, Lang(TextId::DailyGiftTitle));
    SetText(ballTitleText, Lang(TextId::SkinStore));
    SetText(passTitleText, Lang(TextId::MusicPass));
    SetText(dailyInfoText, Lang(TextId::DailyGiftInfo));
    SetText(dailyReceiveText, Lang(TextId::Receive));
    SetText(dailyADText, Lang(TextId::Receive));
    SetText(ballInfoText, Lang(TextId::SkinStore));
    SetText(ballViewText, Lang(TextId::ViewSkins));
    SetText(passNameText, Lang(TextId::PassCardName));
    SetText(passInfoText, Lang(TextId::PassCardInfo));
    SetText(passTimeTitle, Lang(TextId::PassEnds));
}

void SongShopPanel::SetBallRedState(bool state) { SetEnabled(ballRedImage, state); }

void SongShopPanel::RefreshGold() { SetText(diamondText, std::to_string(UserDataCtrl::Instance().GoldNum())); }

// Exactly one of the two buttons is shown, and the amount follows it: +50 while the free gift
// waits, +200 once it is taken.
void SongShopPanel::RefreshDailyBtn() {
    const bool free = UserDataCtrl::Instance().GetShopDailyState();
    SetActive(dailyReviveBtn, free);
    SetActive(dailyADBtn, !free);
    SetText(dailyDiamondText, "+" + std::to_string(free ? kFreeGift : kVideoGift));
}

// The callback has to run in either case, since the callers redraw the balance in it; with no
// start or target for the icons it runs at once.
void SongShopPanel::FlyDiamonds(std::function<void()> arrived) {
    if (!panelTrans || !diamondText) {
        if (arrived) arrived();
        return;
    }
    EffectManager::Instance().PlayDiamondEffect(panelTrans, diamondText->transform()->position(), std::move(arrived),
                                                PoolType::UIDiamond);
}

void SongShopPanel::OnDailyFreeBtn() {
    auto& user = UserDataCtrl::Instance();
    if (!user.GetShopDailyState()) return;  // taken already (a second tap before the refresh)
    // The gift is recorded and the diamonds saved before the icons fly: leaving the screen
    // (or the game) mid-flight loses nothing.
    user.UpdateShopDailyState();
    user.UpdateGold(kFreeGift);
    // The buttons are swapped now, not on landing, so the free gift is no longer offered while the
    // icons fly.
    RefreshDailyBtn();
    Messages::Point.BroadcastIfHeard(-1);
    std::weak_ptr<bool> alive = alive_;
    FlyDiamonds([this, alive] {
        if (!alive.lock()) return;
        RefreshGold();
        Messages::Gold.BroadcastIfHeard();
    });
}

void SongShopPanel::OnDailyADBtn() {
    Messages::RewardType.BroadcastIfHeard("reward_type=activity");
    std::weak_ptr<bool> alive = alive_;
    AdsManager::Instance().ShowRewardAd(
        [this, alive] {
            // Paid before the alive test, so a player who watched the video gets the diamonds even
            // if the page has gone meanwhile. Only the animation and the redraw depend on the
            // page.
            UserDataCtrl::Instance().UpdateGold(kVideoGift);
            if (!alive.lock()) return;
            FlyDiamonds([this, alive] {
                if (!alive.lock()) return;
                RefreshGold();
                Messages::Gold.BroadcastIfHeard();
            });
        },
        "quor&quor");
}
