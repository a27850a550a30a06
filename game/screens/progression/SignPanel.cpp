/*
 * Shows the sign-in days and runs the claim. RefreshSignBtn sets buttons, light trails and cells
 * from the saved day, whose index runs from 0 to 6. The claim button, a tap on today's cell and
 * the rewarded video all end in SignIn::Claim, which saves the reward before anything is
 * announced. A successful claim then goes through AfterClaim, which closes the screen and reports
 * the day.
 */
#include "screens/progression/SignPanel.h"

#include "core/GameCommons.h"
#include "data/UserDataCtrl.h"
#include "engine/render/Camera.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/GameTools.h"
#include "frame/UIPanelManager.h"
#include "screens/common/ProgressionRules.h"
#include "screens/common/RunEntry.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/progression/SignLogic.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(SignPanel);

namespace {
constexpr const char* kName = "SignPanel";
// The light trails are parked at this position when no cell should carry them; they are not
// deactivated.
const Vector3 kOutOfSight{0, 10000, 0};

// Read afresh at each call, because a claim or a loaded ad can change the answer while the screen
// is open.
SignInRules::Facts TodayFacts() {
    auto& user = UserDataCtrl::Instance();
    return {user.SignDay(), user.SignDayState(), AdsManager::Instance().GetRewardAdReady()};
}

// The gold is already saved when this runs; it only reports the amount and tells listeners.
void GoldGained(int gold) {
    const std::string v = std::to_string(gold);
    Metrics("diamond_gain", {MetricsParam("sign", "sign", 0), MetricsParam("value", v, 0)});
    Tracking("diamond_gain", "sign=sign&value=" + v);
    Messages::SignGold.BroadcastIfHeard();
}
}  // namespace

void SignItem::RefreshSignItem(int signDay, bool newDay) {
    const auto cell = SignInRules::CellOf(ItemID, {signDay, newDay, false});
    SetActive(redPointTrans, cell.redDot);
    SetActive(maskTrans, cell.claimedCover);
}

SignPanel::~SignPanel() { popIn_.Kill(); }

void SignPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    if (GameObject* g = Node(r, "Anchor", kName)) anchorTrans = g->transform();
    closeBtn = Widget<Button>(r, "Anchor/CloseBtn", kName);
    adBtn = Widget<Button>(r, "Anchor/ADBtn", kName);
    getBtn = Widget<Button>(r, "Anchor/ReceiveBtn", kName);
    btnText = Widget<Text>(r, "Anchor/ReceiveBtn/Text", kName);
    adText = Widget<Text>(r, "Anchor/ADBtn/Text", kName);
    if (GameObject* g = Node(r, "Anchor/TH_UIEF_LightTrail_003", kName)) littleTrans = g->transform();
    if (GameObject* g = Node(r, "Anchor/TH_UIEF_LightTrail_004", kName)) bigTrans = g->transform();
    titleText = Widget<Text>(r, "Anchor/bg/Text", kName);
    for (Transform* t : {littleTrans, bigTrans})
        if (t) t->SetLocalPosition(kOutOfSight);
    if (GameObject* list = Node(r, "Anchor/bg/SignItemList", kName)) {
        Transform* lt = list->transform();
        // The child order defines the days: the first child is index 0. Moving a child in the
        // layout moves its reward to another day.
        for (int i = 0; i < lt->childCount(); ++i) {
            SignItem item;
            item.ItemID = i;
            item.itemTrans = lt->GetChild(i);
            // Widgets are found by path through the child's name, so the names in the list must
            // differ.
            const std::string cell = "Anchor/bg/SignItemList/" + item.itemTrans->gameObject()->name() + "/";
            item.itemBtn = Widget<Button>(r, cell + "Icon", kName);
            item.maskTrans = Node(r, cell + "Mask", kName);
            item.redPointTrans = Node(r, cell + "RedPoint", kName);
            item.titleText = Widget<Text>(r, cell + "Title", kName);
            item.signName = Widget<Text>(r, cell + "Num", kName);
            // The handler captures the index, not the item, because the local item is copied into
            // a vector that can still reallocate.
            if (item.itemBtn) item.itemBtn->onClick.AddListener([this, i] { OnHandleSignItem(i); });
            signItemArr.push_back(item);
        }
    }
    if (closeBtn) closeBtn->onClick.AddListener([this] { OnHandleCloseBtn(); });
    if (adBtn) adBtn->onClick.AddListener([this] { OnHandleADBtn(); });
    if (getBtn) getBtn->onClick.AddListener([this] { OnHandleGetBtn(); });
    for (Transform* t : {littleTrans, bigTrans})
        if (t) GameTools::UIEffectAdapt(t);
}

void SignPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(titleText, Lang(TextId::SignInTitle));
    SetText(btnText, Lang(TextId::SignInClaim));
    for (SignItem& item : signItemArr) {
        // Relies on the day titles having consecutive text ids: index 6 uses SignInDay1 + 6.
        SetText(item.titleText, Lang(static_cast<int>(TextId::SignInDay1) + item.ItemID));
        // Indices count from 0, so 1 and 5 are the second and sixth day, the same two for which
        // SignIn::Claim draws a song. Indices 0, 2 and 4 keep the text they have.
        if (item.ItemID == 1 || item.ItemID == 5)
            SetText(item.signName, Lang(TextId::SignInSongWord));
        else if (item.ItemID == 3)
            SetText(item.signName, Lang(TextId::Ball));
        else if (item.ItemID == 6)
            SetText(item.signName, Lang(TextId::LastSignInDay));
    }
}

void SignPanel::RefreshSignBtn() {
    const auto f = TodayFacts();
    curSignDay = f.signDay;
    auto place = [](Button* b, float x) {
        if (b) b->transform()->SetLocalPosition({x, -450, 0});
    };
    place(adBtn, -152);
    if (curSignDay <= 6) {
        Image* face = getBtn ? getBtn->gameObject()->GetComponent<Image>() : nullptr;
        // The day is passed as unclaimed here whatever its real state; a claimed day is dealt with
        // further down, where both buttons are hidden.
        const bool video = SignInRules::ShowsVideo({curSignDay, true, f.adReady});
        SetActive(adBtn, video);
        SetActive(getBtn, true);
        SetSprite(face, "SongPanel", video ? "equipped" : "adlock");
        // With a video on offer the two buttons stand side by side at -152 and 161; without one
        // the claim button sits alone in the centre.
        place(getBtn, video ? 161.f : 0.f);
        if (btnText) btnText->color = video ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
        SetText(adText, "x2 " + std::to_string(SignInRules::VideoGold(curSignDay)));
    }
    if (f.newDay && curSignDay <= 6) {
        if (curSignDay == 6) {
            // The last day has its own light trail; the size check covers a layout with fewer than
            // seven cells.
            if (bigTrans && signItemArr.size() > 6) {
                bigTrans->SetParent(signItemArr[6].itemTrans, false);
                bigTrans->SetLocalPosition({0, 0, 0});
            }
            if (littleTrans) littleTrans->SetLocalPosition(kOutOfSight);
        } else if (littleTrans && static_cast<int>(signItemArr.size()) > curSignDay) {
            // The trail becomes a child of today's cell and sits at its origin: on index 2 it
            // moves to the third cell.
            littleTrans->SetParent(signItemArr[static_cast<size_t>(curSignDay)].itemTrans, false);
            littleTrans->SetLocalPosition({0, 0, 0});
        }
    } else if (!f.newDay) {
        // Must come after the block above, which switches the claim button on for any index up to
        // 6.
        SetActive(adBtn, false);
        SetActive(getBtn, false);
        for (Transform* t : {littleTrans, bigTrans})
            if (t) t->SetLocalPosition(kOutOfSight);
    }
    for (SignItem& item : signItemArr) item.RefreshSignItem(curSignDay, f.newDay);
}

void SignPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    AdsManager::Instance().HideBannerAd(false);
    RefreshSignBtn();
    // The camera is off while the screen is open; ClosePanel turns it on again, so the two must
    // stay paired.
    if (GameCommons::DisplayCamera) GameCommons::DisplayCamera->SetEnabled(false);
    if (anchorTrans) {
        anchorTrans->SetLocalScale({0, 0, 0});
        popIn_.Kill();
        popIn_ = Tweens::NewSequence();
        popIn_.Append(Tweens::Scale(anchorTrans, 1.2f, 0.3f)).Append(Tweens::Scale(anchorTrans, 1.0f, 0.2f));
    }
    UserDataCtrl::Instance().UpdateSignShowDay();
    Metrics("sign_enter", "sign_enter", "1");
    Tracking("sing_enter");
}

void SignPanel::ClosePanel() {
    BasePanel::ClosePanel();
    AdsManager::Instance().HideBannerAd(true);
    if (GameCommons::DisplayCamera) GameCommons::DisplayCamera->SetEnabled(true);
    Messages::PanelClose.BroadcastIfHeard();
}

void SignPanel::OnHandleCloseBtn() {
    UIPanelManager::Instance().ClosePanel(PanelType::SignPanel);
    Metrics("sign_close", "sign_close", "1");
    Tracking("sign_close");
}

void SignPanel::OnHandleSignItem(int index) {
    curSignDay = UserDataCtrl::Instance().SignDay();
    // Taps on other cells, or on a day already claimed, are ignored without the tip that the claim
    // button would show.
    if (index == curSignDay && SignInRules::CanClaim(TodayFacts())) OnHandleGetBtn();
}

void SignPanel::NoSign() {
    // The tip panel is opened first so that it can receive the text sent next.
    UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
    Messages::Tip.Broadcast("No Sign!");
}

void SignPanel::OnHandleGetBtn() {
    const SignIn::Result r = SignIn::Claim();
    if (!r.claimed) return NoSign();
    if (r.gold > 0) GoldGained(r.gold);
    if (r.songId > 0 || r.ballId > 0) {
        RunEntry::Set("reward", "signpanel");
        // The dialog starts listening when it is built, so it must be opened before the reward is
        // broadcast; BroadcastIfHeard would otherwise find no listener.
        UIPanelManager::Instance().OpenPanel(PanelType::RewardPanel);
        if (r.songId > 0)
            Messages::RewardID.BroadcastIfHeard(r.songId, 0);
        else
            Messages::RewardID.BroadcastIfHeard(r.ballId, 1);
    }
    AfterClaim(r.day + 1);
}

void SignPanel::OnHandleADBtn() {
    // Checked before the ad so that nobody watches a video for a day already claimed;
    // SignIn::Claim checks again when the video ends.
    if (!SignInRules::CanClaim(TodayFacts())) return NoSign();
    Messages::RewardType.BroadcastIfHeard("reward_type=sign");
    AdsManager::Instance().ShowRewardAd([this] { OnVideoReward(); }, "sign&sign");
}

void SignPanel::OnVideoReward() {
    // The gold follows the day saved when the video ends, not the one shown when it began.
    const int day = UserDataCtrl::Instance().SignDay();
    // The amount has to be above 0, because Claim reads 0 as a request for the day's own reward,
    // and only gold is reported below.
    const SignIn::Result r = SignIn::Claim(SignInRules::VideoGold(day));
    if (!r.claimed) return;  // the day was claimed while the video played
    GoldGained(r.gold);
    AfterClaim(r.day + 1);
}

// Callers pass the claimed index plus one, so claiming index 2 is reported as "sign_3".
void SignPanel::AfterClaim(int claimedDays) {
    UIPanelManager::Instance().ClosePanel(PanelType::SignPanel);
    // Runs on the closed panel, so the panel has to outlive its closing; SignLogic, unlike
    // RewardLogic, adds no DestroyPanel there.
    RefreshSignBtn();
    Messages::SignState.BroadcastIfHeard();
    const std::string n = std::to_string(claimedDays);
    Metrics("sign_cliam", "reward_type", "sign_" + n);
    Tracking("sign_cliam", "reward_type=sign_" + n);
}
