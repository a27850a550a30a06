/*
 * Shows the event's tasks, points and prizes, which live in UserDataCtrl; the panel keeps only
 * what it needs for display. OnAwaken finds the widgets, binds the buttons and registers the
 * listeners and the per-frame update, then OnOpenPanel fills everything in and sets panelState,
 * without which OnUpdaten does nothing. A FragmentNum message from a task row leads to
 * RefreshPrizes, which fills `reward`, the array that both the prize buttons and the pulsing marks
 * go by. A claimed gold prize sets flyDiamondState, so that the next RewardDiamond message starts
 * the flight to the counter.
 */
#include "screens/home/QuorPanel.h"

#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/MonoUpdateManager.h"
#include "frame/PoolType.h"
#include "frame/UIPanelManager.h"
#include "gameplay/EffectManager.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/home/DailyRules.h"
#include "screens/home/QuorLogic.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(QuorPanel);
REGISTER_LOGIC(QuorLogic);

namespace {
constexpr const char* kName = "QuorPanel";
// The prizes' gold, and the song of the fourth.
constexpr int kPrize1Gold = 500, kPrize3Gold = 1000, kOwnedSongGold = 1000, kPrize4Song = 1062;
// Reward dialog kinds.
constexpr int kSongReward = 0, kGoldReward = 5;

// Gives null for a node that is not found, so the stored transforms have to be tested before they
// are dereferenced.
Transform* Find(Transform* root, const std::string& path) {
    GameObject* g = Node(root, path, kName);
    return g ? g->transform() : nullptr;
}

void SetAlpha(Image* img, float a) {
    if (img) img->color.a = a;
}
}  // namespace

QuorPanel::~QuorPanel() {
    *alive_ = false;
    // Dispose empties update_ after removing it, so this acts only for a panel destroyed without
    // Dispose.
    if (update_) MonoUpdateManager::RemoveUpdate(update_);
    if (rewardDiamondListener_) Messages::RewardDiamond.Unlisten(rewardDiamondListener_);
    if (activityListener_) Messages::ActivityComplete.Unlisten(activityListener_);
    if (fragmentListener_) Messages::FragmentNum.Unlisten(fragmentListener_);
    if (infoListener_) Messages::QuorInfoBtn.Unlisten(infoListener_);
    infoTweener.Kill();
    // The two bobs loop endlessly and would not finish by themselves.
    musicTween.Kill();
    prizeTween.Kill();
}

void QuorPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    diamonText = Widget<Text>(r, "Anchor/Diamond/Text", kName);
    myPrizeNumText = Widget<Text>(r, "Anchor/Bottom/RewardBG/MyNum", kName);
    bottomTotalText = Widget<Text>(r, "Anchor/Bottom/RewardBG/Text", kName);
    titleText = Widget<Text>(r, "Anchor/Top/Title", kName);
    quorTimeText = Widget<Text>(r, "Anchor/Top/Time", kName);
    lotteryText = Widget<Text>(r, "Anchor/Bottom/LotteryBtn/Text", kName);
    myQuorNumText = Widget<Text>(r, "Anchor/Bottom/TaskIcon/Text", kName);
    progressImage = Widget<Image>(r, "Anchor/Bottom/RewardBG/progressbg/pre", kName);
    anchorTrans = Find(r, "Anchor");
    introAnchorTrans = Find(r, "IntroAnchor");
    dailyTrans = Find(r, "Anchor/Top/DailyList/Viewport/Content");
    bottomMusicTrans = Find(r, "Anchor/Bottom/MusicIcon");
    Transform* intro = introAnchorTrans;
    topTrans = Find(intro, "Top");
    leftArrowTrans = Find(intro, "LeftArrow");
    rightArrowTrans = Find(intro, "RightArrow");
    tapTrans = Find(intro, "TapBtn");
    bottomText = Widget<Text>(intro, "TapBtn/Text", kName);
    introTitleText = Widget<Text>(intro, "Top/Title", kName);
    for (size_t i = 0; i < 3; ++i) {
        const std::string part = "Part" + std::to_string(i + 1);
        partTrans[i] = Find(intro, part);
        partText[i] = Widget<Text>(intro, part + "/Tip" + std::to_string(i + 1), kName);
    }
    // Ties each handler to alive_, since most of them capture `this`.
    auto bind = [this](Transform* root, const std::string& path, std::function<void()> f) {
        BindWhileAlive(Node(root, path, kName), std::move(f), alive_);
    };
    bind(r, "Anchor/Bottom/LotteryBtn", [] {});
    bind(r, "Anchor/Bottom/InfoBtn", [this] { ShowIntro(); });
    for (size_t i = 0; i < 4; ++i) {
        const std::string btn = "Anchor/Bottom/RewardBG/RewardBtn" + std::to_string(i + 1);
        pointImage[i] = Widget<Image>(r, btn + "/Point", kName);
        getImage[i] = Widget<Image>(r, btn + "/ReceiveImage", kName);
        prizeIcon[i] = Widget<Image>(r, btn + "/Icon", kName);
        claimedMark[i] = Node(r, btn + "/Claimed", kName);
        // The arrays count prizes from 0, while OnPrizeBtn and the save record count them from 1.
        bind(r, btn, [this, i] { OnPrizeBtn(static_cast<int>(i) + 1); });
    }
    bind(r, "Anchor/CloseBtn", [this] {
        Tracking("quor_close");
        UIPanelManager::Instance().ClosePanel(PanelType::QuorPanel);
    });
    bind(intro, "TapBtn", [this] { HideIntro(); });
    endTime = UserDataCtrl::Instance().GetNextDailyTime();
    // The delegates are kept as members because removing them later takes the same object that was
    // registered.
    update_ = Action(this, "QuorPanel.OnUpdaten", [this] { OnUpdaten(); });
    MonoUpdateManager::RegisterUpdate(update_);
    rewardDiamondListener_ =
        Delegate<int>(this, "QuorPanel.OnHandleRewardDiamond", [this](int n) { OnHandleRewardDiamond(n); });
    activityListener_ = Delegate<int, int>(this, "QuorPanel.OnHandleActivityComplete", [](int event, int day) {
        Tracking("quor_event",
                 "quor_event_complete=event" + std::to_string(event) + "&quor_event_round=day" + std::to_string(day));
    });
    // A task row earned points: the bar and the prizes follow.
    fragmentListener_ = Delegate<>(this, "QuorPanel.OnHandleFragmentNum", [this] { RefreshPrizes(); });
    infoListener_ = Delegate<>(this, "QuorPanel.OnHandleQuorInfoBtn", [this] { ShowIntro(); });
    Messages::RewardDiamond.Listen(rewardDiamondListener_);
    Messages::ActivityComplete.Listen(activityListener_);
    Messages::FragmentNum.Listen(fragmentListener_);
    Messages::QuorInfoBtn.Listen(infoListener_);
    // There are no task rows yet at this point; each row sets its own texts when it is built.
    RefreshLanguage();
}

void QuorPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    // The two endless bobs start from the laid-out positions, so at the first opening
    // (while the view is built its widgets are not placed yet).
    if (bottomMusicTrans && !musicTween.IsActive())
        musicTween = Tweens::LocalMoveY(bottomMusicTrans, 10, 1.5f).SetLoops(-1, LoopType::Yoyo);
    // The IsActive test keeps a reopening from starting a second bob on top of the running one.
    // Only the fourth prize's mark bobs; the first three pulse in OnUpdaten instead.
    if (getImage[3] && !prizeTween.IsActive())
        prizeTween = Tweens::LocalMoveY(getImage[3]->transform(), 10, 0.8f).SetLoops(-1, LoopType::Yoyo);
    // Closing does not end the introduction, so one left showing is put away here.
    HideIntro();
    ShowGold();
    endTime = UserDataCtrl::Instance().GetNextDailyTime();
    RefreshDailyItem();
    RefreshPrizes();
    panelState = true;
    Tracking("quor_enter");
}

void QuorPanel::ClosePanel() {
    BasePanel::ClosePanel();
    panelState = false;
}

void QuorPanel::Dispose() {
    // The update is removed before the base class disposes of the panel, so OnUpdaten no longer
    // runs on it. The message listeners stay until the destructor.
    if (update_) MonoUpdateManager::RemoveUpdate(update_);
    update_ = Action();
    BasePanel::Dispose();
}

void QuorPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(bottomTotalText, Lang(TextId::QuorPrizeBar));
    SetText(titleText, Lang(TextId::QuorTitle));
    SetText(introTitleText, Lang(TextId::QuorTitle));
    SetText(lotteryText, Lang(TextId::QuorLottery));
    SetText(partText[0], Lang(TextId::QuorTip1));
    SetText(partText[1], Lang(TextId::QuorTip2));
    SetText(partText[2], Lang(TextId::QuorTip3));
    SetText(bottomText, Lang(TextId::TapToContinue));
    for (auto& item : quorItemArr) item->RefreshLanguage();
}

void QuorPanel::ShowGold() { SetText(diamonText, std::to_string(UserDataCtrl::Instance().GoldNum())); }

void QuorPanel::RefreshDailyItem() {
    // Clearing the array alone would leave the old rows on the screen, as QuorItem's destructor
    // does not remove them.
    for (auto& item : quorItemArr) item->Dispose();
    quorItemArr.clear();
    if (!dailyTrans) return;
    // k is the place for the next row in progress, that is, the number of ready and in-progress
    // rows so far. With states 0, 1, 2, 0 the first row goes to place 0, the second to the front,
    // the third to the end and the fourth to place 2, which gives the order 2, 1, 4, 3. Of two
    // ready rows the later one comes first.
    int k = 0;
    for (int i = 0; i < quor::kRows; ++i) {
        GameObject* row = Resources::Instantiate(prefabPath, dailyTrans);
        if (!row) {
            Log::Error(std::string("QuorPanel: the task row template is missing: ") + prefabPath);
            return;
        }
        row->SetName("Task" + std::to_string(i + 1));
        auto item = std::make_unique<QuorItem>(row, 0, i + 1);
        Transform* t = row->transform();
        // Ready rows first, then the ones in progress in task order, claimed ones last.
        if (item->ItemState == 0) {
            t->SetSiblingIndex(k++);
        } else if (item->ItemState == 1) {
            t->SetAsFirstSibling();
            ++k;
        } else {
            t->SetAsLastSibling();
        }
        quorItemArr.push_back(std::move(item));
    }
}

void QuorPanel::RefreshPrizes() {
    auto& user = UserDataCtrl::Instance();
    const int points = user.QuorPoints();
    // Counted afresh from the save record at each call, so repeated refreshes do not add up.
    prizeState = 0;
    for (size_t i = 0; i < 4; ++i) {
        const int n = static_cast<int>(i) + 1;
        reward[i] = quor::PrizeState(points, n, user.QuorPrizeClaimed(n));
        if (reward[i] == 2) ++prizeState;
        SetEnabled(pointImage[i], reward[i] == 1);
        SetEnabled(getImage[i], reward[i] == 1);
        // Undoes whatever alpha the pulse in OnUpdaten left behind.
        SetAlpha(getImage[i], 1);
        SetActive(claimedMark[i], reward[i] == 2);
        SetAlpha(prizeIcon[i], reward[i] == 2 ? 0.45f : 1.f);
    }
    if (progressImage) progressImage->fillAmount = quor::BarFill(points);
    SetText(myQuorNumText, std::to_string(points));
    SetText(myPrizeNumText, std::to_string(prizeState) + "/4");
}

void QuorPanel::ShowIntro() {
    // A second press on the info button would otherwise leave the earlier sequence scaling the
    // same pieces.
    infoTweener.Kill();
    SetActive(introAnchorTrans, true);
    SetActive(anchorTrans, false);
    // The order of appearance: title, then the three parts with an arrow between each two.
    Transform* const order[] = {topTrans, partTrans[0], rightArrowTrans, partTrans[1], leftArrowTrans, partTrans[2]};
    for (Transform* t : order)
        if (t) t->SetLocalScale(Vector3::Zero());
    if (tapTrans) tapTrans->SetLocalScale(Vector3::Zero());
    infoTweener = Tweens::NewSequence();
    for (Transform* t : order) {
        // A missing piece is skipped together with its pause, so it leaves no gap in the sequence.
        if (!t) continue;
        infoTweener.Append(Tweens::Scale(t, 1.0f, scaleTime).SetEase(Ease::OutBack));
        infoTweener.AppendInterval(delayTime);
    }
    // With 0.4 seconds of growth and 0.05 of pause for each of the six pieces, the tap prompt
    // starts after 2.7 seconds and is full size at 3.1.
    if (tapTrans) infoTweener.Append(Tweens::Scale(tapTrans, 1.0f, scaleTime).SetEase(Ease::OutBack));
}

void QuorPanel::HideIntro() {
    // Stops a half-played introduction, so that its remaining steps do not run on hidden pieces.
    infoTweener.Kill();
    SetActive(introAnchorTrans, false);
    SetActive(anchorTrans, true);
}

void QuorPanel::OnPrizeBtn(int n) {
    // Relies on `reward` as RefreshPrizes last left it; ClaimQuorPrize below has the final say.
    if (n < 1 || n > 4 || reward[static_cast<size_t>(n - 1)] != 1) return;
    auto& user = UserDataCtrl::Instance();
    int gold = 0, song = 0;
    switch (n) {
        case 1:
            gold = kPrize1Gold;
            break;
        case 3:
            gold = kPrize3Gold;
            break;
        case 2:
            song = SongListManager::Instance().GetRandomActivitySongId();
            // When no song comes back, or the player already has it, the prize turns into gold.
            // The song is set to 0 so that only one of the two is paid.
            if (song <= 0 || user.GainedSong(song)) {
                song = 0;
                gold = kOwnedSongGold;
            }
            break;
        // Only prize 4 gets here, as the test at the top rejects numbers outside 1 to 4.
        default:
            song = kPrize4Song;
            break;
    }
    // The prize is saved as claimed and paid in one write before anything is shown: a
    // dialog left open, or a game closed under it, loses nothing and pays nothing twice.
    if (!user.ClaimQuorPrize(n, gold, song)) return;
    // Sets this prize's state to claimed before the dialog opens, so a second press stops at the
    // first test.
    RefreshPrizes();
    // Opened before RewardID is broadcast, so that the dialog can already be listening for what it
    // has to show.
    UIPanelManager::Instance().OpenPanel(PanelType::RewardPanel);
    if (gold > 0) {
        // Set before the broadcast, so that a RewardDiamond message sent in answer is not ignored.
        flyDiamondState = true;
        Messages::RewardID.BroadcastIfHeard(gold, kGoldReward);
    } else {
        Messages::RewardID.BroadcastIfHeard(song, kSongReward);
        Messages::RefreshSongStar.BroadcastIfHeard();
    }
}

void QuorPanel::OnHandleRewardDiamond(int amount) {
    // Ignores RewardDiamond messages that do not follow a gold prize claimed on this screen.
    if (!flyDiamondState) return;
    // Cleared before the flight starts, so one claim gives one flight.
    flyDiamondState = false;
    (void)amount;  // credited when the prize was claimed
    std::weak_ptr<bool> alive = alive_;
    // The counter is rewritten only on arrival, so during the flight it still shows the balance
    // from before the claim.
    auto arrived = [this, alive] {
        if (!alive.lock()) return;
        ShowGold();
        Messages::Gold.BroadcastIfHeard();
    };
    // Without a start or a target there is no flight, and the counter is updated straight away.
    if (anchorTrans && diamonText)
        EffectManager::Instance().PlayDiamondEffect(anchorTrans, diamonText->transform()->position(), arrived,
                                                    PoolType::UIDiamond);
    else
        arrived();
}

void QuorPanel::DailyReset() {
    auto& user = UserDataCtrl::Instance();
    // The reset time is the daily songs' too: when it is still due, the daily songs are
    // reset with it (two plays, a new set), so moving it on here never skips their reset.
    if (user.GetNextDailyTime().SecondsFromNow() < 0) {
        user.UpdateDailyTime();
        user.UpdateDailyNum(home::kDailyResetNum);
    }
    // endTime is a copy, so it is read again even when nothing was due here: the reset may already
    // have been done elsewhere.
    endTime = user.GetNextDailyTime();
    RefreshDailyItem();
    RefreshPrizes();
}

void QuorPanel::OnUpdaten() {
    // The update stays registered while the panel is closed, so this keeps a closed panel from
    // resetting the day or rebuilding rows.
    if (!panelState) return;
    const std::int64_t remaining = endTime.SecondsFromNow();
    if (remaining > 0)
        SetText(quorTimeText, home::FormatCountdown(remaining));
    else
        DailyReset();
    // Prize 4 is left out because its mark bobs instead of pulsing.
    if (reward[0] != 1 && reward[1] != 1 && reward[2] != 1) return;
    // Moves up and down between 0.5 and 1 by breathRate per second, so at rate 1 a full pulse
    // takes about one second. A step from 0.99 to 1.006 is cut to 1 and turns the direction. The
    // initial 0.2 is lifted to 0.5 by the lower limit on the first pass.
    startValue += breathRate * static_cast<float>(sign) * Time::deltaTime();
    if (startValue >= 1) {
        startValue = 1;
        sign = -1;
    } else if (startValue <= 0.5f) {
        startValue = 0.5f;
        sign = 1;
    }
    // The claimable marks share one value and so pulse in step.
    for (size_t i = 0; i < 3; ++i)
        if (reward[i] == 1) SetAlpha(getImage[i], startValue);
}
