/*
 * Keeps the pass badge, chest fragments and sign-in button in step on the music and gift pages,
 * which share one set of data and are written through the two entries of sides. Bind comes first:
 * it finds the widgets and starts listening for messages. OnOpen shows the saved state, then
 * PlayFlyStarAnimation sends the pending stars to the badge and RefreshPass adds them to the
 * total, with a level-up sequence when a level is gained. passShowState blocks the pass button
 * while that runs.
 */
#include "screens/home/HomeProgress.h"

#include "data/PassListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/PoolType.h"
#include "frame/UIPanelManager.h"
#include "gameplay/EffectManager.h"
#include "screens/common/ProgressionRules.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

namespace {
constexpr const char* kName = "SongPanel";
}

// The tweens have to be killed here: the level-up callback captures this without the alive token,
// and the fill tweens write through raw image pointers.
HomeProgress::~HomeProgress() {
    *alive_ = false;
    Listen(false);
    levelUp_.Kill();
    for (auto& t : fillTween_) t.Kill();
    for (auto& t : shake_) t.Kill();
}

// Index 0 is the music page and 1 the gift page. A null page is skipped and its entry in sides
// stays as it was, so later code tests widgets before using them directly. The white flash and the
// star that flights aim at are taken from the music page alone.
void HomeProgress::Bind(Transform* music, Transform* gift, Transform* root, Transform* diamondTarget) {
    root_ = root;
    diamondTarget_ = diamondTarget;
    Transform* pages[2] = {music, gift};
    for (int i = 0; i < 2; ++i) {
        Transform* p = pages[i];
        Side& s = sides[i];
        if (!p) continue;
        s.passBtn = Widget<Button>(p, "PassBtn", kName);
        s.lv = Widget<Text>(p, "PassBtn/LV", kName);
        s.fill = Widget<Image>(p, "PassBtn/Slider/Progress", kName);
        s.progress = Widget<Text>(p, "PassBtn/Slider/Text", kName);
        s.tips = Widget<Text>(p, "PassBtn/Tips", kName);
        s.mask = Node(p, "PassBtn/Mask", kName);
        s.white = i == 0 ? Widget<Image>(p, "PassBtn/Mask/White", kName) : nullptr;
        s.redNum = Widget<Text>(p, "PassBtn/Mask/Red/Num", kName);
        s.claim = Widget<Text>(p, "PassBtn/Mask/Claim", kName);
        s.fragFill = Widget<Image>(p, "FragmentBG/Slider/Progress", kName);
        s.fragText = Widget<Text>(p, "FragmentBG/Slider/Text", kName);
        s.chestIcon = Widget<Image>(p, "FragmentBG/ChestBG/ChestIcon", kName);
        s.fragTips = Widget<Text>(p, "FragmentBG/Tips", kName);
        s.signBtn = Widget<Button>(p, "SignAnchor/SignBtn", kName);
        s.signDot = Node(p, "SignAnchor/SignBtn/Image", kName);
        std::weak_ptr<bool> alive = alive_;
        if (s.passBtn)
            s.passBtn->onClick.AddListener([this, alive] {
                if (!alive.expired()) OnPassBtn();
            });
        if (s.signBtn)
            s.signBtn->onClick.AddListener([this, alive] {
                if (!alive.expired()) OnSignBtn();
            });
        if (i == 0)
            if (GameObject* star = Node(p, "PassBtn/Star", kName)) starTarget_ = star->transform();
    }
    // Fetched here so that RefreshCountdown can measure against a kept value instead of asking the
    // save on each refresh.
    passEndTime = UserDataCtrl::Instance().GetPassEndTime();
    passListener_ = Delegate<>(this, "HomeProgress.OnHandlePassMessage", [this] { OnHandlePassMessage(); });
    signStateListener_ = Delegate<>(this, "HomeProgress.RefreshSignState", [this] { RefreshSignState(); });
    signGoldListener_ = Delegate<>(this, "HomeProgress.OnHandleSignGold", [this] { OnHandleSignGold(); });
    Listen(true);
}

void HomeProgress::Listen(bool on) {
    // Makes repeated calls harmless: a second Bind does not register the listeners twice, and the
    // destructor can call this even if Bind never ran.
    if (on == listening_) return;
    listening_ = on;
    if (on) {
        Messages::PassMessage.Listen(passListener_);
        Messages::SignState.Listen(signStateListener_);
        Messages::SignGold.Listen(signGoldListener_);
    } else {
        Messages::PassMessage.Unlisten(passListener_);
        Messages::SignState.Unlisten(signStateListener_);
        Messages::SignGold.Unlisten(signGoldListener_);
    }
}

void HomeProgress::RefreshLanguage() {
    // The prefix is kept for RefreshCountdown, which is called at the end so that the countdown
    // changes language at once.
    passTipStr = Lang(TextId::PassTimePrefix);
    for (Side& s : sides) {
        SetText(s.fragTips, Lang(TextId::FragmentTip));
        SetText(s.claim, Lang(TextId::PassLevelUpClaim));
        if (PassListManager::Instance().GetLevel() > PassRules::kMaxShownLevel)
            SetText(s.progress, Lang(TextId::PassComplete));
    }
    RefreshCountdown();
}

void HomeProgress::OnOpen() {
    RefreshFragment();
    RefreshSignState();
    // The badge shows the counted stars until the flight brings the pending ones.
    int pro = 0, need = 0;
    const int level = PassListManager::Instance().GetLevel(pro, need);
    ShowBadge(level, pro, need, true);
    for (Side& s : sides) SetActive(s.mask, false);
}

void HomeProgress::OnClose() {
    // The sign button's shake loops until killed; OnOpen starts it again through RefreshSignState.
    for (auto& t : shake_) t.Kill();
}

// With writeProgress false the counter text stays as it is, unless the pass is complete; level
// number and fill are always set. RefreshPass uses this to show the old level first and write the
// new counter itself.
void HomeProgress::ShowBadge(int level, int pro, int need, bool writeProgress) {
    const auto badge = PassRules::BadgeOf(level, pro, need);
    for (Side& s : sides) {
        SetText(s.lv, std::to_string(badge.shownLevel));
        if (s.fill) s.fill->fillAmount = badge.fill;
        if (badge.complete)
            SetText(s.progress, Lang(TextId::PassComplete));
        else if (writeProgress)
            SetText(s.progress, badge.progress);
    }
}

// Locks the pass button, then books the pending stars through RefreshPass, either when the flight
// reports back or directly. The direct way is taken when the pass is past its top level, no stars
// are pending, or a node for the flight is missing.
void HomeProgress::PlayFlyStarAnimation() {
    passShowState = false;
    auto& user = UserDataCtrl::Instance();
    if (PassListManager::Instance().GetLevel() > PassRules::kMaxShownLevel || user.ObtainedStar() <= 0 ||
        !starTarget_ || !root_) {
        RefreshPass();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    const int flown = EffectManager::Instance().PlayDiamondEffect(
        root_, starTarget_->position(),
        [this, alive] {
            if (!alive.expired()) RefreshPass();
        },
        PoolType::UIStar);
    // Nothing took off, so the stars are booked here; otherwise they would stay pending and the
    // pass button locked.
    if (flown <= 0) RefreshPass();
}

// Reads the level before and after adding the pending stars; the difference decides between a
// short fill tween and the level-up sequence. Going from level 4 to 6 gives gained = 2, the number
// shown on the red mark.
void HomeProgress::RefreshPass() {
    for (Side& s : sides) SetActive(s.mask, false);
    auto& user = UserDataCtrl::Instance();
    auto& pass = PassListManager::Instance();
    int pro = 0, need = 0;
    const int level = pass.GetLevel(pro, need);
    if (level > PassRules::kMaxShownLevel) {
        // Past the top level the pending stars are dropped without being added to the total.
        user.ResetObtainedStar();
        ShowBadge(level, pro, need, true);
        passShowState = true;
        return;
    }
    ShowBadge(level, pro, need, false);
    // The count is copied before the reset, which would lose it, and the reset keeps a later call
    // from adding the same stars again.
    const int s = user.ObtainedStar();
    user.ResetObtainedStar();
    user.UpdateTotalStar(s);
    int pro2 = 0, need2 = 0;
    const int newLevel = pass.GetLevel(pro2, need2);
    const int gained = newLevel - level;
    const auto badge = PassRules::BadgeOf(newLevel, pro2, need2);
    if (gained <= 0) {
        for (int i = 0; i < 2; ++i) {
            // An earlier tween is stopped first, so that two never write the same fill. The new
            // one starts from whatever the bar shows now.
            fillTween_[i].Kill();
            if (sides[i].fill)
                fillTween_[i] = Tweens::ToFloat([f = sides[i].fill] { return f->fillAmount; },
                                                [f = sides[i].fill](float v) { f->fillAmount = v; }, badge.fill, 0.5f);
        }
        passShowState = true;
    } else {
        Tracking("pass_level", "level=" + std::to_string(newLevel));
        user.UpdatePassData(newLevel, 1, 1);
        levelUp_.Kill();
        // The white flash fades in for 0.1 s, the music page's bar fills up in 1 s, then the
        // callback shows the new level. Without a bar an interval of the same length keeps the
        // timing.
        levelUp_ = Tweens::NewSequence();
        Image* white = sides[0].white;
        Image* fill = sides[0].fill;
        if (white) levelUp_.Append(Tweens::FadeTo(white, 1.0f, 0.1f));
        if (fill)
            levelUp_.Append(Tweens::ToFloat([fill] { return fill->fillAmount; },
                                            [fill](float v) { fill->fillAmount = v; }, 1.0f, 1.0f));
        else
            levelUp_.AppendInterval(1.0f);
        // On a level gain the pass button is unlocked here and not earlier, together with the
        // claim mask, the new level and the bar's new fill on both pages.
        levelUp_.AppendCallback([this, newLevel, pro2, need2, gained] {
            for (Side& sd : sides) SetActive(sd.mask, true);
            if (sides[0].white) Tweens::FadeTo(sides[0].white, 0.0f, 0.3f);
            ShowBadge(newLevel, pro2, need2, true);
            for (Side& sd : sides) SetText(sd.redNum, std::to_string(gained));
            passShowState = true;
        });
    }
    // The counter text changes at once in both cases, while on a level gain the level number waits
    // for the callback above.
    if (!badge.complete)
        for (Side& sd : sides) SetText(sd.progress, badge.progress);
    else
        for (Side& sd : sides) SetText(sd.progress, Lang(TextId::PassComplete));
}

void HomeProgress::OnHandlePassMessage() {
    int pro = 0, need = 0;
    const int level = PassListManager::Instance().GetLevel(pro, need);
    Tracking("pass_level", "level=" + std::to_string(level));
    ShowBadge(level, pro, need, false);
}

void HomeProgress::OnPassBtn() {
    // Presses are ignored until RefreshPass has settled the badge.
    if (!passShowState) return;
    for (Side& s : sides) SetActive(s.mask, false);
    UIPanelManager::Instance().OpenPanel(PanelType::PassPanel);
}

void HomeProgress::RefreshCountdown() {
    const std::int64_t remaining = passEndTime.SecondsFromNow();
    // Exactly 0 seconds left still shows the countdown; it disappears once the end has passed. The
    // fragment tip of the gift page follows the same switch, that of the music page does not.
    const bool on = remaining >= 0;
    const std::string text = PassRules::BadgeCountdown(passTipStr, remaining);
    for (Side& s : sides) {
        if (s.tips) s.tips->SetEnabled(on);
        if (on) SetText(s.tips, text);
    }
    if (sides[1].fragTips) sides[1].fragTips->SetEnabled(on);
}

void HomeProgress::RefreshFragment() {
    auto& user = UserDataCtrl::Instance();
    const int total = user.GetTotalFragment();
    const int current = user.FragmentNum();
    for (Side& s : sides) {
        // A total of 0 gives an empty bar instead of a division by zero; 3 of 12 fills 0.25 and
        // reads "3/12".
        if (s.fragFill)
            s.fragFill->fillAmount = total > 0 ? static_cast<float>(current) / static_cast<float>(total) : 0.f;
        SetText(s.fragText, std::to_string(current) + "/" + std::to_string(total));
        SetSprite(s.chestIcon, "Celebrate", "chest" + std::to_string(user.GetChestType()));
    }
}

// Runs on opening and on each SignState message. The button's parent is hidden once all sign-in
// days are used; the dot and the shake show that today's reward can be claimed.
void HomeProgress::RefreshSignState() {
    auto& user = UserDataCtrl::Instance();
    const bool active = user.SignDay() < SignInRules::kDays;
    const bool claimable = SignInRules::CanClaim({user.SignDay(), user.SignDayState(), false});
    for (int i = 0; i < 2; ++i) {
        Side& s = sides[i];
        if (s.signBtn) {
            SetActive(s.signBtn->transform()->parent() ? s.signBtn->transform()->parent()->gameObject() : nullptr,
                      active);
        }
        SetActive(s.signDot, claimable);
        // Killed before any restart, so repeated refreshes do not stack shakes and a claimed
        // reward stops the motion.
        shake_[i].Kill();
        if (claimable && s.signBtn)
            shake_[i] = Tweens::ShakePosition(s.signBtn->transform(), 2, 5.0f, 10, 90, false, true).SetLoops(-1);
    }
    Messages::RefreshSongStar.BroadcastIfHeard();
}

void HomeProgress::OnSignBtn() {
    Metrics("sign_click", "sign_click", "1");
    Tracking("sign_click");
    UIPanelManager::Instance().OpenPanel(PanelType::SignPanel);
}

void HomeProgress::OnHandleSignGold() {
    // The gold is already credited and saved; the icons only show it arriving.
    std::weak_ptr<bool> alive = alive_;
    auto shown = [this, alive] {
        if (!alive.expired() && goldShown) goldShown();
    };
    // Without a start or target node there is no flight, but goldShown still has to run so that
    // the owner learns of the gold. The same goes for a flight of no icons below.
    if (!root_ || !diamondTarget_) return shown();
    Vector3 target = diamondTarget_->position();
    // Shifts a local copy of the position; the target widget itself does not move.
    target.x -= 0.1f;
    if (EffectManager::Instance().PlayDiamondEffect(root_, target, shown, PoolType::UIDiamond) <= 0) shown();
}
