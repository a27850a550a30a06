/*
 * Runs the results screen's view: it writes the finished run into the save, animates the stars,
 * pays the diamonds, and shows the suggested songs and the fragment chest. Opening reads the old
 * records, saves the new ones, then refreshes the rows and the bar from the save. The buttons
 * other than settings just send messages for the logic to act on. Rows can be built ahead through
 * WarmSongList, and InitSongList keeps them if the same songs are asked for. AddFragments is a
 * separate step after opening, and it lifts the button mask that opening puts up. Closing stops
 * the animations and pays a chest prize still pending.
 */
#include "screens/ingame/CelebratePanel.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioManager.h"
#include "core/Common.h"
#include "data/ChestListManager.h"
#include "data/PlayerInfoManager.h"
#include "data/SongList.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/Bonus.h"
#include "gameplay/EffectManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/RunEntry.h"
#include "screens/common/ScreenWidgets.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(CelebratePanel);

namespace {
constexpr const char* kName = "CelebratePanel";
constexpr const char* kLightTrail = "Prefabs/Effects/TH_UIEF_LightTrail_002";
const Color kStarLit = Color::FromBytes(255, 200, 61);
const Color kStarDim = Color::FromBytes(80, 70, 130);
const Color kNewBest = Color::FromBytes(255, 200, 61);
const Color kBest = Color::FromBytes(185, 168, 255);
constexpr float kTrailLap = 2.6f;    // seconds for the light to go once round the row
constexpr float kTrailSpacing = 12;  // between the trail's dots, along the border
constexpr float kTrailInset = 7;     // the border drawn by the row's card
constexpr float kTrailCorner = 22;   // radius of the card's corners

// The point `s` (0..1) of the way round a rectangle of half sizes hw x hh with rounded
// corners of radius r, clockwise from the left end of its top edge.
Vector2 AroundRoundedRect(float hw, float hh, float r, float s) {
    // Both half sizes must not be negative, or the clamp would get an upper bound below its lower
    // one; RunLightTrail returns early for such boxes.
    r = std::clamp(r, 0.0f, std::min(hw, hh));
    const float sx = 2 * (hw - r), sy = 2 * (hh - r), arc = 0.5f * 3.14159265f * r;
    const float length = 2 * sx + 2 * sy + 4 * arc;
    if (length <= 0) return {0, 0};
    // Taking off the floor wraps s into 0..1 for negative values too: a dot trailing at -0.1 lands
    // at 0.9, which is behind the start point on the outline.
    float d = s - std::floor(s);
    d *= length;
    // The angle shrinks as d0 grows, which is what makes the turn clockwise with y pointing up; d0
    // / r converts arc length to radians, and r = 0 would divide by zero, hence the test.
    auto corner = [r](float cx, float cy, float a0, float d0) {
        const float a = a0 - (r > 0 ? d0 / r : 0);
        return Vector2{cx + r * std::cos(a), cy + r * std::sin(a)};
    };
    const float half = 0.5f * 3.14159265f;
    if (d < sx) return {-hw + r + d, hh};
    d -= sx;
    if (d < arc) return corner(hw - r, hh - r, half, d);
    d -= arc;
    if (d < sy) return {hw, hh - r - d};
    d -= sy;
    if (d < arc) return corner(hw - r, -hh + r, 0, d);
    d -= arc;
    if (d < sx) return {hw - r - d, -hh};
    d -= sx;
    if (d < arc) return corner(-hw + r, -hh + r, -half, d);
    d -= arc;
    if (d < sy) return {-hw, -hh + r + d};
    d -= sy;
    // The last arc takes whatever is left. The min keeps a float rounding surplus from running
    // past the end of the arc, where the top edge begins again.
    return corner(-hw + r, hh - r, -2 * half, std::min(d, arc));
}
}  // namespace

// The listeners and several tweens capture this panel's raw pointer, so they are killed or
// unlistened here; one left behind would call into a destroyed object.
CelebratePanel::~CelebratePanel() {
    *alive_ = false;
    playDelayTweener.Kill();
    fragmentTweener.Kill();
    trailTween_.Kill();
    for (auto& t : starTweens_) t.Kill();
    Messages::AuditionID.Unlisten(auditionListener_);
    Messages::Gold.Unlisten(goldListener_);
    Messages::Endless.Unlisten(endlessListener_);
}

// Finds the widgets by path once and keeps the pointers; the code below tests them for null, so a
// node absent from the prefab costs that part of the screen and not the whole panel. Authored
// positions and sizes are recorded here, before ApplyLayout changes them.
void CelebratePanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    if (GameObject* a = Node(r, "Anchor", kName)) anchorRect = dynamic_cast<RectTransform*>(a->transform());
    nextBtn = Widget<Button>(r, "Anchor/NextBtn", kName);
    nextText = Widget<Text>(r, "Anchor/NextBtn/Text", kName);
    adImageObj = Node(r, "Anchor/NextBtn/Image", kName);
    adNext = Widget<Text>(r, "Anchor/NextBtn/Image/Next", kName);
    handObj = Node(r, "Anchor/NextBtn/TH_UIEF_DrawArrow_001", kName);
    restartBtn = Widget<Button>(r, "Anchor/RestartBtn", kName);
    replayText = Widget<Text>(r, "Anchor/RestartBtn/Text", kName);
    replayImage = Widget<Image>(r, "Anchor/RestartBtn/Image", kName);
    homeBtn = Widget<Button>(r, "Anchor/HomeBtn", kName);
    homeText = Widget<Text>(r, "Anchor/HomeBtn/Text", kName);
    settingBtn = Widget<Button>(r, "Anchor/SettingBtn", kName);
    songName = Widget<Text>(r, "Anchor/SongBG/SongName", kName);
    // Stars are collected in child order, and PlayStarAnimation lights them by index, so the order
    // of the children under Star decides which one lights first.
    if (GameObject* s = Node(r, "Anchor/Star", kName))
        for (int i = 0; i < s->transform()->childCount(); ++i)
            if (auto* img = s->transform()->GetChild(i)->gameObject()->GetComponent<Image>()) starArr.push_back(img);
    scoreText = Widget<Text>(r, "Anchor/Score", kName);
    headlineLabel = Widget<Text>(r, "Anchor/Headline/Label", kName);
    headlineValue = Widget<Text>(r, "Anchor/Headline/Value", kName);
    headlineBest = Widget<Text>(r, "Anchor/Headline/Best", kName);
    tipFragmentIcon = Widget<Image>(r, "Anchor/FragmentIcon", kName);
    goldNum = Widget<Text>(r, "Anchor/Money/Text", kName);
    diamondBtn = Node(r, "Anchor/DiamondBtn", kName);
    if (diamondBtn) diamondText = diamondBtn->GetComponentInChildren<Text>();
    if (GameObject* l = Node(r, "Anchor/SongList", kName)) {
        songListRect = dynamic_cast<RectTransform*>(l->transform());
        // Kept as the base for ApplyLayout, which computes the height from it afresh; working from
        // the current height would make the list grow at every opening for a new player.
        if (songListRect) listHeight_ = songListRect->sizeDelta().y;
    }
    if (GameObject* c = Node(r, "Anchor/SongList/Viewport/Content", kName)) contentTrans = c->transform();
    btnMask = Node(r, "Anchor/Mask", kName);
    fragmentObj = Node(r, "Anchor/FragmentBG", kName);
    tipText = Widget<Text>(r, "Anchor/FragmentBG/Tips", kName);
    fragmentSlider = Widget<Image>(r, "Anchor/FragmentBG/Slider/Progress", kName);
    fragmentText = Widget<Text>(r, "Anchor/FragmentBG/Slider/Text", kName);
    chestIcon = Widget<Image>(r, "Anchor/FragmentBG/ChestBG/ChestIcon", kName);
    maskTrans = Node(r, "Anchor/FragmentMask", kName);
    chestMaskTrans = Node(r, "Anchor/ChestMask", kName);
    if (chestMaskTrans) chestOverlay.Bind(chestMaskTrans->transform(), kName);
    // OnChestOpened pays songs and balls, OnChestCollected pays diamonds, so one prize goes
    // through just one of the two payments.
    chestOverlay.onOpened = [this](ChestPrize p) { OnChestOpened(p); };
    chestOverlay.onCollected = [this](ChestPrize p) { OnChestCollected(p); };
    // Authored places, as anchored positions (the layout turns them into local ones later).
    if (auto* rt = nextBtn ? dynamic_cast<RectTransform*>(nextBtn->transform()) : nullptr)
        nextBtnOrgPos = rt->anchoredPosition();
    if (auto* rt = restartBtn ? dynamic_cast<RectTransform*>(restartBtn->transform()) : nullptr)
        restartBtnOrgPos = rt->anchoredPosition();
    // A new player has no fragment bar nor Replay and Home: Next moves up into the bar's
    // place and the list grows up to it, so the screen has no empty band.
    if (fragmentObj)
        if (auto* rt = dynamic_cast<RectTransform*>(fragmentObj->transform()))
            nextNewPlayerY_ = rt->anchoredPosition().y;

    if (nextBtn) nextBtn->onClick.AddListener([this] { SendBtnClickMessage(PanelBtnType::CelebratePanel_NextBtn); });
    if (restartBtn)
        restartBtn->onClick.AddListener([this] { SendBtnClickMessage(PanelBtnType::CelebratePanel_RestartBtn); });
    if (homeBtn) homeBtn->onClick.AddListener([this] { SendBtnClickMessage(PanelBtnType::CelebratePanel_HomeBtn); });
    if (settingBtn)
        settingBtn->onClick.AddListener([] {
            UIPanelManager::Instance().OpenPanel(PanelType::SettingPanel);
            Messages::DontCloseBanner.BroadcastIfHeard();
        });

    // The id goes to every row, not just the matching one, so that rows whose song is not being
    // previewed learn of the change too.
    auditionListener_ = Delegate<int>(this, "audition", [this](int id) {
        LastAuditionID = id;
        for (auto& row : songItemArr) row->OnHandleAuditionID(id);
    });
    goldListener_ = Delegate<>(this, "gold", [this] {
        RefreshDiamonds();
        RefreshRows();
    });
    endlessListener_ = Delegate<>(this, "endless", [this] {
        RefreshReplayLook();
        for (auto& row : songItemArr) row->RefreshEndless();
    });
    Messages::AuditionID.Listen(auditionListener_);
    Messages::Gold.Listen(goldListener_);
    Messages::Endless.Listen(endlessListener_);
}

// RefreshReplayLook comes after the plain Replay caption is set, since it puts the endless caption
// in its place when the current song has earned it.
void CelebratePanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(nextText, Lang(TextId::Next));
    SetText(adNext, Lang(TextId::Next));
    SetText(tipText, Lang(TextId::FragmentTip));
    SetText(homeText, Lang(TextId::Home));
    SetText(headlineLabel, Lang(TextId::ResultsScore));
    SetText(replayText, Lang(TextId::Replay));
    RefreshReplayLook();
    for (auto& row : songItemArr) row->RefreshLanuage();
}

// The order matters: ResetFragment clears what the last chest left, RefreshSongData saves the run,
// and RefreshRows then shows stars and ownership from the updated save. The fragment bar still
// shows the count from before this run, because AddFragments has not added the new ones. Button
// positions are put back first, as ApplyLayout moves Next for a new player and does not move it
// back. The mask stays up until AddFragments takes it off.
void CelebratePanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    playerChose = false;
    if (auto* rt = nextBtn ? dynamic_cast<RectTransform*>(nextBtn->transform()) : nullptr)
        rt->SetAnchoredPosition(nextBtnOrgPos);
    if (auto* rt = restartBtn ? dynamic_cast<RectTransform*>(restartBtn->transform()) : nullptr)
        rt->SetAnchoredPosition(restartBtnOrgPos);
    if (adNext) adNext->fontSize = 50;
    if (replayText) replayText->fontSize = 22;
    UserDataCtrl::Instance().UpdatePlayGameCount();
    ResetFragment();
    RefreshSongData();
    RefreshRows();
    RefreshFragmentBar();
    SetButtonMask(true);
}

// Applies the same filter as InitSongList (lock state 4 gets no row) and wants the same ids in the
// same order. Songs 5, 9 and 12 with 9 in state 4 give {5, 12}, which matches warm rows {5, 12}
// but not {12, 5}. The rows themselves are compared as well, in case they no longer agree with the
// recorded list.
bool CelebratePanel::RowsAreWarmFor(const std::vector<const SongList*>& songs) const {
    std::vector<int> ids;
    for (const SongList* s : songs)
        if (s && s->lockState != 4) ids.push_back(s->id);
    if (warmRows_.empty() || ids != warmRows_ || songItemArr.size() != ids.size()) return false;
    for (size_t i = 0; i < ids.size(); ++i)
        if (songItemArr[i]->SongID != ids[i]) return false;
    return true;
}

void CelebratePanel::WarmSongList(const std::vector<const SongList*>& songs, SongItem::CallBack callBack) {
    // Emptied first so that InitSongList cannot take the present rows for warm ones and skip the
    // build. The ids are recorded after it from the rows really made, so a build cut short by a
    // missing template will not match at the opening and is done again.
    warmRows_.clear();
    InitSongList(songs, std::move(callBack));
    for (auto& row : songItemArr) warmRows_.push_back(row->SongID);
    // Texts and sprites as the opening sets them (the first look-up of an atlas loads it).
    RefreshLanguage();
    // A component wakes on its object's first activation, which would otherwise fall on the
    // opening: the closed screen (out of sight at the hide position) is switched on and off
    // at once, within this call, so the new rows wake now and nothing is drawn.
    if (panelObj && !panelObj->activeSelf()) {
        panelObj->SetActive(true);
        panelObj->SetActive(false);
    }
}

void CelebratePanel::InitSongList(const std::vector<const SongList*>& songs, SongItem::CallBack callBack) {
    if (contentTrans) contentTrans->SetLocalPosition({0, 0, 0});
    // Checked before the list is cleared, and cleared in either case, so warm rows serve one
    // opening; the next call builds new ones. When they are used, the callBack passed here is
    // dropped and the rows keep the one given to WarmSongList, so both callers must pass an
    // equivalent one.
    const bool warm = RowsAreWarmFor(songs);
    warmRows_.clear();
    if (warm) return;  // fresh rows of the same songs, built ahead while the screen was closed
    // The trail hangs under the first row, so it has to be moved out before the rows are disposed,
    // or it would go with its parent while effectTrans and trailDots_ still point at it.
    if (!songItemArr.empty() && effectTrans) {
        // The trail outlives the rows: back to the screen's root, out of sight.
        StopLightTrail();
        effectTrans->SetParent(panelTrans.Get(), false);
        effectTrans->SetPosition(Common::HidePos);
    }
    for (auto& row : songItemArr) row->Dispose();
    songItemArr.clear();
    if (!contentTrans) return;
    for (const SongList* s : songs) {
        if (!s || s->lockState == 4) continue;
        GameObject* obj = Resources::Instantiate(prefabPath, contentTrans);
        // A missing template ends the build at once: the rows made so far stay and the trail is
        // not hung on them.
        if (!obj) {
            Log::Error(std::string(kName) + ": the row template \"" + prefabPath + "\" is missing");
            return;
        }
        obj->SetName(std::to_string(s->id));
        songItemArr.push_back(std::make_unique<SongItem>(obj, *s, callBack, true));
    }
    HangLightTrail();
}

// The trail is created on the first call and only moved to the new first row afterwards, so its
// dots are collected once. With no rows, or a first row without an object, nothing changes.
void CelebratePanel::HangLightTrail() {
    if (songItemArr.empty() || !songItemArr.front()->itemObj) return;
    Transform* row = songItemArr.front()->itemObj->transform();
    if (!effectTrans) {
        GameObject* fx = Resources::Instantiate(kLightTrail, row);
        if (!fx) {
            Log::Error(std::string(kName) + ": the light trail \"" + kLightTrail + "\" is missing");
            return;
        }
        effectTrans = fx->transform();
        if (effectTrans->childCount() > 0)
            for (Image* dot : effectTrans->GetChild(0)->gameObject()->GetComponentsInChildren<Image>(true))
                trailDots_.push_back(dot);
    }
    // Over the whole row (the trail's root stretches to its parent), at scale 1.
    effectTrans->SetParent(row, false);
    if (auto* rt = dynamic_cast<RectTransform*>(effectTrans)) {
        rt->SetAnchoredPosition({0, 0});
        rt->SetSizeDelta({0, 0});
    }
    effectTrans->SetLocalScale({1, 1, 1});
}

void CelebratePanel::StopLightTrail() { trailTween_.Kill(); }

// Starts the endless lap, killing the previous one first so that two tweens never drive the same
// dots. The tween works on raw pointers to the trail and its dots, so it must be stopped before
// those objects are destroyed.
void CelebratePanel::RunLightTrail() {
    trailTween_.Kill();
    if (!effectTrans || trailDots_.empty()) return;
    Transform* fx = effectTrans;
    std::vector<Image*> dots = trailDots_;
    trailTween_ = Tweens::Float(0, 1, kTrailLap,
                                [fx, dots](float s) {
                                    // The row and its size are looked up on every step, so the
                                    // light follows a row resized by the layout after the tween
                                    // began.
                                    auto* row = dynamic_cast<RectTransform*>(fx->parent());
                                    if (!row) return;
                                    const Rect box = row->rect();
                                    const float hw = 0.5f * box.width - kTrailInset,
                                                hh = 0.5f * box.height - kTrailInset;
                                    if (hw <= 0 || hh <= 0) return;
                                    // About the perimeter, to space the dots evenly whatever the row's size.
                                    const float around = 4 * (hw + hh);
                                    for (size_t i = 0; i < dots.size(); ++i) {
                                        // Converts the spacing into a share of the lap. For a 614
                                        // x 114 row, hw is 300, hh is 50 and around is 1400, so
                                        // each dot trails the one before it by 12 / 1400, about
                                        // 0.0086 of the way. The rounded corners make the true
                                        // outline a little shorter, so the real gap is slightly
                                        // under 12.
                                        const float at = s - static_cast<float>(i) * kTrailSpacing / around;
                                        if (auto* rt = dynamic_cast<RectTransform*>(dots[i]->transform()))
                                            rt->SetAnchoredPosition(AroundRoundedRect(hw, hh, kTrailCorner, at));
                                    }
                                })
                      .SetEase(Ease::Linear)
                      .SetLoops(-1);
}

void CelebratePanel::RefreshRows() {
    auto& user = UserDataCtrl::Instance();
    for (auto& row : songItemArr) row->RefreshSongData(user.GetSongStar(row->SongID), user.HasSong(row->SongID));
}

void CelebratePanel::SetSelectState(int id) {
    for (auto& row : songItemArr) row->SetSelectState(id);
}

// Returns a pointer still owned by songItemArr, or null when the song has no row; it must not be
// kept across a rebuild of the list.
SongItem* CelebratePanel::Row(int songId) {
    for (auto& row : songItemArr)
        if (row->SongID == songId) return row.get();
    return nullptr;
}

// Besides filling in the texts, this records the run and adds its diamonds to the save, so it
// belongs to one opening per finished run; a second call would pay again. To redraw without
// paying, use RefreshRows, RefreshDiamonds or RefreshReplayLook.
void CelebratePanel::RefreshSongData() {
    auto& pm = PlayerManager::Instance();
    auto& user = UserDataCtrl::Instance();
    const int id = pm.ToPalyMp3ID;
    const int n = std::clamp(pm.StarCount, 0, 3);
    // The old stars and score must be read before UpdateSongData below, or the run would be
    // compared with itself and a new best would not show.
    const int before = user.GetSongStar(id);
    const int bestBefore = user.GetSongScore(id);  // -1: never finished
    user.UpdateObtainedStar(n);
    if (n == 3) {
        user.UpdateStarCount();
        // A run that ends with three stars is counted whenever it happens, but endless is granted
        // only while the song's saved stars are still below three.
        if (before <= 2) user.UpdateEndlessState(1);
    }
    // Despite its name, scoreText shows the fragments earned in the run; the score itself goes to
    // headlineValue.
    SetText(scoreText, std::to_string(pm.PlayingFragment()));
    SetText(headlineValue, std::to_string(pm.PlayingScore));
    if (headlineBest) {
        // The score must beat the old one: with a best of 120, 121 is a new best, while 120 shows
        // the old best. For a song never finished the bar is 0, so a first run scoring 0 is no new
        // best and, having no earlier score either, leaves the text empty.
        const bool newBest = pm.PlayingScore > std::max(bestBefore, 0);
        std::string best;
        if (newBest)
            best = Lang(TextId::ResultsNewBest);
        else if (bestBefore >= 0) {
            best = Lang(TextId::ResultsBest);
            if (const auto at = best.find("{0}"); at != std::string::npos)
                best.replace(at, 3, std::to_string(bestBefore));
        }
        SetText(headlineBest, best);
        headlineBest->color = newBest ? kNewBest : kBest;
    }
    user.UpdateSongData(id, n, pm.PlayingScore, pm.HitBlockNum);
    RefreshReplayLook();
    // Tweens from the last opening are killed before the stars are shrunk to nothing, since they
    // would go on scaling the same transforms.
    for (auto& t : starTweens_) t.Kill();
    starTweens_.clear();
    for (Image* s : starArr) s->transform()->SetLocalScale({0, 0, 0});
    if (n > 1) {
        EffectManager::Instance().PlayEffect(EffectPoolType::CelebrateEffect, {0, 0, 0}, -1, 0.1f);
        AudioManager::Instance().PlayOneShot("success");
    }
    if (n == 0)
        PlayStarAnimation(0);
    else {
        starTweens_.push_back(Tweens::Delay(0.5f).OnComplete([this, n] { PlayStarAnimation(n); }));
    }
    diamondsWon = Bonus::Apply(pm.PlayingGoldNum, pm.jewelPercent);
    user.UpdateGold(diamondsWon);
    SetText(goldNum, "+" + std::to_string(diamondsWon));
    RefreshDiamonds();
    Metrics("diamond_gain",
            {MetricsParam("song_rewards", "song_rewards", 0), MetricsParam("value", std::to_string(diamondsWon), 1)});
    Tracking("diamond_gain", "song_rewards=song_rewards&value=" + std::to_string(diamondsWon));
}

// Shows n lit stars out of the row and finally starts the first row's preview. With n = 0 the
// stars appear dim at full size at once; otherwise unlit ones pop in as well, but silently. The
// fail sound comes after 0.2 s for no stars and 0.7 s for one.
void CelebratePanel::PlayStarAnimation(int n) {
    playDelayTweener.Kill();
    if (n <= 1) {
        const float at = 0.2f + static_cast<float>(n) * 0.5f;
        starTweens_.push_back(Tweens::Delay(at).OnComplete([] { AudioManager::Instance().PlayOneShot("fail"); }));
    }
    for (size_t k = 0; k < starArr.size(); ++k) {
        Image* img = starArr[k];
        const bool lit = static_cast<int>(k) < n;
        SetSprite(img, "Game", lit ? "star" : "star1", true);
        img->color = lit ? kStarLit : kStarDim;
        Transform* t = img->transform();
        if (n == 0) {
            t->SetLocalScale({1, 1, 1});
            continue;
        }
        t->SetLocalScale({0, 0, 0});
        t->SetLocalEulerAngles({0, 0, -135});
        const float kk = static_cast<float>(k + 1);
        const std::string name = t->gameObject()->name();
        const int number = std::atoi(name.c_str());
        // Later stars start later and grow more slowly: the third waits 1.5 s, grows to double
        // size in 0.3 s and settles in 0.2 s, done at 2.0 s. The rotation is a separate tween,
        // delayed so that it turns upright during the settling.
        Sequence s = Tweens::NewSequence();
        s.AppendInterval(kk * 0.5f)
            .Append(Tweens::Scale(t, 2.0f, kk * 0.1f))
            .AppendCallback([n, number, name] {
                if (n >= number) AudioManager::Instance().PlayOneShot("star_" + name);
            })
            .Append(Tweens::Scale(t, 1.0f, 0.2f));
        starTweens_.push_back(s);
        starTweens_.push_back(Tweens::LocalRotate(t, {0, 0, 0}, 0.2f).SetDelay(kk * 0.5f + kk * 0.1f));
    }
    std::weak_ptr<bool> alive = alive_;
    // The wait grows with the stars, 1 s for none and 2.5 s for three. Everything is tested when
    // it ends, not when it is set: by then the player may have chosen, the game may have left the
    // end state, or the rows may have been rebuilt, which is why the first row is fetched only
    // here.
    playDelayTweener = Tweens::Delay(1 + static_cast<float>(n) * 0.5f).OnComplete([this, alive] {
        if (!alive.lock()) return;
        if (playerChose || GameCtrl::Instance().GetGameState() != GameState::GameEnd || songItemArr.empty()) return;
        SongItem* first = songItemArr.front().get();
        first->PlayAuditionClick();
        LastAuditionID = first->SongID;
    });
}

// The refusal lasts until the next OnOpenPanel clears playerChose.
void CelebratePanel::StopPlayDelay() {
    // The star sequence may not have reached its final delay yet: the flag stops it too.
    playerChose = true;
    playDelayTweener.Kill();
}

void CelebratePanel::RefreshReplayLook() {
    const bool endless = UserDataCtrl::Instance().IsEndless(PlayerManager::Instance().ToPalyMp3ID);
    SetSprite(replayImage, "Celebrate", endless ? "endless" : "replay", true);
    SetText(replayText, Lang(endless ? TextId::EndlessReplay : TextId::Replay));
}

void CelebratePanel::RefreshDiamonds() { SetText(diamondText, std::to_string(UserDataCtrl::Instance().GoldNum())); }

// Switches between the new player's reduced screen and the full one. It relies on OnOpenPanel
// having put Next back, as the full layout does not set its position.
void CelebratePanel::ApplyLayout(bool newPlayer) {
    SetActive(homeBtn, !newPlayer);
    SetActive(restartBtn, !newPlayer);
    SetActive(handObj, newPlayer);
    SetActive(fragmentObj, !newPlayer);
    SetEnabled(tipFragmentIcon, !newPlayer);
    // Fragments mean nothing yet to a new player: no bare number without its icon.
    SetActive(scoreText, !newPlayer);
    if (GameObject* money =
            goldNum && goldNum->transform()->parent() ? goldNum->transform()->parent()->gameObject() : nullptr)
        if (auto* rt = dynamic_cast<RectTransform*>(money->transform())) {
            // The authored x is stored on the first call only; reading it again after a new
            // player's layout would store the centred 0 as the original.
            if (moneyOrgX_ == kUnset) moneyOrgX_ = rt->anchoredPosition().x;
            rt->SetAnchoredPosition({newPlayer ? 0.0f : moneyOrgX_, rt->anchoredPosition().y});
        }
    if (newPlayer)
        if (auto* rt = nextBtn ? dynamic_cast<RectTransform*>(nextBtn->transform()) : nullptr)
            rt->SetAnchoredPosition({nextBtnOrgPos.x, nextNewPlayerY_});
    if (songListRect) {
        // New player: the list reaches up to just below Next.
        constexpr float kGap = 36;  // between Next's lower edge and the list
        // The list gains the distance between Next's new place and the Replay button, less the
        // gap. With a height of 600, Next at 100 and Replay at -150, it becomes 600 + 250 - 36 =
        // 814.
        const float height = newPlayer ? listHeight_ + (nextNewPlayerY_ - restartBtnOrgPos.y) - kGap : listHeight_;
        songListRect->SetSizeDelta({songListRect->sizeDelta().x, height});
    }
    SetActive(effectTrans, !newPlayer);
    if (newPlayer)
        StopLightTrail();
    else
        RunLightTrail();
}

void CelebratePanel::SetNextAdLook(bool adLook) {
    SetActive(adImageObj, adLook);
    SetActive(nextText, !adLook);
}

void CelebratePanel::SetButtonMask(bool on) { SetActive(btnMask, on); }

void CelebratePanel::ResetFragment() {
    SetActive(maskTrans, false);
    chestOverlay.Hide();
    fragmentTweener.Kill();
    curChestType = UserDataCtrl::Instance().GetChestType();
    SetSprite(chestIcon, "Celebrate", "chest" + std::to_string(curChestType));
}

void CelebratePanel::RefreshFragmentBar() {
    auto& user = UserDataCtrl::Instance();
    const int need = user.GetTotalFragment();
    const int cur = user.FragmentNum();
    if (fragmentSlider) fragmentSlider->fillAmount = need > 0 ? static_cast<float>(cur) / static_cast<float>(need) : 0;
    SetText(fragmentText, std::to_string(cur) + "/" + std::to_string(need));
}

// Handed to FillChest as the way to draw a prize. A random ball and a random unlockable song are
// picked up front as candidates, whichever kind the draw then settles on.
ChestPrize CelebratePanel::DrawPrize(int chestType) {
    return ChestPrize::Draw(ChestListManager::Instance().GetChestByType(chestType),
                            PlayerInfoManager::Instance().GetRandomPlayer(),
                            SongListManager::Instance().GetRandomUnlockSong());
}

void CelebratePanel::AddFragments() {
    auto& user = UserDataCtrl::Instance();
    // Start, need and type describe the chest before the run; FillChest may move the save on to
    // the next chest, so they have to be read first for the bar to start from the right place.
    const int start = user.FragmentNum();
    const int need = user.GetTotalFragment();
    const int type = user.GetChestType();
    // A chest that fills is counted and its prize saved as pending at once: the animation
    // below only shows what the save already holds.
    const ChestPrize prize = user.FillChest(PlayerManager::Instance().PlayingFragment(), DrawPrize);
    if (!prize.empty())
        engine::Report::Append(
            "chests", {{"t", engine::Time::time()}, {"type", type}, {"prize", prize.giftId}, {"step", "filled"}});
    auto show = [this](float value, int of) {
        if (fragmentSlider) fragmentSlider->fillAmount = of > 0 ? value / static_cast<float>(of) : 0;
        SetText(fragmentText, std::to_string(static_cast<int>(std::lround(value))) + "/" + std::to_string(of));
    };
    fragmentTweener.Kill();
    // An empty prize means the chest did not fill, so nothing more will appear and the buttons are
    // freed while the bar is still moving. When it does fill, the mask stays until the overlay
    // shows.
    if (prize.empty()) {
        const int end = user.FragmentNum();
        fragmentTweener = Tweens::Float(static_cast<float>(start), static_cast<float>(end), 1,
                                        [show, need](float v) { show(v, need); });
        SetButtonMask(false);
        return;
    }
    // A full bar: fill it, burst the chest icon, show the next chest and the rest counted
    // against it, then the chest overlay.
    std::weak_ptr<bool> alive = alive_;
    // Starting at 8 of 10 with a save that now holds 3 of 12, the bar runs from 8 to 10 in a
    // second, the icon changes to the next chest, and the bar runs from 0 to 3 of 12 in 0.3 s.
    fragmentTweener = Tweens::Float(static_cast<float>(start), static_cast<float>(need), 1, [this, need](float v) {
                          if (fragmentSlider) fragmentSlider->fillAmount = v / static_cast<float>(need);
                      }).OnComplete([this, alive, show, type, prize] {
        if (!alive.lock()) return;
        auto& u = UserDataCtrl::Instance();
        curChestType = u.GetChestType();
        SetSprite(chestIcon, "Celebrate", "chest" + std::to_string(curChestType));
        const int next = u.GetTotalFragment();
        // The second stage is stored in the same handle, so killing fragmentTweener stops the
        // sequence at whichever stage it has reached.
        fragmentTweener = Tweens::Float(0, static_cast<float>(u.FragmentNum()), 0.3f, [show, next](float v) {
                              show(v, next);
                          }).OnComplete([this, alive, type, prize] {
            // A screen closed in the meantime gets no overlay; ClosePanel pays the pending prize
            // instead.
            if (!alive.lock() || !panelObj || !panelObj->activeInHierarchy()) return;
            SetButtonMask(false);
            chestOverlay.Show(type, prize);
        });
    });
}

void CelebratePanel::OnChestOpened(ChestPrize prize) {
    // A ball or a song is the player's as soon as it shows; diamonds when collected.
    if (prize.kind() != ChestPrize::Gold) UserDataCtrl::Instance().PayChestPrize();
}

void CelebratePanel::OnChestCollected(ChestPrize prize) {
    engine::Report::Append("chests", {{"t", engine::Time::time()}, {"prize", prize.giftId}, {"step", "collected"}});
    auto& user = UserDataCtrl::Instance();
    const int value = prize.value();
    if (prize.kind() == ChestPrize::Gold) {
        Metrics("diamond_gain",
                {MetricsParam("shard_chest", "shard_chest", 0), MetricsParam("value", std::to_string(value), 1)});
        Tracking("diamond_gain", "shard_chest=shard_chest&value=" + std::to_string(value));
        // Paid before the flying diamonds start, so the effect is only for show; its callback just
        // redraws the count and checks that the panel still exists.
        user.PayChestPrize();
        RefreshDiamonds();
        if (anchorRect && diamondText) {
            Vector3 target = diamondText->transform()->position();
            target.x -= 0.1f;
            std::weak_ptr<bool> alive = alive_;
            EffectManager::Instance().PlayDiamondEffect(
                anchorRect, target,
                [this, alive] {
                    if (alive.lock()) RefreshDiamonds();
                },
                PoolType::UIDiamond);
        }
        return;
    }
    RunEntry::Set("reward", "settlement");
    AudioManager::Instance().StopBGMusic();
    // A song prize starts that song, its value being the song's id; a ball replays the song just
    // played. Both were already paid in OnChestOpened.
    RunEntry::StartSong(prize.kind() == ChestPrize::Song ? value : PlayerManager::Instance().ToPalyMp3ID, 1);
}

void CelebratePanel::ClosePanel() {
    // A chest still on screen (or still to come) is paid as the screen goes.
    fragmentTweener.Kill();
    chestOverlay.Hide();
    if (!UserDataCtrl::Instance().PendingChestPrize().empty()) UserDataCtrl::Instance().PayChestPrize();
    playDelayTweener.Kill();
    StopLightTrail();
    for (auto& t : starTweens_) t.Kill();
    starTweens_.clear();
    EffectManager::Instance().StopEffect(EffectPoolType::CelebrateEffect);
    BasePanel::ClosePanel();
}

// The trail's tween is stopped before the rows go, because its dots hang under the first row and
// the tween would keep moving them.
void CelebratePanel::Dispose() {
    playDelayTweener.Kill();
    StopLightTrail();
    fragmentTweener.Kill();
    for (auto& row : songItemArr) row->Dispose();
    songItemArr.clear();
    BasePanel::Dispose();
}
