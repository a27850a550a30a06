/*
 * Runs the music pass screen: level rows, progress badge, countdown, claims and the chest overlay.
 * PassLogic has the rows built once the view's widgets are found; opening refreshes them and,
 * after a level-up, starts the reveal animation. Rows report back through OnHandleItemClick, which
 * passes the animation from one row to the next, while claims come in through DrawLottery. Direct
 * claims change the player's data before an effect or dialog is shown, so the visuals only follow
 * what is already stored.
 */
#include "screens/progression/PassPanel.h"

#include "audio/AudioManager.h"
#include "core/GameCommons.h"
#include "data/ChestListManager.h"
#include "data/PassListManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/PoolType.h"
#include "frame/UIPanelManager.h"
#include "gameplay/BlockManager.h"
#include "gameplay/EffectManager.h"
#include "screens/common/ProgressionRules.h"
#include "screens/common/RunEntry.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/progression/PassLogic.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_LOGIC(PassLogic);
REGISTER_PANEL(PassPanel);

namespace {
constexpr const char* kName = "PassPanel";
}

void PassLogic::RegisterPanel() {
    // InitePassList needs passListTrans, which OnAwaken sets, so the view must have awakened
    // before this runs.
    passPanel = dynamic_cast<PassPanel*>(uiPanel.get());
    if (passPanel) passPanel->InitePassList(PassListManager::Instance().ReadData());
}

// Unhooks the callbacks that capture this from the update manager, the message and the scroll
// view, then stops the tweens. update_ is already empty if Dispose ran first.
PassPanel::~PassPanel() {
    if (update_) MonoUpdateManager::RemoveUpdate(update_);
    if (passListener_) Messages::PassMessage.Unlisten(passListener_);
    if (scrollRect && scrollListener_) scrollRect->onValueChanged.RemoveListener(scrollListener_);
    scrollTween_.Kill();
    bottomTween_.Kill();
    tapPulse_.Kill();
}

void PassPanel::Dispose() {
    if (update_) MonoUpdateManager::RemoveUpdate(update_);
    // Emptied so that the destructor does not remove it a second time.
    update_ = Action();
    BasePanel::Dispose();
}

void PassPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    if (GameObject* g = Node(r, "Anchor", kName)) anchorTrans = g->transform();
    if (GameObject* g = Node(r, "Anchor/PassList/Viewport/Content", kName))
        passListTrans = dynamic_cast<RectTransform*>(g->transform());
    passInfoTrans = Node(r, "Anchor/PassAnchor", kName);
    if (GameObject* g = Node(r, "Anchor/LastBottom", kName))
        lastBottomTrans = dynamic_cast<RectTransform*>(g->transform());
    passClockTrans = Node(r, "Anchor/PassClock", kName);
    scrollRect = Widget<ScrollRect>(r, "Anchor/PassList", kName);
    progressImage = Widget<Image>(r, "Anchor/PassBG/Slider/Progress", kName);
    closeBtn = Widget<Button>(r, "Anchor/CloseBtn", kName);
    closeText = Widget<Text>(r, "Anchor/CloseBtn/Text", kName);
    infoBtn = Widget<Button>(r, "Anchor/InfoBtn", kName);
    tapBtn = Widget<Button>(r, "Anchor/PassAnchor/TapBtn", kName);
    tapText = Widget<Text>(r, "Anchor/PassAnchor/TapBtn/Text", kName);
    lvText = Widget<Text>(r, "Anchor/PassBG/LV", kName);
    tipsText = Widget<Text>(r, "Anchor/PassBG/Tips", kName);
    progressText = Widget<Text>(r, "Anchor/PassBG/Slider/Text", kName);
    diamondText = Widget<Text>(r, "Anchor/DiamondBtn/Text", kName);
    if (diamondText) goldTarget = diamondText->transform();
    endsText = Widget<Text>(r, "Anchor/Ends", kName);
    endTimeText = Widget<Text>(r, "Anchor/TimeText", kName);
    for (int i = 0; i < 4; ++i) tipTexts[i] = Widget<Text>(r, "Anchor/PassAnchor/Tip" + std::to_string(i + 1), kName);
    if (infoBtn) infoBtn->onClick.AddListener([this] { SetInfoShown(true); });
    if (tapBtn) tapBtn->onClick.AddListener([this] { SetInfoShown(false); });
    if (closeBtn) closeBtn->onClick.AddListener([] { UIPanelManager::Instance().ClosePanel(PanelType::PassPanel); });
    // Pulses between the normal size and 1.2 without end (-1 loops), so the destructor has to stop
    // it.
    if (tapBtn) tapPulse_ = Tweens::Scale(tapBtn->transform(), 1.2f, 1.f).SetLoops(-1, LoopType::Yoyo);
    passListener_ = Delegate<>(this, "PassPanel.OnHandlePassMessage", [this] { OnHandlePassMessage(); });
    Messages::PassMessage.Listen(passListener_);
    // Read once here; OnUpdate counts down against this stored time.
    endTime = UserDataCtrl::Instance().GetPassEndTime();
    SetInfoShown(false);
    chestMaskTrans = Node(r, "Anchor/ChestMask", kName);
    if (chestMaskTrans) chestOverlay.Bind(chestMaskTrans->transform(), kName);
    chestOverlay.drawAtOpen = [](int chestType) {
        // Drawn and saved as pending at the opening: a prize not yet collected is paid at
        // the next start.
        const ChestPrize prize = ChestPrize::Draw(ChestListManager::Instance().GetChestByType(chestType),
                                                  PlayerInfoManager::Instance().GetRandomPlayer(),
                                                  SongListManager::Instance().GetRandomUnlockSong());
        UserDataCtrl::Instance().UpdateChestState(prize.giftId);
        return prize;
    };
    // The two callbacks split the payment by kind: OnChestOpened pays songs and balls,
    // OnChestCollected pays gold.
    chestOverlay.onOpened = [this](ChestPrize p) { OnChestOpened(p); };
    chestOverlay.onCollected = [this](ChestPrize p) { OnChestCollected(p); };
    update_ = Action(this, "PassPanel.OnUpdate", [this] { OnUpdate(); });
    MonoUpdateManager::RegisterUpdate(update_);
    if (scrollRect) scrollListener_ = scrollRect->onValueChanged.AddListener([this](Vector2 v) { OnScroll(v.y); });
}

void PassPanel::SetInfoShown(bool shown) { SetActive(passInfoTrans, shown); }

// Creates the rows from the table once; built_ makes later calls return. The first entry gets its
// own prefab, itemPath1, and an entry whose object cannot be created is left out.
void PassPanel::InitePassList(const std::vector<PassItemList>& itemArr) {
    if (built_ || !passListTrans) return;
    built_ = true;
    for (size_t i = 0; i < itemArr.size(); ++i) {
        GameObject* obj = Resources::Instantiate(i == 0 ? itemPath1 : itemPath, passListTrans);
        if (!obj) continue;
        obj->SetName("PassItem_" + std::to_string(itemArr[i].lv));  // one path per level row
        // The unique_ptr keeps the row at a fixed address while the vector grows, which its button
        // listeners rely on.
        auto item = std::make_unique<PassItem>(obj, itemArr[i],
                                               [this](int code, int value) { OnHandleItemClick(code, value); });
        item->grant = [this](int type, int value) { DrawLottery(type, value); };
        item->unlockPressed = [this] { OnUnlockByVideo(); };
        passItemArr.push_back(std::move(item));
    }
    InitTextList(passListTrans);
}

void PassPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    if (Transform* t = anchorTrans ? anchorTrans->Find("Title") : nullptr)
        SetText(t->gameObject()->GetComponent<Text>(), Lang(TextId::MusicPass));
    SetText(closeText, Lang(TextId::PassClose));
    SetText(tapText, Lang(TextId::TapToContinue));
    SetText(endsText, Lang(TextId::PassEnds));
    for (int i = 0; i < 4; ++i) SetText(tipTexts[i], Lang(static_cast<int>(TextId::PassTip1) + i));
    // Kept for OnUpdate, which puts it into the tips line with the time left.
    tipStr = Lang(TextId::PassTimePrefix);
    for (auto& item : passItemArr) item->RefreshLanguage();
    RefreshPass();
}

void PassPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    RefreshPass();
    // An UpLevel above 0 asks for the level-up animation. The rows are then drawn with show false,
    // and the animation fades the unlock button in at its end.
    if (UserDataCtrl::Instance().UpLevel() <= 0) {
        RefreshPassItemState(true);
    } else {
        RefreshPassItemState(false);
        PlayItemAnimation();
    }
    ShowGold();
    chestOverlay.Hide();
    // Stays off while the pass is open; ClosePanel switches it on again.
    if (GameCommons::DisplayCamera) GameCommons::DisplayCamera->SetEnabled(false);
    Tracking("pass_enter");
}

void PassPanel::ClosePanel() {
    // A chest still on screen is paid as the screen goes.
    chestOverlay.Hide();
    if (!UserDataCtrl::Instance().PendingChestPrize().empty()) UserDataCtrl::Instance().PayChestPrize();
    BasePanel::ClosePanel();
    if (GameCommons::DisplayCamera) GameCommons::DisplayCamera->SetEnabled(true);
    // Reset so that the next opening does not play the same level-up again.
    UserDataCtrl::Instance().UpdateUpLevel(0);
    Tracking("pass_close");
}

void PassPanel::OpenChest(int chestType) { chestOverlay.Show(chestType); }

void PassPanel::OnChestOpened(ChestPrize prize) {
    // A ball (equipped) or a song is the player's as soon as it shows; gold when collected.
    if (prize.kind() != ChestPrize::Gold) UserDataCtrl::Instance().PayChestPrize();
}

// Gold is paid here and the screen stays open. A song or ball was paid in OnChestOpened, so a run
// starts at once: with the won song, or for a ball with the last played song.
void PassPanel::OnChestCollected(ChestPrize prize) {
    auto& user = UserDataCtrl::Instance();
    if (prize.kind() == ChestPrize::Gold) {
        // Credited and saved before the icons fly.
        user.PayChestPrize();
        auto shown = [this] {
            ShowGold();
            Messages::Gold.BroadcastIfHeard();
        };
        // The effect gets shown as its callback. If a target is missing or the effect returns 0 or
        // less, shown is called directly, so the gold text does not depend on the animation.
        if (!anchorTrans || !goldTarget ||
            EffectManager::Instance().PlayDiamondEffect(anchorTrans, goldTarget->position(), shown,
                                                        PoolType::UIDiamond) <= 0)
            shown();
        return;
    }
    RunEntry::Set("reward", "settlement");
    AudioManager::Instance().StopBGMusic();
    RunEntry::StartSong(prize.kind() == ChestPrize::Song ? prize.value() : user.LastSongID(), 1);
}

void PassPanel::ShowGold() { SetText(diamondText, std::to_string(UserDataCtrl::Instance().GoldNum())); }

void PassPanel::RefreshPass() {
    int pro = 0, need = 0;
    const int level = PassListManager::Instance().GetLevel(pro, need);
    const auto badge = PassRules::BadgeOf(level, pro, need);
    SetText(lvText, std::to_string(badge.shownLevel));
    SetText(progressText, badge.complete ? Lang(TextId::PassComplete) : badge.progress);
    if (progressImage) progressImage->fillAmount = badge.fill;
}

void PassPanel::RefreshPassItemState(bool show) {
    auto& user = UserDataCtrl::Instance();
    // Rows are judged against the level before the one GetLevel returns: 5 gives curLv 4. Rows
    // without pass data keep their look.
    const int curLv = PassListManager::Instance().GetLevel() - 1;
    for (auto& item : passItemArr)
        if (const PassData* d = user.GetPassByLV(item->LVID)) item->RefreshItemState(*d, curLv, show);
}

void PassPanel::DrawLottery(int type, int value) {
    auto& user = UserDataCtrl::Instance();
    // ClaimOf decides what is given, so the cases use claim.value rather than the raw value.
    // Ownership is looked up for type 1 only, where the value is a song id.
    const auto claim = PassRules::ClaimOf(type, value, type == 1 && user.GainedSong(value));
    switch (claim.grant) {
        case PassRules::Grant::Gold:
            OnHandleItemClick(PassItem::kGold, claim.value);
            break;
        case PassRules::Grant::Song:
            // The song is stored first, then the dialog is opened, then RewardID is sent, since a
            // dialog that does not exist yet could not hear it. The second argument tells the
            // kinds apart: 0 song, 1 ball, 2 scene.
            user.AddSongData(claim.value);
            UIPanelManager::Instance().OpenPanel(PanelType::RewardPanel);
            Messages::RewardID.BroadcastIfHeard(claim.value, 0);
            Messages::RefreshSongStar.BroadcastIfHeard();
            break;
        case PassRules::Grant::Ball:
            // Owned now: closing the dialog without its receive button loses nothing.
            user.AddPlayer(claim.value);
            UIPanelManager::Instance().OpenPanel(PanelType::RewardPanel);
            Messages::RewardID.BroadcastIfHeard(claim.value, 1);
            break;
        case PassRules::Grant::Scene:
            user.AddScene(claim.value);
            UIPanelManager::Instance().OpenPanel(PanelType::RewardPanel);
            Messages::RewardID.BroadcastIfHeard(claim.value, 2);
            BlockManager::Instance().equipNewScene = true;
            break;
        case PassRules::Grant::Chest:
            OnHandleItemClick(PassItem::kChest, claim.value);
            break;
        case PassRules::Grant::Nothing:
            break;
    }
}

// Serves two sources: kGold and kChest come from DrawLottery, the other codes from the rows'
// animation steps. kNothing falls to the default and ends the chain.
void PassPanel::OnHandleItemClick(int code, int value) {
    switch (code) {
        case PassItem::kGold: {
            // Credited and saved first; the icons only show it arriving.
            UserDataCtrl::Instance().UpdateGold(value);
            auto shown = [this] {
                ShowGold();
                Messages::Gold.BroadcastIfHeard();
            };
            if (!anchorTrans || !goldTarget ||
                EffectManager::Instance().PlayDiamondEffect(anchorTrans, goldTarget->position(), shown,
                                                            PoolType::UIDiamond) <= 0)
                shown();
            break;
        }
        case PassItem::kChest:
            OpenChest(value);
            break;
        case PassItem::kShowUnlock: {
            const int lv = PassListManager::Instance().GetLevel();
            for (auto& item : passItemArr)
                if (item->LVID == lv) item->SetUnlockBtnState(true);
            break;
        }
        case PassItem::kScrollToLevel: {
            const int lv = PassListManager::Instance().GetLevel();
            // -1 means no row has this level, as when the player is past the last one; the last
            // row is then revealed. With rows 1 to 10 and level 5, i is 4 and row 4 plays. At i =
            // 0 there is no row before it and the list only scrolls.
            int i = -1;
            for (size_t k = 0; k < passItemArr.size(); ++k)
                if (passItemArr[k]->LVID == lv) i = static_cast<int>(k);
            scrollTween_.Kill();
            PassItem* before = nullptr;
            if (i > 0)
                before = passItemArr[static_cast<size_t>(i - 1)].get();
            else if (i == -1 && !passItemArr.empty())
                before = passItemArr.back().get();
            // The raw pointer holds because the rows stay in passItemArr after they are built, and
            // the destructor stops the scroll tween.
            auto show = [before] {
                if (before) before->PlayShowSequence(1);
            };
            if (passListTrans)
                scrollTween_ = Tweens::LocalMoveY(passListTrans, PassRules::ScrollTarget(i), 1.f).OnComplete(show);
            else
                show();
            break;
        }
        default:
            break;
    }
}

// Gives the row that precedes level lv: null for the first row or an empty list, and the last row
// if lv has none. This matches the choice made for kScrollToLevel.
PassItem* PassPanel::RowBefore(int lv) {
    for (size_t k = 0; k < passItemArr.size(); ++k)
        if (passItemArr[k]->LVID == lv) return k > 0 ? passItemArr[k - 1].get() : nullptr;
    return passItemArr.empty() ? nullptr : passItemArr.back().get();
}

void PassPanel::PlayItemAnimation() {
    const int level = PassListManager::Instance().GetLevel();
    // Level 5 with an UpLevel of 1 plays level 5, with an UpLevel of 2 level 4. Past kComplete
    // nothing plays.
    if (level <= PassRules::kComplete) PlayPassItemAnimation(level - UserDataCtrl::Instance().UpLevel() + 1);
}

// The data is updated first, then the badge, then HideMask on the preceding row starts the chain
// that scrolls and reveals.
void PassPanel::PlayPassItemAnimation(int lv) {
    UserDataCtrl::Instance().UpdatePassData(lv, 1, 1);
    RefreshPass();
    if (PassItem* row = RowBefore(lv)) row->HideMask();
}

// Plays for the current level without consulting UpLevel, unlike the path taken at opening.
void PassPanel::OnHandlePassMessage() { PlayPassItemAnimation(PassListManager::Instance().GetLevel()); }

void PassPanel::OnUnlockByVideo() {
    Messages::RewardType.BroadcastIfHeard("reward_type=pass");
    AdsManager::Instance().ShowRewardAd(
        [] {
            // The stars must be added before the message goes out, because its handler reads the
            // level again. The callback captures nothing, so it does not depend on this panel
            // still existing.
            UserDataCtrl::Instance().UpdateTotalStar(PassRules::kVideoStars);
            Messages::PassMessage.BroadcastIfHeard();
        },
        "quor&quor");
}

void PassPanel::OnScroll(float y) {
    if (!lastBottomTrans) return;
    // Scroll values at or below 0.1 send the bottom bar to y = -100, higher ones to 213. HideState
    // lets a tween start only when that threshold is crossed, not on every scroll event.
    const bool hide = y <= 0.1f;
    if (hide == HideState) return;
    HideState = hide;
    bottomTween_.Kill();
    bottomTween_ = Tweens::AnchorPos(lastBottomTrans, hide ? Vector2{0, -100} : Vector2{0, 213}, 0.5f);
}

void PassPanel::OnUpdate() {
    const std::int64_t remaining = endTime.SecondsFromNow();
    // Zero seconds left still counts as running. Once the end has passed, the clock and the three
    // texts are hidden and the labels are no longer rewritten.
    const bool on = remaining >= 0;
    SetActive(passClockTrans, on);
    for (Text* t : {tipsText, endTimeText, endsText})
        if (t) t->SetEnabled(on);
    if (!on) return;
    SetText(endTimeText, PassRules::PanelCountdown(remaining));
    SetText(tipsText, PassRules::PanelTips(tipStr, remaining));
}
