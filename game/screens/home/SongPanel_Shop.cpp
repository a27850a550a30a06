// The store side of the home screen: the store page's callbacks, and the skins list
// ("Anchor/ShopList") with its ball and theme tabs, the equip button of each tab (the one
// unlock flow of screens/common/SkinUnlock), the bonus percentages of the owned balls and
// the red dots. While the list is open the scene behind shows the selected ball.
#include <cstdio>

#include "data/PlayerInfoManager.h"
#include "data/SceneListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/resources/Resources.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/UIPanelManager.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/home/SongPanel.h"

using namespace engine;
using namespace screens;

namespace {
constexpr const char* kList = "SongPanel ShopList";
constexpr const char* kPlayerCell = "Panel/UIItem/PlayerItem";
constexpr const char* kSceneCell = "Panel/UIItem/SceneItem";

// A lock type of 0 counts as owned without an entry in the player's data. Other balls need that
// entry.
bool OwnedBall(const PlayerInfo& p) { return p.lockType == 0 || UserDataCtrl::Instance().IsExistPlayer(p.id); }
bool OwnedScene(const SceneInfo& s) { return s.lockType == 0 || UserDataCtrl::Instance().IsExistScene(s.id); }

// Gives null for an id the table does not hold, and both callers test for it.
const PlayerInfo* BallRow(int id) {
    for (const PlayerInfo& p : PlayerInfoManager::Instance().ReadData())
        if (p.id == id) return &p;
    return nullptr;
}

std::string Percent(int v) { return std::to_string(v) + "%"; }

// "{0}%" with the bonus still to come from an item not owned yet, in green.
std::string PercentWithGain(int total, int gain) {
    // Bonuses are stored as the part above 100. A total of 15 with a gain of 5 reads 115% followed
    // by a green (+5%), and a gain of 0 or less leaves the plain 115%.
    if (gain <= 0) return Percent(total + 100);
    return Percent(total + 100) + "<color=#6FFF52><size=20> (+" + std::to_string(gain) + "%)</size></color>";
}

// Passes null through, so a missing node becomes a null rectangle, which the later content checks
// catch.
RectTransform* RectOf(GameObject* g) { return g ? g->rectTransform() : nullptr; }
}  // namespace

// Has to run before InitPlayerItemArr, which creates cells only under the content nodes found
// here.
void SongPanel::InitShop() {
    Transform* l = shopList ? shopList->transform() : nullptr;
    list_.scroll = Widget<ScrollRect>(l, "ItemList", kList);
    list_.viewport = Node(l, "ItemList/Viewport", kList);
    list_.sceneViewport = Node(l, "ItemList/SceneViewport", kList);
    list_.content = RectOf(Node(l, "ItemList/Viewport/Content", kList));
    list_.sceneContent = RectOf(Node(l, "ItemList/SceneViewport/Content", kList));
    list_.playerTabImage = Widget<Image>(l, "PlayerBtn/Image", kList);
    list_.sceneTabImage = Widget<Image>(l, "SceneBtn/Image", kList);
    list_.playerTabRed = Widget<Image>(l, "PlayerBtn/Red", kList);
    list_.diamondValue = Widget<Text>(l, "DisplayVal/DiamondBG/Text", kList);
    list_.diamondSignal = Widget<Image>(l, "DisplayVal/DiamondBG/Signal", kList);
    list_.diamondLabel = Widget<Text>(l, "DisplayVal/DiamondBG/JewelIcon/Text", kList);
    list_.scoreValue = Widget<Text>(l, "DisplayVal/ScoreBG/Text", kList);
    list_.scoreSignal = Widget<Image>(l, "DisplayVal/ScoreBG/Signal", kList);
    list_.scoreLabel = Widget<Text>(l, "DisplayVal/ScoreBG/ScoreIcon/Text", kList);
    list_.note = Widget<Text>(l, "Text", kList);
    // This dot sits on the bottom bar and not inside the list, so it is looked up from the panel's
    // root.
    list_.shopBtnRed = Widget<Image>(panelTrans.Get(), "Anchor/ShopBtn/Red", kList);
    playerEquip.Find(l, "EquipPlayerBtn", kList);
    sceneEquip.Find(l, "EquipSceneBtn", kList);
    BindWhileAlive(
        Node(l, "PlayerBtn", kList), [this] { SetPlayerState(1); }, alive_);
    BindWhileAlive(
        Node(l, "SceneBtn", kList),
        [this] {
            // Leaving the ball tab undoes a ball that was only tried on: the selection returns to
            // the equipped one, and the percentages lose the gain shown for it. SetPlayerState
            // refreshes the percentages for tab 1 only, so it is done here.
            RefreshPlayerItem();
            RefreshDisplayValue();
            SetPlayerState(2);
        },
        alive_);
    BindWhileAlive(
        playerEquip.obj, [this] { OnEquipPlayerBtn(); }, alive_);
    BindWhileAlive(
        sceneEquip.obj, [this] { OnEquipSceneBtn(); }, alive_);
    BindWhileAlive(
        Node(l, "CloseBtn", kList), [this] { OnHandleHideBallList(); }, alive_);

    // An empty store page leaves shopPanel null, which is why its users test it first.
    // RefreshHeader hides the store button in that case.
    if (shopPageObj && shopPageObj->transform()->childCount() > 0)
        shopPanel = std::make_unique<SongShopPanel>(shopPageObj->transform(),
                                                    [this](PanelBtnType t) { OnHandleShopCallBack(t); });
}

bool SongPanel::ShopListShown() const { return shopList && shopList->activeSelf(); }

// The lists must come in the order of the managers' ReadData(), because the refresh methods pair
// cell i with row i. The selection starts at the equipped ball and theme.
void SongPanel::InitPlayerItemArr(const std::vector<PlayerInfo>& playerList, const std::vector<SceneInfo>& sceneList) {
    auto& user = UserDataCtrl::Instance();
    selectPlayerId = user.PlayerID();
    selectSceneId = user.SceneID();
    playerItemArr.clear();
    sceneItemArr.clear();
    if (list_.content)
        for (const PlayerInfo& p : playerList) {
            GameObject* cell = Resources::Instantiate(kPlayerCell, list_.content);
            if (!cell) continue;
            cell->SetName(std::to_string(p.id));  // found by id, as the song rows are
            auto item = std::make_unique<PlayerItem>(cell, p, [this](int id) { OnPlayerItemClick(id); });
            item->RefreshItem(selectPlayerId, OwnedBall(p), true);
            playerItemArr.push_back(std::move(item));
        }
    if (list_.sceneContent)
        for (const SceneInfo& s : sceneList) {
            GameObject* cell = Resources::Instantiate(kSceneCell, list_.sceneContent);
            if (!cell) continue;
            cell->SetName(std::to_string(s.id));
            auto item = std::make_unique<SceneItem>(cell, s, [this](int id) { OnSceneItemClick(id); });
            item->SetEquipState(selectSceneId, OwnedScene(s), true, true);
            sceneItemArr.push_back(std::move(item));
        }
    RefreshEquipPlayerState();
    RefreshEquipSceneState();
    // Starts with no ball marked. The store button can still get its dot from the daily state.
    OnHandlePoint(-1);
}

void SongPanel::OnHandleShopCallBack(PanelBtnType type) {
    if (type == PanelBtnType::SongPanel_ShopBallBtn) {
        // The list is brought up to date before it is shown. The call after it turns on the ball
        // display behind the list, and OnHandleHideBallList turns it off again.
        RefreshShop();
        PlayerManager::Instance().DisplayPlayerState(true);
        SetActive(shopList, true);
    } else if (type == PanelBtnType::SongPanel_ShopPassIntroBtn) {
        // The music pass's own screen explains it (its button is hidden without that screen).
        UIPanelManager::Instance().OpenPanel(PanelType::PassPanel);
    }
}

// The tab's dot depends on the ball alone, while the store button's has two sources: with ballId
// -1 and the daily state set, the button has a dot and the tab has none.
void SongPanel::OnHandlePoint(int ballId) {
    SetEnabled(list_.playerTabRed, ballId != -1);
    if (shopPanel) shopPanel->SetBallRedState(ballId != -1);
    SetEnabled(list_.shopBtnRed, ballId != -1 || UserDataCtrl::Instance().GetShopDailyState());
    for (auto& item : playerItemArr) item->SetPointState(ballId);
}

// Ownership may have changed outside the list, so both tabs read it again. This also puts both
// selections back to what is equipped.
void SongPanel::OnHandleLackUnlock() {
    RefreshPlayerItem();
    RefreshSceneItem();
}

// Each opening starts on the ball tab with the equipped ball and theme selected, whatever was
// tried on before.
void SongPanel::RefreshShop() {
    SetPlayerState(1);
    RefreshPlayerItem();
    RefreshSceneItem();
    RefreshDisplayValue();
    OnHandleGold();
}

// Goes back to the saved ball: the list scrolls to its start, the selection is read from the
// player's data and the ball behind the list is changed to match. A ball tried on but not equipped
// is lost here.
void SongPanel::RefreshPlayerItem() {
    if (list_.content) list_.content->SetAnchoredPosition({0, 0});
    selectPlayerId = UserDataCtrl::Instance().PlayerID();
    PlayerManager::Instance().ChangePlayer(selectPlayerId, true);
    const auto& rows = PlayerInfoManager::Instance().ReadData();
    // Cells and rows are paired by index, and the shorter of the two ends the loop.
    for (size_t i = 0; i < playerItemArr.size() && i < rows.size(); ++i) {
        playerItemArr[i]->RefreshItem(selectPlayerId, OwnedBall(rows[i]), true);
        playerItemArr[i]->SetSelectState(selectPlayerId, false);
    }
    RefreshEquipPlayerState();
}

// Changes cells and the equip button only. Unlike the balls, a theme is not put on display behind
// the list, and the scroll position stays.
void SongPanel::RefreshSceneItem() {
    selectSceneId = UserDataCtrl::Instance().SceneID();
    const auto& rows = SceneListManager::Instance().ReadData();
    for (size_t i = 0; i < sceneItemArr.size() && i < rows.size(); ++i) {
        sceneItemArr[i]->SetEquipState(selectSceneId, OwnedScene(rows[i]), false, true);
        sceneItemArr[i]->SetSelectState(selectSceneId, false);
    }
    RefreshEquipSceneState();
}

// Recomputes both totals from nothing, so it can be called any number of times. OnPlayerItemClick
// builds its texts on these fields, so they must be current before a ball is tapped.
void SongPanel::RefreshDisplayValue() {
    totalJewel = 0;
    totalScore = 0;
    // Only ids in PlayerList() count, and an id without a row adds nothing. Two balls with a jewel
    // bonus of 10 and 5 give 15, shown as 115%.
    for (int id : UserDataCtrl::Instance().PlayerList())
        if (const PlayerInfo* p = BallRow(id)) {
            totalJewel += p->jewel;
            totalScore += p->score;
        }
    SetEnabled(list_.diamondSignal, false);
    SetEnabled(list_.scoreSignal, false);
    SetText(list_.diamondValue, totalJewel <= 0 ? "100%" : Percent(totalJewel + 100));
    SetText(list_.scoreValue, totalScore <= 0 ? "100%" : Percent(totalScore + 100));
    // Takes the bare bonuses without the added 100, score first and jewel second.
    PlayerManager::Instance().UpdatePropertyVal(totalScore, totalJewel);
}

void SongPanel::SetPlayerState(int state) {
    shopTab = state;
    // Needed for the ball tab because a tapped ball may have left its gain in the texts.
    if (state == 1) RefreshDisplayValue();
    SetActive(playerEquip.obj, state == 1);
    SetActive(sceneEquip.obj, state == 2);
    // Both tabs share one scroll view, so content and viewport are switched together. With only
    // one of them changed, it would scroll one list inside the other's frame.
    if (list_.scroll) {
        list_.scroll->SetContent(state == 1 ? list_.content : list_.sceneContent);
        list_.scroll->SetViewport(RectOf(state == 1 ? list_.viewport : list_.sceneViewport));
    }
    SetActive(list_.viewport, state == 1);
    SetActive(list_.sceneViewport, state == 2);
    // The names run against expectation: the open tab gets the plain sprite and the other one the
    // "_active" sprite.
    SetSprite(list_.playerTabImage, "SongPanel", state == 1 ? "ball" : "ball_active", true);
    SetSprite(list_.sceneTabImage, "SongPanel", state == 2 ? "scene" : "scene_active", true);
}

// Tries a ball on without equipping it: the ball behind the list and the selection change, but
// nothing is saved. Equipping goes through the button, which is redrawn at the end for this ball.
void SongPanel::OnPlayerItemClick(int id) {
    PlayerManager::Instance().ChangePlayer(id, true);
    selectPlayerId = id;
    bool anyRed = false;
    for (auto& item : playerItemArr) {
        item->SetSelectState(id, false);
        // Read after SetSelectState on the same cell, so a dot that the selection has just changed
        // is counted as it now stands.
        anyRed = anyRed || item->RedState();
    }
    SetEnabled(list_.playerTabRed, anyRed);
    SetEnabled(list_.shopBtnRed, anyRed);
    if (const PlayerInfo* p = BallRow(id)) {
        // An owned ball is already part of the totals, so no gain is shown. For one not owned,
        // only a bonus above 0 lights its signal: jewel 5 with score 0 lights the diamond one
        // alone.
        if (OwnedBall(*p)) {
            SetEnabled(list_.diamondSignal, false);
            SetEnabled(list_.scoreSignal, false);
            SetText(list_.diamondValue, Percent(totalJewel + 100));
            SetText(list_.scoreValue, Percent(totalScore + 100));
        } else {
            SetEnabled(list_.diamondSignal, p->jewel > 0);
            SetEnabled(list_.scoreSignal, p->score > 0);
            SetText(list_.diamondValue, PercentWithGain(totalJewel, p->jewel));
            SetText(list_.scoreValue, PercentWithGain(totalScore, p->score));
        }
    }
    RefreshEquipPlayerState();
}

void SongPanel::OnSceneItemClick(int id) {
    selectSceneId = id;
    for (auto& item : sceneItemArr) item->SetSelectState(id, false);
    RefreshEquipSceneState();
}

// Both buttons follow the selected item and not the equipped one, so they have to be redrawn
// whenever the selection changes.
void SongPanel::RefreshEquipPlayerState() { playerEquip.Show(SkinKind::Ball, selectPlayerId); }
void SongPanel::RefreshEquipSceneState() { sceneEquip.Show(SkinKind::Scene, selectSceneId); }

void SongPanel::OnEquipPlayerBtn() {
    SkinUnlock::Callbacks cb;
    cb.goldChanged = [this] { OnHandleGold(); };
    // `id` is the ball now equipped: after a video, the one it was played for.
    cb.equipped = [this](int id) {
        selectPlayerId = id;
        const auto& rows = PlayerInfoManager::Instance().ReadData();
        for (size_t i = 0; i < playerItemArr.size() && i < rows.size(); ++i) {
            playerItemArr[i]->RefreshItem(id, OwnedBall(rows[i]), true);
        }
        // A video can end after the list was closed. The equipped ball is put on display only
        // while the list is open.
        if (ShopListShown()) PlayerManager::Instance().ChangePlayer(id, true);
        RefreshEquipPlayerState();
        // A newly bought ball adds its bonus, so the totals are summed again after the unlock.
        RefreshDisplayValue();
    };
    SkinUnlock::Press(SkinKind::Ball, selectPlayerId, playerEquip.ShowsPrice(), StorePlacement, cb);
}

void SongPanel::OnEquipSceneBtn() {
    SkinUnlock::Callbacks cb;
    cb.goldChanged = [this] { OnHandleGold(); };
    // Takes the id from the callback and not from the selection, because another theme may have
    // been tapped between the press and the unlock.
    cb.equipped = [this](int id) {
        selectSceneId = id;
        const auto& rows = SceneListManager::Instance().ReadData();
        for (size_t i = 0; i < sceneItemArr.size() && i < rows.size(); ++i) {
            sceneItemArr[i]->SetEquipState(id, OwnedScene(rows[i]), false, true);
            sceneItemArr[i]->SetSelectState(id, false);
        }
        RefreshEquipSceneState();
    };
    // A theme has no price check on the button: a video theme without a video is bought.
    SkinUnlock::Press(SkinKind::Scene, selectSceneId, false, StorePlacement, cb);
}

void SongPanel::OnHandleHideBallList() {
    // Checked before the list is hidden, since ShopListShown reads the list's own active flag.
    // When the list is already closed, the ball display is left as it is.
    if (ShopListShown()) PlayerManager::Instance().DisplayPlayerState(false);
    SetActive(shopList, false);
}

void SongPanel::RefreshShopLanguage() {
    SetText(list_.diamondLabel, Lang(TextId::DiamondBonus));
    SetText(list_.scoreLabel, Lang(TextId::ScoreBonus));
    SetText(list_.note, Lang(TextId::SkinsNote));
    if (shopPanel) shopPanel->RefreshLanguage();
    // Redraws the equip buttons for the current selection, which a change of language does not
    // touch.
    RefreshEquipPlayerState();
    RefreshEquipSceneState();
}
