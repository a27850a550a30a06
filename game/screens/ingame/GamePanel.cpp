/*
 * Shows the waiting screen before a run, the HUD during it, and the pop-up where a ball skin is
 * picked. OnAwaken finds the widgets, then subscribes to the game's messages, which drive the bar,
 * stars, score and hit badge; Dispose undoes the subscriptions. ShowGuidState switches between
 * waiting and running, and a press on the start area makes that switch and tells GameLogic.
 * IsRevive marks an opening that continues a run, so counters are kept and start events are not
 * sent again. In the pop-up, selectPlayerId is the skin looked at, which may differ from the
 * equipped one.
 */
#include "screens/ingame/GamePanel.h"

#include <algorithm>
#include <cmath>

#include "core/Common.h"
#include "core/GameCommons.h"
#include "data/PlayerInfoManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/resources/Resources.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/EventTriggerListener.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/MonoUpdateManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/BlockManager.h"
#include "gameplay/EffectManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/RunEntry.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/common/SkinUnlock.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(GamePanel);

namespace {
constexpr const char* kName = "GamePanel";
}

// Dispose clears `listening`, so the per-frame hook is removed here only if Dispose has not
// already done it.
GamePanel::~GamePanel() {
    if (listening) MonoUpdateManager::RemoveUpdate(Action(this, &GamePanel::UpdateHint));
}

void GamePanel::FindWidgets() {
    Transform* r = panelTrans.Get();
    startObj = Node(r, "Anchor/GuidBtn", kName);
    dragText = Widget<Text>(r, "Anchor/GuidBtn/Text", kName);
    // The caption's object is kept apart from the text because the pop-up hides and shows it
    // together with the slider.
    guidTipObj = dragText ? dragText->gameObject() : nullptr;
    guidSliderObj = Node(r, "Anchor/GuidBtn/Slider", kName);
    auto tr = [&](const char* p) {
        GameObject* g = Node(r, p, kName);
        return g ? g->transform() : nullptr;
    };
    handTrans = tr("Anchor/GuidBtn/Slider/Hand");
    leftArrowTrans = tr("Anchor/GuidBtn/Slider/Left");
    rightArrowTrans = tr("Anchor/GuidBtn/Slider/Right");
    starTrans = tr("Anchor/Star");
    // Cleared first so that finding the widgets again would not add the same stars twice.
    // Positions in this list are the star indices that OnHandleFlyStar receives.
    starArr.clear();
    if (starTrans)
        for (int i = 0; i < starTrans->childCount(); ++i)
            if (auto* img = starTrans->GetChild(i)->gameObject()->GetComponent<Image>()) starArr.push_back(img);
    sliderImage = Widget<Image>(r, "Anchor/Slider", kName);
    sliderBG = Widget<Image>(r, "Anchor/Slider/Background", kName);
    songName = Widget<Text>(r, "Anchor/SongName", kName);
    tipImage = Widget<Image>(r, "Anchor/TipImage", kName);
    imageText = Widget<Text>(r, "Anchor/TipImage/Text", kName);
    if (GameObject* p = Node(r, "Anchor/TipImage/TH_UIEF_TextBomb_001", kName))
        particle = p->GetComponent<ParticleSystem>();
    if (GameObject* p = Node(r, "Anchor/TipImage/TH_UIEF_TextBomb_001_New", kName))
        particleArr = p->GetComponentsInChildren<ParticleSystem>(true);
    goldTrans = tr("Anchor/Gold");
    goldNum = Widget<Text>(r, "Anchor/Gold/Text", kName);
    diamondTrans = tr("Anchor/Diamond");
    scoreText = Widget<Text>(r, "Anchor/Score", kName);
    // The authored place is remembered because ShowGuidState moves the score sideways for
    // returning players and puts it back for new ones.
    if (scoreText) scorePos = scoreText->transform()->localPosition();
    fragmentIcon = Node(r, "Anchor/FragmentIcon", kName);
    flyStarTrans = tr("Anchor/FlyStar");
    settingBtn = Widget<Button>(r, "Anchor/SettingBtn", kName);
    pauseBtn = Widget<Button>(r, "Anchor/PauseBtn", kName);
    showPlayerBtn = Widget<Button>(r, "Anchor/ShowPlayerBtn", kName);
    playerImage = Widget<Image>(r, "Anchor/ShowPlayerBtn", kName);
    ballPoint = Widget<Image>(r, "Anchor/ShowPlayerBtn/Red", kName);
    showSceneBtn = Node(r, "Anchor/ShowSceneBtn", kName);
    allDiamondObj = Node(r, "Anchor/AllDiamond", kName);
    if (allDiamondObj) allDiamondText = allDiamondObj->GetComponentInChildren<Text>(true);
    // The lookups below start from the pop-up's own transform, so their paths are relative to
    // PopBG and not to the panel root.
    if (GameObject* pop = Node(r, "Anchor/PopBG", kName)) {
        popTrans = dynamic_cast<RectTransform*>(pop->transform());
        Transform* p = pop->transform();
        playerEquipBtn = Widget<Button>(p, "PlayerEquipBtn", kName);
        sceneEquipBtn = Widget<Button>(p, "SceneEquipBtn", kName);
        playerEquip.Find(p, "PlayerEquipBtn", kName);
        shopScroll = Widget<ScrollRect>(p, "ItemList", kName);
        playerViewport = Node(p, "ItemList/PlayerView", kName);
        if (GameObject* c = Node(p, "ItemList/PlayerView/Content", kName))
            playerContent = dynamic_cast<RectTransform*>(c->transform());
        sceneViewport = Node(p, "ItemList/SceneView", kName);
        hideBtn = Widget<Button>(p, "HideBtn", kName);
    }
}

void GamePanel::BindEvents() {
    if (pauseBtn) pauseBtn->onClick.AddListener([this] { OnPauseBtn(); });
    if (settingBtn) settingBtn->onClick.AddListener([this] { OnSettingBtn(); });
    if (showPlayerBtn) showPlayerBtn->onClick.AddListener([this] { OpenPop(); });
    if (hideBtn) hideBtn->onClick.AddListener([this] { ClosePop(); });
    if (playerEquipBtn) playerEquipBtn->onClick.AddListener([this] { OnEquipPlayerBtn(); });
    // The start area reacts to the pointer going down, not to a completed click, so the run begins
    // as soon as the finger lands and the same touch can go on into a drag.
    if (startObj)
        EventTriggerListener::Get(startObj)->OnEventPointerDown =
            PointerEventDelegate::Anonymous([this](PointerEventData&) { OnHandleStartBtn(); });
}

// Widgets must be found before BindEvents, which skips the ones that are null. The subscriptions
// come next, and `listening` records that they exist so that Dispose removes them once.
void GamePanel::OnAwaken() {
    FindWidgets();
    BindEvents();
    MonoUpdateManager::RegisterUpdate(Action(this, &GamePanel::UpdateHint));
    Messages::Progress.Listen(Delegate<float>(this, &GamePanel::OnHandleProgress));
    Messages::Hit.Listen(Delegate<int>(this, &GamePanel::OnHandleHit));
    Messages::FlyStar.Listen(Delegate<int>(this, &GamePanel::OnHandleFlyStar));
    Messages::PlayDiamondAnimation.Listen(Action(this, &GamePanel::OnHandlePlayDiamondAnimation));
    Messages::Replay.Listen(Action(this, &GamePanel::OnHandleReplay));
    Messages::RevivalSuccess.Listen(Action(this, &GamePanel::OnHandleRevivalSuccess));
    Messages::LackUnlock.Listen(Action(this, &GamePanel::OnHandleLackUnlock));
    Messages::Point.Listen(Delegate<int>(this, &GamePanel::OnHandlePoint));
    listening = true;
    BuildPlayerItems();
}

void GamePanel::Dispose() {
    // Each delegate is built again from the same object and method as in OnAwaken, so a
    // subscription added there needs its counterpart here. The flag makes a second Dispose skip
    // this block.
    if (listening) {
        MonoUpdateManager::RemoveUpdate(Action(this, &GamePanel::UpdateHint));
        Messages::Progress.Unlisten(Delegate<float>(this, &GamePanel::OnHandleProgress));
        Messages::Hit.Unlisten(Delegate<int>(this, &GamePanel::OnHandleHit));
        Messages::FlyStar.Unlisten(Delegate<int>(this, &GamePanel::OnHandleFlyStar));
        Messages::PlayDiamondAnimation.Unlisten(Action(this, &GamePanel::OnHandlePlayDiamondAnimation));
        Messages::Replay.Unlisten(Action(this, &GamePanel::OnHandleReplay));
        Messages::RevivalSuccess.Unlisten(Action(this, &GamePanel::OnHandleRevivalSuccess));
        Messages::LackUnlock.Unlisten(Action(this, &GamePanel::OnHandleLackUnlock));
        Messages::Point.Unlisten(Delegate<int>(this, &GamePanel::OnHandlePoint));
        listening = false;
    }
    popTweener.Kill();
    goldTween.Kill();
    tipSeq.Kill();
    playerItemArr.clear();
    BasePanel::Dispose();
}

bool GamePanel::Owned(const PlayerInfo& info) const {
    // A skin with lockType 0 belongs to the player without any record; other skins need an entry
    // in the user data.
    return info.lockType == 0 || UserDataCtrl::Instance().IsExistPlayer(info.id);
}

void GamePanel::BuildPlayerItems() {
    auto& user = UserDataCtrl::Instance();
    selectPlayerId = user.PlayerID();
    // Rows are built in the order of ReadData, and row i stays paired with record i.
    // RefreshPlayerList and OnEquipPlayerBtn rely on this when they look up ownership by index.
    playerItemArr.clear();
    if (playerContent) {
        for (const PlayerInfo& info : PlayerInfoManager::Instance().ReadData()) {
            GameObject* cell = Resources::Instantiate(playerPath, playerContent);
            // Stopping, rather than skipping one record, keeps the rows already built aligned with
            // their records.
            if (!cell) break;  // the loader logged why
            auto item = std::make_unique<PlayerItem>(cell, info, [this](int id) { OnPlayerItemClick(id); });
            item->RefreshItem(user.PlayerID(), Owned(info), true);
            playerItemArr.push_back(std::move(item));
        }
    }
    RefreshEquipPlayerState();
    // -1 stands for no marked skin: it switches the red mark on the skins button off and is passed
    // on to the rows.
    OnHandlePoint(-1);
}

void GamePanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(dragText, Lang(TextId::DragToStart));
    RefreshEquipPlayerState();
}

void GamePanel::SetSongName(const std::string& name) { SetText(songName, name); }

void GamePanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    auto& user = UserDataCtrl::Instance();
    auto& pm = PlayerManager::Instance();
    // This comes before the lines below because it also switches on the diamond total and the
    // settings button, which are then hidden again: the total for everyone, the button for new
    // players.
    ShowGuidState(true);
    // A revive's re-opening keeps the run's stars and progress (the run goes on).
    if (pm.EndlessTimes <= 1 && !IsRevive) {
        // A later endless round, with EndlessTimes at 2 or more, skips this reset just as a revive
        // does, so its stars and bar carry on.
        SetStarCount(0);
        if (sliderImage) sliderImage->fillAmount = 0;
    }
    SetText(allDiamondText, std::to_string(user.GoldNum()));
    SetActive(allDiamondObj, false);
    SetActive(tipImage, false);
    SetActive(showSceneBtn, false);
    if (flyStarTrans) flyStarTrans->SetLocalScale(Vector3::Zero());
    SetActive(settingBtn, !user.IsNewPlayer());
    const std::string song = pm.PlayingSongName;
    if (user.IsNewPlayer()) {
        SetActive(showPlayerBtn, false);
        if (IsRevive) return;
        Tracking("rookie_firstpage");
    } else {
        // Skins cannot be opened from the waiting screen of a revive, since the button stays
        // hidden until the next fresh opening.
        SetActive(showPlayerBtn, !IsRevive);
        AdsManager::Instance().HideBannerAd(false);
    }
    // What follows belongs to a fresh run only: a revive keeps its score, sends no start_enter
    // event and does not count towards the automatic pop-up.
    if (IsRevive) return;
    SetText(scoreText, "0");
    Metrics("start_enter", "songname", song);
    Tracking("start_enter", "songname=" + TrackingSafe(song) + "&enter_type=" + RunEntry::EnterType() +
                                "&placement=" + RunEntry::Placement());
    // Counts openings since the pop-up was last shown. OpenPop sets the count back to 0, so the
    // next two fresh openings leave it closed and the third, at 3, opens it by itself.
    ShowCount += 1;
    if (ShowCount > 2) OpenPop();
}

void GamePanel::ClosePanel() { BasePanel::ClosePanel(); }

// `state` true is the waiting screen with the start area, song name and diamond total; false is
// the running HUD with bar, score and gold. Callers adjust single widgets afterwards, so it has to
// run before those adjustments.
void GamePanel::ShowGuidState(bool state) {
    const bool isNew = UserDataCtrl::Instance().IsNewPlayer();
    SetActive(startObj, state);
    SetActive(songName, state);
    SetActive(allDiamondObj, state);
    if (sliderImage) SetActive(sliderImage, !state);
    SetActive(goldTrans ? goldTrans->gameObject() : nullptr, !state);
    SetActive(scoreText, !state);
    SetActive(settingBtn, state);
    // The star row is hidden by scale and not by deactivation, so its objects stay active while
    // the player waits.
    if (starTrans) starTrans->SetLocalScale(Vector3::One() * (state ? 0.0f : 1.0f));
    // Off by default, and switched on again below only for a returning player whose run is going.
    SetActive(fragmentIcon, false);
    if (isNew) {
        SetActive(pauseBtn, false);
        if (scoreText) scoreText->transform()->SetLocalPosition(scorePos);
    } else {
        SetActive(pauseBtn, !state);
        if (!state) {
            SetActive(fragmentIcon, true);
            // Only x changes, to 55; height and depth stay as authored. The waiting state does not
            // move the score back, but it is hidden then.
            if (scoreText) scoreText->transform()->SetLocalPosition({55, scorePos.y, scorePos.z});
        }
    }
}

void GamePanel::OnHandleStartBtn() {
    // While the pop-up is open, a press on the start area only closes it. Starting the run takes
    // another press.
    if (showState) {
        ClosePop();
        return;
    }
    auto& user = UserDataCtrl::Instance();
    if (!user.IsNewPlayer()) AdsManager::Instance().HideBannerAd(true);
    SetActive(showPlayerBtn, false);
    ShowGuidState(false);
    // GameLogic answers this by setting GameRunning. The HUD has already been switched to its
    // running look at this point.
    SendBtnClickMessage(PanelBtnType::GamePanel_StartBtn);
    // The flag is used up here, so the next opening counts as a fresh run. Returning early keeps
    // the start events below to one per run.
    if (IsRevive) {
        IsRevive = false;
        return;
    }
    const std::string song = PlayerManager::Instance().PlayingSongName;
    const std::string safe = TrackingSafe(song);
    // The count of finished games before this run (the run controller counts this one later).
    switch (user.TotalGameNum()) {
        case 0:
            Tracking("rookie_firstsong", "songname=" + song);
            break;
        case 1:
            Tracking("rookie_secondsong", "songname=" + safe + "&enter_type=" + RunEntry::EnterType());
            break;
        case 2:
            Tracking("rookie_thirdsong", "songname=" + safe + "&enter_type=" + RunEntry::EnterType());
            break;
        default:
            break;
    }
    Metrics("start_tap",
            {MetricsParam("songname", song, 0), MetricsParam("is_replay", IsReplay ? "True" : "False", 0),
             MetricsParam("start_type", std::to_string(user.PlayerID()) + "&" + std::to_string(user.SceneID()), 0)});
    // Cleared only after start_tap has reported it; clearing it earlier would report each replay
    // as a first play.
    IsReplay = false;
    Tracking("start_tap",
             "songname=" + safe + "&enter_type=" + RunEntry::EnterType() + "&placement=" + RunEntry::Placement());
}

void GamePanel::UpdateHint() {
    // The hook is called whether or not the HUD is shown, so the hint moves only while both the
    // panel and its slider are visible.
    if (!panelObj || !panelObj->activeInHierarchy() || !guidSliderObj || !guidSliderObj->activeInHierarchy()) return;
    const float dt = Time::deltaTime();
    if (handTrans) {
        Vector3 p = handTrans->localPosition();
        // The direction is set at each end rather than negated. A hand that overshot to 304 and is
        // still at 301 a frame later keeps going left, where negating would turn it back outwards.
        if (p.x >= 300)
            handDir = -1;
        else if (p.x <= -300)
            handDir = 1;
        p.x += handDir * moveRate * dt;
        handTrans->SetLocalPosition(p);
    }
    if (leftArrowTrans) {
        Vector3 p = leftArrowTrans->localPosition();
        p.x -= 200 * dt;
        // The arrow drifts outwards and jumps back 175 units at the edge: from -278 it goes on at
        // -103, so the motion repeats. The right arrow mirrors this, from 278 to 103.
        if (p.x <= -275) p.x += 175;
        leftArrowTrans->SetLocalPosition(p);
    }
    if (rightArrowTrans) {
        Vector3 p = rightArrowTrans->localPosition();
        p.x += 200 * dt;
        if (p.x >= 275) p.x -= 175;
        rightArrowTrans->SetLocalPosition(p);
    }
}

// Without the widget this reads as an empty bar, and GoldScale below as the resting size of 1.
float GamePanel::SliderValue() const { return sliderImage ? sliderImage->fillAmount : 0; }
float GamePanel::GoldScale() const { return goldTrans ? goldTrans->localScale().x : 1; }

bool GamePanel::StartAreaWaiting() const {
    // True only when a press could reach the start area: both the panel and the area must exist
    // and be active in the hierarchy.
    return panelObj && panelObj->activeInHierarchy() && startObj && startObj->activeInHierarchy();
}

Vector2 GamePanel::StartAreaScreenPoint() const {
    auto* rt = startObj ? dynamic_cast<RectTransform*>(startObj->transform()) : nullptr;
    if (!rt) return {};
    // The UI's world space is the screen's pixels (the canvas scales its root).
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // The middle of two opposite corners is the centre: (0, 0) and (720, 1560) give (360, 780).
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

void GamePanel::OnHandleProgress(float p) {
    // The bar moves only when it is at least 0.05 off. Standing at 0.30 it ignores 0.33 and jumps
    // to 0.36; the absolute difference lets it move backwards as well.
    if (sliderImage && std::fabs(sliderImage->fillAmount - p) >= 0.05f) sliderImage->fillAmount = p;
    const int stars = PlayerManager::Instance().StarCount;
    // Comparing with the last count shown avoids setting the sprites on each progress message. It
    // also lights a star whose flight was skipped because the ball was out of view.
    if (lastStarCount != stars) SetStarCount(stars);
}

void GamePanel::SetStarCount(int n) {
    lastStarCount = n;
    for (size_t i = 0; i < starArr.size(); ++i)
        SetSprite(starArr[i], "Game", static_cast<int>(i) < n ? "star" : "star2");
}

void GamePanel::UpdateGoldNum() {
    const int gold = PlayerManager::Instance().PlayingGoldNum;
    SetText(goldNum, std::to_string(gold));
    // At MaxDiamondValue the number is still written but the counter no longer bumps. Below it,
    // the running tween is killed first, so quick pickups each start from kGoldBump and settle at
    // 1.
    if (gold != Common::MaxDiamondValue && goldTrans) {
        // A bump about the counter's own centre, small enough to stay clear of the score
        // and the fragment icon beside it.
        goldTween.Kill();
        goldTrans->SetLocalScale(Vector3::One() * kGoldBump);
        goldTween = Tweens::Scale(goldTrans, 1.0f, 0.2f);
    }
}

// `count` chooses the badge: above 0 is a perfect streak shown as X and the number, so 3 gives X3;
// -1 is a new record; other values show "great" without a number.
void GamePanel::OnHandleHit(int count) {
    if (!tipImage) return;
    SetActive(tipImage, true);
    const char* sprite = "great";
    if (count == -1) sprite = "newrecord";
    SetActive(imageText, count > 0);
    if (count > 0) {
        Color shadow = shadowColor;
        // Scene 7 has its own badge sprite and particles, tinted green or blue by the block
        // manager's transfer state. Other scenes keep the default shadow colour and the single
        // particle system.
        if (UserDataCtrl::Instance().SceneID() == 7) {
            shadow = BlockManager::Instance().TransferState() ? greenShadow : blueShadow;
            for (ParticleSystem* ps : particleArr) {
                Color c = shadow;
                // Each system keeps its own alpha, so the tint changes the hue without changing
                // how transparent the effect is.
                c.a = ps->startColor.a;
                ps->startColor = c;
            }
            if (!particleArr.empty()) {
                // Clearing and stopping before Play makes the burst start afresh even when the
                // previous one is still in the air.
                particleArr[0]->Clear();
                particleArr[0]->Stop();
                particleArr[0]->Play();
            }
            sprite = "perfect1";
        } else {
            if (particle) {
                particle->Clear();
                particle->Stop();
                particle->Play();
            }
            sprite = "perfect";
        }
        if (imageText) {
            imageText->shadowColor = shadow;
            imageText->SetText("X" + std::to_string(count));
        }
    }
    SetSprite(tipImage, "Game", sprite, true);
    PlaceTip();
    // A previous badge may still be fading. Its sequence ends by hiding the streak text, which
    // would otherwise blank the number just set.
    tipSeq.Kill();
    Color c = tipImage->color;
    c = Color::White();
    // Full white also restores the alpha, which the last badge's fade may have taken down to 0.
    tipImage->color = c;
    Transform* t = tipImage->transform();
    t->SetLocalScale(Vector3::One() * 1.5f);
    Image* img = tipImage;
    Text* txt = imageText;
    // The badge shrinks from 1.5 to 1 in 0.2 s and fades in 0.3 s, about half a second with the
    // first step. The number is hidden only at the end.
    tipSeq = Tweens::NewSequence();
    tipSeq.Append(Tweens::ColorTo(img, Color::White(), 0.01f))
        .Append(Tweens::Scale(t, 1.0f, 0.2f))
        .Append(Tweens::FadeTo(img, 0.0f, 0.3f))
        .AppendCallback([txt] { SetActive(txt, false); });
    SetText(scoreText, std::to_string(PlayerManager::Instance().PlayingFragment()));
    UpdateGoldNum();
}

void GamePanel::PlaceTip() {
    // In layout units (720 x 1560 reference): how far beside the ball's centre, how far above
    // it, and the badge's half width kept inside the screen.
    constexpr float kBeside = 250, kAbove = 110, kHalf = 120;
    Transform* t = tipImage ? tipImage->transform() : nullptr;
    Vector3 ball;
    if (!t || !ProjectBall(t, ball)) return;  // no ball in view: the authored place
    const float unit = t->parent() ? std::max(t->parent()->lossyScale().x, 1e-3f) : 1.0f;  // pixels per unit
    const auto width = static_cast<float>(Device::screenWidth());
    // The badge goes to the side with more room. On a screen 1080 wide at 1.5 pixels per unit, a
    // ball at 400 is left of 540, so the badge sits to its right at 400 + 375 = 775.
    const float side = ball.x < 0.5f * width ? 1.0f : -1.0f;
    // With the same numbers x stays within 180 and 900: a ball at 540 would put the badge at 165,
    // which becomes 180. The inner max keeps the upper bound from falling below the lower one on a
    // very narrow screen, as std::clamp requires.
    const float x =
        std::clamp(ball.x + side * kBeside * unit, kHalf * unit, std::max(kHalf * unit, width - kHalf * unit));
    t->SetPosition({x, ball.y + kAbove * unit, t->position().z});
}

// Gives the ball's place on the screen at the depth of `onto`. It returns false and leaves `world`
// untouched without a camera or when the ball is not in front of it, so callers must check the
// result first.
bool GamePanel::ProjectBall(Transform* onto, Vector3& world) const {
    Camera* cam = GameCommons::PlayerCamera;
    if (!cam || !onto) return false;
    const Vector3 s = cam->WorldToScreenPoint(PlayerManager::Instance().PlayerPos());
    if (s.z <= 0) return false;
    // The UI's world space is the screen's pixels.
    world = {s.x, s.y, onto->position().z};
    return true;
}

void GamePanel::OnHandleFlyStar(int index) {
    Vector3 at;
    // An index outside the star row or a ball out of view skips the flight; the star is then lit
    // by OnHandleProgress when it sees the new count.
    if (!flyStarTrans || index < 0 || index >= static_cast<int>(starArr.size()) || !ProjectBall(flyStarTrans, at))
        return;
    flyStarTrans->SetPosition(at);
    flyStarTrans->SetLocalScale(Vector3::Zero());
    Transform* t = flyStarTrans;
    const Vector3 target = starArr[static_cast<size_t>(index)]->transform()->position();
    Sequence s = Tweens::NewSequence();
    // The star grows to twice its size at the ball, then flies for 0.5 s, turning 10 degrees on
    // each update, to the place its target had when the flight began.
    s.Append(Tweens::Scale(t, 2.0f, 0.2f))
        .Append(Tweens::Move(t, target, 0.5f).OnUpdate([t] {
            Vector3 e = t->localEulerAngles();
            e.z += 10;
            t->SetLocalEulerAngles(e);
        }))
        .AppendCallback([this, t, index] {
            t->SetLocalScale(Vector3::Zero());
            // Indices start at 0, so the landing of star 1 lights two stars.
            SetStarCount(index + 1);
        });
}

void GamePanel::OnHandlePlayDiamondAnimation() {
    Vector3 at;
    if (diamondTrans && goldTrans && ProjectBall(diamondTrans, at)) {
        diamondTrans->SetPosition(at);
        EffectManager::Instance().PlayDiamondEffect(diamondTrans, goldTrans->position(), {}, PoolType::UIDiamond);
    }
    // The number is updated even when the ball cannot be projected and the flying diamond is left
    // out.
    UpdateGoldNum();
}

void GamePanel::OnPauseBtn() { GameCtrl::Instance().PauseRun(); }

void GamePanel::OnSettingBtn() {
    UIPanelManager::Instance().OpenPanel(PanelType::SettingPanel);
    Messages::DontCloseBanner.BroadcastIfHeard();
}

void GamePanel::OnHandlePoint(int id) {
    SetEnabled(ballPoint, id != -1);
    for (auto& item : playerItemArr) item->SetPointState(id);
}

// --- skins pop-up -------------------------------------------------------------------

void GamePanel::RefreshPlayerList() {
    auto& user = UserDataCtrl::Instance();
    // Scrolls the list back to its start; OpenPop may move it again afterwards.
    if (playerContent) playerContent->SetAnchoredPosition({0, playerContent->anchoredPosition().y});
    selectPlayerId = user.PlayerID();
    PlayerManager::Instance().ChangePlayer(selectPlayerId, false);
    const auto& rows = PlayerInfoManager::Instance().ReadData();
    // Both sizes bound the loop because BuildPlayerItems can stop early and leave fewer rows than
    // records.
    for (size_t i = 0; i < playerItemArr.size() && i < rows.size(); ++i) {
        playerItemArr[i]->RefreshItem(selectPlayerId, Owned(rows[i]), true);
        playerItemArr[i]->SetSelectState(selectPlayerId, true);
    }
    RefreshEquipPlayerState();
}

void GamePanel::OpenPop() {
    // The drag hint and its caption make way for the pop-up; ClosePop brings them back once it has
    // slid out.
    SetActive(guidSliderObj, false);
    SetActive(guidTipObj, false);
    showState = true;
    SetActive(showSceneBtn, false);
    // A slide-out may still be running, and its completion would show the drag hint again behind
    // the open pop-up.
    popTweener.Kill();
    SetActive(allDiamondObj, true);
    SetActive(settingBtn, false);
    ShowCount = 0;
    SetActive(playerEquipBtn, true);
    SetActive(sceneEquipBtn, false);
    if (shopScroll && playerContent) {
        shopScroll->SetContent(playerContent);
        if (playerViewport) shopScroll->SetViewport(dynamic_cast<RectTransform*>(playerViewport->transform()));
    }
    SetActive(playerViewport, true);
    SetActive(sceneViewport, false);
    SetSprite(playerImage, "Game", "ball_pre", true);
    RefreshPlayerList();
    if (popTrans) popTweener = Tweens::AnchorPosX(popTrans, 0, 0.2f);
    int recommendId = 0;
    const int index = PlayerInfoManager::Instance().GetRecommendPlayerIndex(recommendId);
    // Entries 0 and 1 are left at the list's start. Further ones are scrolled to by 164 a step
    // after a first 60: index 4 gives -(60 + 2 * 164) = -388. This must follow RefreshPlayerList,
    // which resets the scroll.
    if (index > 1 && playerContent)
        playerContent->SetAnchoredPosition(
            {-(60.0f + static_cast<float>(index - 2) * 164.0f), playerContent->anchoredPosition().y});
    // The recommended skin is selected as if tapped, not equipped. With no recommendation the
    // equipped skin stays selected.
    if (recommendId > 0) OnPlayerItemClick(recommendId);
}

void GamePanel::ClosePop() {
    // Cleared at once, not after the slide, so the next press on the start area already starts the
    // run.
    showState = false;
    SetActive(allDiamondObj, false);
    SetActive(settingBtn, true);
    SetActive(showSceneBtn, false);
    SetSprite(playerImage, "Game", "ball_pre", true);
    PlayerManager::Instance().InitPlayer();
    popTweener.Kill();
    // The hint returns only when the pop-up has reached x = 1200, so the two do not overlap during
    // the slide.
    if (popTrans)
        popTweener = Tweens::AnchorPosX(popTrans, 1200, 0.2f).OnComplete([this] {
            SetActive(guidSliderObj, true);
            SetActive(guidTipObj, true);
        });
}

// Selects a skin for viewing and points the equip button at it, without equipping anything. Each
// row gets the id so that the old selection is dropped along with the new one being set.
void GamePanel::OnPlayerItemClick(int id) {
    PlayerManager::Instance().ChangePlayer(id, false);
    selectPlayerId = id;
    bool anyRed = false;
    for (auto& item : playerItemArr) {
        item->SetSelectState(id, true);
        anyRed = anyRed || item->RedState();
    }
    // The mark on the skins button stays as long as at least one row still has its own, read after
    // the rows have taken the new selection.
    SetEnabled(ballPoint, anyRed);
    RefreshEquipPlayerState();
}

void GamePanel::RefreshEquipPlayerState() {
    if (playerEquipBtn) playerEquip.Show(SkinKind::Ball, selectPlayerId);
}

void GamePanel::OnEquipPlayerBtn() {
    // The callbacks can run later than the press, after a video, so they read the gold total and
    // ownership when called instead of capturing values now.
    SkinUnlock::Callbacks cb;
    cb.goldChanged = [this] { SetText(allDiamondText, std::to_string(UserDataCtrl::Instance().GoldNum())); };
    // `id` is the item the press (or the video it started) equipped, whatever is selected now.
    cb.equipped = [this](int id) {
        // The selection moves to the skin that was equipped, so the rows and the equip button
        // agree even if another row was tapped in the meantime.
        selectPlayerId = id;
        const auto& rows = PlayerInfoManager::Instance().ReadData();
        for (size_t i = 0; i < playerItemArr.size() && i < rows.size(); ++i)
            playerItemArr[i]->RefreshItem(id, Owned(rows[i]), true);
        RefreshEquipPlayerState();
    };
    // ShowsPrice passes on what the button displayed at the moment of the press, along with the
    // skin selected then.
    SkinUnlock::Press(SkinKind::Ball, selectPlayerId, playerEquip.ShowsPrice(), HudPlacement, cb);
}
