/*
 * Builds a pass row from its table entry and keeps its look in step with the player's pass data.
 * The constructor finds the widgets and draws both reward sides; RefreshItemState sets the resting
 * look, and OnClaim marks a reward as taken before handing it to grant. A level-up runs as a chain
 * through callBack: HideMask asks for a scroll, the owner answers with PlayShowSequence on the row
 * to reveal, and that ends by asking for SetUnlockBtnState(true). A step stops the earlier run of
 * its own tween before starting a new one.
 */
#include "screens/progression/PassItem.h"

#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/common/ProgressionRules.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

namespace {
constexpr const char* kName = "PassItem";
}

PassItem::PassItem(GameObject* row, const PassItemList& data, CallBack cb) : LVID(data.lv), callBack(std::move(cb)) {
    itemObj = row;
    itemTrans = row ? row->transform() : nullptr;
    Transform* r = itemTrans;
    // Without a row object the widget pointers stay null and the reward types keep -1.
    if (!r) return;
    maskImage = row->GetComponent<Image>();
    iconBGTrans = Node(r, "FreeIconBG", kName);
    freeIcon = Widget<Image>(r, "FreeIconBG/FreeIcon", kName);
    passIcon = Widget<Image>(r, "PassIcon", kName);
    lvIcon = Widget<Image>(r, "LvBG", kName);
    freeLockState = Widget<Image>(r, "FreeIconBG/FreeState", kName);
    passLockState = Widget<Image>(r, "PassState", kName);
    freeClaimBtn = Widget<Button>(r, "FreeIconBG/FreeClaimBtn", kName);
    passClaimBtn = Widget<Button>(r, "PassClaimBtn", kName);
    lvText = Widget<Text>(r, "Text", kName);
    freeText = Widget<Text>(r, "FreeIconBG/FreeText", kName);
    passText = Widget<Text>(r, "PassText", kName);
    freeeClaimText = Widget<Text>(r, "FreeIconBG/FreeClaimBtn/Text", kName);
    passClaimText = Widget<Text>(r, "PassClaimBtn/Text", kName);
    if (freeClaimBtn) btnFreeGroup = freeClaimBtn->gameObject()->GetOrAddComponent<CanvasGroup>();
    if (passClaimBtn) btnPassGroup = passClaimBtn->gameObject()->GetOrAddComponent<CanvasGroup>();
    SetText(lvText, std::to_string(LVID));
    // These listeners capture this, so the row must not move in memory; PassPanel holds it through
    // a unique_ptr.
    if (freeClaimBtn) freeClaimBtn->onClick.AddListener([this] { OnClaim(false); });
    if (passClaimBtn) passClaimBtn->onClick.AddListener([this] { OnClaim(true); });
    // The first level has no top line, so topLineImage, canvasGroup, adBtn and adUnlockText stay
    // null on that row.
    if (LVID != 1) {
        topLineImage = Widget<Image>(r, "TopLine", kName);
        if (topLineImage) canvasGroup = topLineImage->gameObject()->GetOrAddComponent<CanvasGroup>();
        adBtn = Widget<Button>(r, "TopLine/UnlockBtn", kName);
        adUnlockText = Widget<Text>(r, "TopLine/UnlockBtn/Text", kName);
        if (adBtn)
            adBtn->onClick.AddListener([this] {
                if (unlockPressed) unlockPressed();
            });
    }
    // ShowSide reads the rewards from these members, so they are filled before the two calls.
    freeType = data.freeType;
    freeValue = data.freeValue;
    passType = data.passType;
    passValue = data.passValue;
    ShowSide(false);
    ShowSide(true);
}

PassItem::~PassItem() {
    // Both tweens run callbacks that use this row, so neither may outlive it.
    tweenSequence.Kill();
    fade_.Kill();
}

// Draws one side from its reward type and value, then records where icon and caption rest so that
// LiftForClaim can return to it. It runs once per side: the caption shift of type 3 is relative,
// and a second call would add it again.
void PassItem::ShowSide(bool premium) {
    const int type = premium ? passType : freeType;
    const int value = premium ? passValue : freeValue;
    Image* icon = premium ? passIcon : freeIcon;
    Text* text = premium ? passText : freeText;
    bool sized = false;
    switch (type) {
        // No reward on this side. Returning here leaves its layout_ entry unknown, which turns
        // LiftForClaim into a no-op for it.
        case -1:
            if (!premium) SetActive(iconBGTrans, false);
            return;
        case 1:
            // The value is a song id here: it names the sprite and looks up the caption, which
            // keeps its old text if the song is not found.
            sized = SetSprite(icon, "Pass", std::to_string(value), true);
            if (const SongList* s = SongListManager::Instance().GetSongByID(value)) SetText(text, s->name);
            break;
        case 2:
            // Either side shows what it gives: a free ball or theme has the premium side's
            // icon and caption rather than the card's built-in diamond.
            sized = SetSprite(icon, "Pass", "ball", true);
            SetText(text, "X 1");
            break;
        case 3:
            sized = SetSprite(icon, "Pass", std::to_string(value), true);
            SetText(text, "+" + std::to_string(value));
            if (text) {
                // Moved before the layout is recorded below, so the shifted place counts as the
                // resting one.
                const Vector3 p = text->transform()->localPosition();
                text->transform()->SetLocalPosition(premium ? Vector3{p.x + 10, p.y, p.z}
                                                            : Vector3{p.x - 5, p.y + 5, p.z});
            }
            break;
        case 4:
            sized = SetSprite(icon, "Pass", "scenes", true);
            SetText(text, "X 1");
            break;
        case 6:
            sized = SetSprite(icon, "Pass", "box" + std::to_string(value), true);
            SetText(text, "X 1");
            break;
        default:
            break;
    }
    (void)sized;
    SideLayout& l = layout_[premium ? 1 : 0];
    l.known = icon && text;
    if (!l.known) return;
    l.icon = icon->transform()->localPosition();
    l.iconScale = icon->transform()->localScale();
    l.text = text->transform()->localPosition();
}

void PassItem::LiftForClaim(bool premium, bool lifted) {
    const SideLayout& l = layout_[premium ? 1 : 0];
    Image* icon = premium ? passIcon : freeIcon;
    Text* text = premium ? passText : freeText;
    if (!l.known || !icon || !text) return;
    // The button's top edge sits 28 below the card's centre; the caption goes just above
    // it and the icon above the caption.
    constexpr float kCaptionLift = 58, kIconLift = 34, kIconScale = 0.62f;
    // Offsets are added to the recorded layout, not to the current position, so repeated calls do
    // not pile up. A caption resting at y = -20 goes to 38 when lifted, and an icon scale of 1
    // becomes 0.62.
    const float s = lifted ? kIconScale : 1.0f;
    icon->transform()->SetLocalPosition(l.icon + Vector3{0, lifted ? kIconLift : 0, 0});
    icon->transform()->SetLocalScale({l.iconScale.x * s, l.iconScale.y * s, l.iconScale.z});
    text->transform()->SetLocalPosition(l.text + Vector3{0, lifted ? kCaptionLift : 0, 0});
}

void PassItem::RefreshLanguage() {
    SetText(freeeClaimText, Lang(TextId::Receive));
    SetText(passClaimText, Lang(TextId::Receive));
    SetText(adUnlockText, Lang(TextId::PassUnlockByVideo));
    // Types 2 and 4 trade the "X 1" of ShowSide for a translated name; songs and amounts keep
    // their caption.
    if (passType == 2) SetText(passText, Lang(TextId::PassBall));
    if (passType == 4) SetText(passText, Lang(TextId::PassScene));
    if (freeType == 2) SetText(freeText, Lang(TextId::PassBall));
    if (freeType == 4) SetText(freeText, Lang(TextId::PassScene));
    // Chest captions count up from PassChest1, so value 3 reads the entry two further on. The ids
    // must stay consecutive; values outside 1 to 3 keep "X 1".
    const int chest = static_cast<int>(TextId::PassChest1);
    if (freeType == 6 && freeValue >= 1 && freeValue <= 3) SetText(freeText, Lang(chest + freeValue - 1));
    if (passType == 6 && passValue >= 1 && passValue <= 3) SetText(passText, Lang(chest + passValue - 1));
}

void PassItem::RefreshItemState(const PassData& data, int curLv, bool show) {
    const auto look = PassRules::LookOf({LVID, data.freeDrawState, data.passDrawState, curLv, show});
    if (maskImage) maskImage->SetEnabled(look.mask);
    if (maskImage) {
        Color c = maskImage->color;
        // PlayShowSequence fades this alpha to 0, so it has to be set again when the mask is
        // shown.
        c.a = look.mask ? 0.7f : 0.f;
        maskImage->color = c;
    }
    SetActive(freeClaimBtn, look.freeClaim);
    SetActive(passClaimBtn, look.passClaim);
    LiftForClaim(false, look.freeClaim);
    LiftForClaim(true, look.passClaim);
    // An interrupted fade-in may have left the claim buttons partly transparent.
    if (btnFreeGroup) btnFreeGroup->alpha = 1;
    if (btnPassGroup) btnPassGroup->alpha = 1;
    if (freeLockState) {
        freeLockState->SetEnabled(look.freeLockShown);
        SetSprite(freeLockState, "Pass", look.freeLockOpen ? "ic_unlocked" : "ic_locked");
    }
    if (passLockState) {
        passLockState->SetEnabled(look.passLockShown);
        SetSprite(passLockState, "Pass", look.passLockOpen ? "ic_unlocked" : "ic_locked");
    }
    SetSprite(lvIcon, "Pass", look.badgeUnlocked ? "lv_unlocked" : "lv_locked");
    if (LVID != 1) {
        if (topLineImage) topLineImage->SetEnabled(look.unlockBtn);
        SetActive(adBtn, look.unlockBtn);
        if (canvasGroup) canvasGroup->alpha = 1;
    }
}

void PassItem::OnClaim(bool premium) {
    auto& user = UserDataCtrl::Instance();
    const PassData* d = user.GetPassByLV(LVID);
    // A claim button stays pressable only while its reward is claimable.
    if (!d || (premium ? d->passDrawState : d->freeDrawState) != 1) return;
    // State 1 is claimable and 2 is taken; -1 goes in for the side not pressed. Storing this
    // before grant runs makes a second press fail the check above.
    if (premium)
        user.SetPassData(LVID, -1, 2);
    else
        user.SetPassData(LVID, 2, -1);
    SetActive(premium ? passClaimBtn : freeClaimBtn, false);
    LiftForClaim(premium, false);
    if (Image* lock = premium ? passLockState : freeLockState) {
        lock->SetEnabled(true);
        SetSprite(lock, "Pass", "ic_unlocked");
    }
    if (grant) grant(premium ? passType : freeType, premium ? passValue : freeValue);
}

// Fades the top line in over one second for true and out for false. Image and button are switched
// on in both cases, because the fade works on the group's alpha.
void PassItem::SetUnlockBtnState(bool state) {
    if (LVID == 1) return;
    if (topLineImage) topLineImage->SetEnabled(true);
    SetActive(adBtn, true);
    if (!canvasGroup) return;
    canvasGroup->alpha = state ? 0.f : 1.f;
    fade_.Kill();
    fade_ = Tweens::FadeTo(canvasGroup, state ? 1.f : 0.f, 1.f);
    if (state)
        fade_.OnComplete([this] {
            if (callBack) callBack(kNothing, 0);
        });
}

// The mask itself stays: this fades the top line out and after 0.2 seconds asks the owner to
// scroll. On row 1 the fade is skipped but the request still goes out.
void PassItem::HideMask() {
    tweenSequence.Kill();
    SetUnlockBtnState(false);
    tweenSequence = Tweens::NewSequence();
    tweenSequence.AppendInterval(0.2f).AppendCallback([this] {
        if (callBack) callBack(kScrollToLevel, 0);
    });
}

// Waits 0.2 seconds, fades the mask for 0.5, pulses the badge for 0.7 with its sprite swapped in
// between, waits 0.2, shows the claim buttons and reports kShowUnlock 0.4 later: 2.0 seconds in
// all. State 1 includes the premium side; other values reveal the free side only.
void PassItem::PlayShowSequence(int state) {
    tweenSequence.Kill();
    tweenSequence = Tweens::NewSequence();
    tweenSequence.AppendInterval(0.2f);
    if (maskImage) tweenSequence.Append(Tweens::FadeTo(maskImage, 0.f, 0.5f));
    tweenSequence.AppendCallback([this, state] {
        if (freeLockState) freeLockState->SetEnabled(false);
        if (state == 1 && passLockState) passLockState->SetEnabled(false);
    });
    if (lvIcon) {
        Transform* b = lvIcon->transform();
        tweenSequence.Append(Tweens::Scale(b, 1.5f, 0.3f)).Append(Tweens::Scale(b, 1.f, 0.2f));
        tweenSequence.AppendCallback([this] { SetSprite(lvIcon, "Pass", "lv_unlocked"); });
        tweenSequence.Append(Tweens::Scale(b, 1.5f, 0.1f)).Append(Tweens::Scale(b, 1.f, 0.1f));
    }
    tweenSequence.AppendInterval(0.2f).AppendCallback([this, state] {
        SetActive(freeClaimBtn, true);
        LiftForClaim(false, true);
        if (btnFreeGroup) {
            btnFreeGroup->alpha = 0;
            Tweens::FadeTo(btnFreeGroup, 1.f, 0.3f);
        }
        if (state == 1) {
            SetActive(passClaimBtn, true);
            LiftForClaim(true, true);
            if (btnPassGroup) {
                btnPassGroup->alpha = 0;
                Tweens::FadeTo(btnPassGroup, 1.f, 0.3f);
            }
        }
    });
    // The wait outlasts the 0.3-second button fade, so the unlock step starts once the buttons are
    // fully visible.
    tweenSequence.AppendInterval(0.4f).AppendCallback([this] {
        if (maskImage) maskImage->SetEnabled(false);
        if (callBack) callBack(kShowUnlock, 0);
    });
}
