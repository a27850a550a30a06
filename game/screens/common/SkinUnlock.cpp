/*
 * Decides what an equip button shows and does for a ball or a scene, and carries it out. Facts
 * gathers one item's record from its table and the save data, and UnlockRules turns that into a
 * state or a step without touching any service. State and Press both read video readiness and
 * facts afresh, so a press may find a different situation from the one drawn; the caller passes
 * `shownAsBuy` to bridge that. A paid, free or owned item is equipped before Press returns, a
 * video item only when its reward arrives.
 */
#include "screens/common/SkinUnlock.h"

#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/UserDataCtrl.h"
#include "frame/GameMessages.h"
#include "frame/PanelType.h"
#include "frame/UIPanelManager.h"
#include "gameplay/BlockManager.h"
#include "screens/common/ScreenWidgets.h"
#include "services/AdsManager.h"

using namespace screens;

// The order of the checks matters: equipped wins over owned, and owned wins over the lock type, so
// a bought item no longer shows its price. A video item with no video ready falls back to Buy.
EquipState UnlockRules::StateOf(const SkinFacts& item, bool adReady) {
    if (item.equipped) return EquipState::Equipped;
    if (item.owned) return EquipState::Equip;
    int lt = item.lockType;
    if (lt == 2 && !adReady) lt = 1;
    // A lock type the table should not hold reads as free to equip.
    return lt >= 0 && lt <= 5 ? static_cast<EquipState>(lt) : EquipState::Equip;
}

// Example: a video item priced 300, pressed with 200 gold. With a video ready and no price shown
// the video plays; with a price shown and a video ready by now the dialog is offered; with no
// video the player is too poor. With 300 gold the last two cases buy.
UnlockStep UnlockRules::OnPress(const SkinFacts& item, bool adReady, bool shownAsBuy, int gold) {
    if (item.owned) return UnlockStep::Equip;
    int lt = item.lockType;
    if (lt == 2 && !adReady) lt = 1;
    // The button's promise wins: a player who saw a price must not get a video because one became
    // ready since. This overrides every lock type, so pass true only while a price is shown.
    if (shownAsBuy) lt = 1;
    switch (lt) {
        case 1:
            if (gold >= item.price) return UnlockStep::Buy;
            return adReady ? UnlockStep::OfferVideo : UnlockStep::TooPoor;
        case 2:
            return UnlockStep::PlayVideo;
        case 4:
            return UnlockStep::SignIn;
        case 5:
            return UnlockStep::Pass;
        default:
            return UnlockStep::Equip;
    }
}

namespace {

const char* KindName(SkinKind kind) { return kind == SkinKind::Ball ? "ball" : "scene"; }

// Runs for first unlocks and for items already owned alike, as the same call makes the item the
// current one.
void Own(SkinKind kind, int id) {
    if (kind == SkinKind::Ball) {
        UserDataCtrl::Instance().UpdatePlayerID(id);
        return;
    }
    UserDataCtrl::Instance().UpdateSceneID(id);
    // The next run keeps the theme just equipped instead of its song's own.
    BlockManager::Instance().equipNewScene = true;
}

void UnlockSkinEvent(SkinKind kind, int id, const char* way, const UnlockPlacement& where) {
    Tracking("unlock_skin", std::string("skin_type=") + KindName(kind) + "&skin_name=" + std::to_string(id) +
                                "&unlock_way=" + way + "&placement=" + where.analytics);
}

// The panel opens before the text is broadcast, so that it can be there to receive it.
void Notice(TextId text) {
    UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
    Messages::Tip.BroadcastIfHeard(Lang(text));
}

}  // namespace

// Scans the table for the id and leaves `out` untouched when it finds none, so check the result
// before reading it. Lock type 0 counts as owned even with no entry in the save record.
bool SkinUnlock::Facts(SkinKind kind, int id, SkinFacts& out) {
    auto& user = UserDataCtrl::Instance();
    if (kind == SkinKind::Ball) {
        for (const PlayerInfo& p : PlayerInfoManager::Instance().ReadData()) {
            if (p.id != id) continue;
            out = {id, p.lockType, PlayerInfoManager::Instance().GetJewelValueByID(id),
                   p.lockType == 0 || user.IsExistPlayer(id), id == user.PlayerID()};
            return true;
        }
        return false;
    }
    for (const SceneInfo& s : SceneListManager::Instance().ReadData()) {
        if (s.id != id) continue;
        out = {id, s.lockType, SceneListManager::Instance().GetJewelValueById(id),
               s.lockType == 0 || user.IsExistScene(id), id == user.SceneID()};
        return true;
    }
    return false;
}

// An id the tables lack can still read as Equipped, when the save record names it as the current
// ball or scene.
EquipState SkinUnlock::State(SkinKind kind, int id) {
    SkinFacts item;
    // An unknown id shows the plain equip look.
    if (!Facts(kind, id, item))
        return id == (kind == SkinKind::Ball ? UserDataCtrl::Instance().PlayerID() : UserDataCtrl::Instance().SceneID())
                   ? EquipState::Equipped
                   : EquipState::Equip;
    return UnlockRules::StateOf(item, AdsManager::Instance().GetRewardAdReady());
}

void SkinUnlock::Press(SkinKind kind, int id, bool shownAsBuy, const UnlockPlacement& where, const Callbacks& cb) {
    SkinFacts item;
    // A press on an id the tables do not hold does nothing at all.
    if (!Facts(kind, id, item)) return;
    auto& user = UserDataCtrl::Instance();
    auto& ads = AdsManager::Instance();
    const std::string ids = std::to_string(id);
    // Buy and Equip leave the switch by break and share the equip step below it; the other steps
    // return, because nothing is owned yet.
    switch (UnlockRules::OnPress(item, ads.GetRewardAdReady(), shownAsBuy, user.GoldNum())) {
        case UnlockStep::Buy:
            Metrics("diamond_cost",
                    {MetricsParam("pay_shop", ids, 0), MetricsParam("value", std::to_string(item.price), 0)});
            Tracking("diamond_cost", "pay_shop=" + ids + "&value=" + std::to_string(item.price));
            // The price is taken before the screen is told, so a gold display refreshed by the
            // callback reads the new amount.
            user.UpdateGold(-item.price);
            if (cb.goldChanged) cb.goldChanged();
            UnlockSkinEvent(kind, id, "money", where);
            break;
        case UnlockStep::OfferVideo:
            UIPanelManager::Instance().OpenPanel(PanelType::LackPanel);
            Messages::LackType.BroadcastIfHeard(static_cast<int>(kind), id, where.lackOrigin);
            return;
        case UnlockStep::TooPoor:
            Notice(TextId::NotEnoughDiamonds);
            return;
        case UnlockStep::PlayVideo: {
            Messages::RewardType.BroadcastIfHeard(std::string("reward_type=unlockshop&reward_shop=") + KindName(kind) +
                                                  "_" + ids);
            // For ball 7 pressed in the store this gives "ball_7&shop".
            const std::string placement =
                (kind == SkinKind::Ball ? "ball_" : "scenes_") + ids + "&" + where.videoSuffix;
            // The reward can arrive after Press has returned, so the callback holds copies of the
            // id, the placement and the callbacks, not references to the caller's. Nothing is
            // owned or reported as unlocked until it runs.
            ads.ShowRewardAd(
                [kind, id, where, cb] {
                    UnlockSkinEvent(kind, id, "ad", where);
                    Own(kind, id);
                    if (cb.equipped) cb.equipped(id);
                },
                placement);
            return;
        }
        case UnlockStep::SignIn:
            if (where.noticeElsewhere)
                Notice(TextId::SignInItem);
            else
                UIPanelManager::Instance().OpenPanel(PanelType::SignPanel);
            return;
        case UnlockStep::Pass:
            if (where.noticeElsewhere)
                Notice(TextId::MusicPass);
            else
                UIPanelManager::Instance().OpenPanel(PanelType::PassPanel);
            return;
        case UnlockStep::Equip:
            break;
    }
    Own(kind, id);
    if (cb.equipped) cb.equipped(id);
}
