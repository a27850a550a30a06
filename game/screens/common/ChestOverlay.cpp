/*
 * Runs one chest from drop-in to collection as a chain of delays and timers. Show resets both
 * state fields and starts the drop; a one-second delay then puts up the tap hint and starts the
 * auto-open timer. A tap or that timer opens the chest, which settles the prize, reports it and
 * starts the same delay and timer again for collecting. chestState guards the two steps, so a tap
 * and a timer cannot both perform one. Bind has to come before Show, since the widgets are looked
 * up there.
 */
#include "screens/common/ChestOverlay.h"

#include "data/PlayerInfoManager.h"
#include "data/SongListManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

// ---- the chest's animations ------------------------------------------------------------

void ChestStatePlayer::Bind(Transform* box, Transform* lid) {
    box_ = box;
    lid_ = lid;
}

void ChestStatePlayer::Stop() { anim_.Kill(); }

// Without a bound box nothing plays and the recorded state stays as it was. The running animation
// is killed first because Idle loops forever and would keep writing the same transforms.
void ChestStatePlayer::Play(std::string_view state) {
    if (!box_) return;
    anim_.Kill();
    state_ = std::string(state);
    anim_ = Tweens::NewSequence();
    if (state == "Enter") {
        // Opening leaves the lid moved and tilted, so each drop starts by putting box and lid back
        // to their closed pose, the box 900 units up at 0.6 scale.
        box_->SetLocalPosition({0, 900, 0});
        box_->SetLocalScale({0.6f, 0.6f, 1});
        box_->SetLocalEulerAngles({0, 0, 0});
        if (lid_) {
            lid_->SetLocalEulerAngles({0, 0, 0});
            lid_->SetLocalPosition({0, 90, 0});
        }
        anim_.Append(Tweens::LocalMove(box_, {0, 0, 0}, 0.55f).SetEase(Ease::OutBounce))
            .Join(Tweens::Scale(box_, 1.0f, 0.55f).SetEase(Ease::OutBack));
    } else if (state == "Idle") {
        // One breath takes 0.9 s: 0.45 s of squash, then 0.45 s back to normal scale, so the
        // restarting loop shows no jump.
        anim_.Append(Tweens::Scale(box_, Vector3{1.06f, 0.95f, 1}, 0.45f).SetEase(Ease::InOutSine))
            .Append(Tweens::Scale(box_, Vector3{1, 1, 1}, 0.45f).SetEase(Ease::InOutSine))
            .SetLoops(-1, LoopType::Restart);
    } else if (state == "Open") {
        // The lid's move and tilt are appended after the 0.5 s shake and run together, so it
        // leaves once the body has stopped shaking.
        anim_.Append(Tweens::ShakeRotation(box_, 0.5f, Vector3{0, 0, 12}, 14));
        if (lid_)
            anim_.Append(Tweens::LocalMove(lid_, {90, 330, 0}, 0.35f).SetEase(Ease::OutCubic))
                .Join(Tweens::LocalRotate(lid_, {0, 0, -35}, 0.35f));
    }
}

// ---- the overlay -------------------------------------------------------------------------

ChestOverlay::~ChestOverlay() { KillAll(); }

// The pending tweens and timers call back into this object, so they must be stopped before it is
// destroyed, hidden or shown with a new chest.
void ChestOverlay::KillAll() {
    aniTweener.Kill();
    giftTween_.Kill();
    glowTween_.Kill();
    burstTween_.Kill();
    giftSeq_.Kill();
    clickTimer.Cancel();
    boxAni.Stop();
}

void ChestOverlay::Bind(Transform* root, std::string_view screen) {
    if (!root) return;
    chestMaskTrans = root->gameObject();
    boxImage = Widget<Image>(root, "Box/BXK (1)", screen);
    boxBottomImage = Widget<Image>(root, "Box/BXK (2)", screen);
    boxTopImage = Widget<Image>(root, "Box/BXK (3)", screen);
    GameObject* box = Node(root, "Box", screen);
    boxAni.Bind(box ? box->transform() : nullptr, boxTopImage ? boxTopImage->transform() : nullptr);
    giftImage = Widget<Image>(root, "GiftIcon", screen);
    giftImageTrans = giftImage ? giftImage->transform() : nullptr;
    giftText = Widget<Text>(root, "GiftIcon/Text", screen);
    diamonImage = Widget<Image>(root, "DiamondBG", screen);
    chestTipText = Widget<Text>(root, "TipText", screen);
    openEffect = Node(root, "TH_EF_TreasureBox_001", screen);
    if (auto* b = chestMaskTrans->GetComponent<Button>()) b->onClick.AddListener([this] { OnHandlePointDown(); });
    // Hidden only after the lookups; it stays so until Show.
    SetActive(chestMaskTrans, false);
}

bool ChestOverlay::Shown() const { return chestMaskTrans && chestMaskTrans->activeInHierarchy(); }

// The hint also gates input: an id of 0 clears the text and makes OnHandlePointDown ignore
// presses, so the player cannot act while the chest drops or bursts.
void ChestOverlay::SetTip(int textId) {
    hintShown_ = textId > 0;
    SetText(chestTipText, textId > 0 ? Lang(textId) : std::string());
}

void ChestOverlay::Show(int chestType, ChestPrize prize) {
    // Comes first, so a timer left by the previous chest cannot open or close the new one.
    KillAll();
    curChestType = chestType;
    gift = prize;
    chestState = 0;
    chestAniState = 0;
    SetTip(0);
    SetActive(chestMaskTrans, true);
    SetActive(openEffect, false);
    if (giftImageTrans) {
        // The prize waits at zero scale below the box, where ShowPrize's rise starts.
        giftImageTrans->SetLocalScale({0, 0, 0});
        giftImageTrans->SetLocalPosition({0, -300, 0});
    }
    if (diamonImage) glowTween_ = Tweens::FadeTo(diamonImage, 0.0f, 0.1f);
    const std::string t = std::to_string(chestType);
    // Type 2, for example, loads "Box_2A" for the body, "Box_2C" for the lid and "Box_2B" for the
    // bottom.
    SetSprite(boxImage, "Celebrate", "Box_" + t + "A", true);
    SetSprite(boxTopImage, "Celebrate", "Box_" + t + "C", true);
    SetSprite(boxBottomImage, "Celebrate", "Box_" + t + "B", true);
    boxAni.Play("Enter");
    PlayDelayCallBack();
}

void ChestOverlay::Hide() {
    KillAll();
    SetActive(chestMaskTrans, false);
}

void ChestOverlay::PlayDelayCallBack() {
    aniTweener.Kill();
    aniTweener = Tweens::Delay(kHintDelay).OnComplete([this] { OnHandleComplete(); });
}

// chestAniState tells which hint is due: 0 means the chest has landed, 2 that it has been opened.
// The collect branch starts no new timer, as the one for closing already runs from the opening.
void ChestOverlay::OnHandleComplete() {
    if (chestAniState == 2) {
        SetTip(kTapToCollectText);
        chestAniState = 0;
    } else if (chestAniState == 0) {
        chestAniState = 1;
        SetTip(kTapToOpenText);
        clickTimer.Cancel();
        clickTimer = Timers::Register(kAutoStep, [this] { OnHandleChestClick(); });
        boxAni.Play("Idle");
    }
}

void ChestOverlay::OnHandlePointDown() {
    if (!hintShown_) return;
    if (chestState == 0)
        OnHandleChestClick();
    else if (chestState == 1)
        OnHandleChestClose();
}

void ChestOverlay::OnHandleChestClick() {
    if (chestState != 0) return;
    // After a tap the auto-open timer is still pending, and clickTimer is about to be reused for
    // the auto-close.
    clickTimer.Cancel();
    chestState = 1;
    chestAniState = 2;
    SetTip(0);
    boxAni.Play("Open");
    burstTween_.Kill();
    // Switching the effect off and on makes it start afresh even if it was still active.
    burstTween_ = Tweens::Delay(kBurstDelay).OnComplete([this] {
        SetActive(openEffect, false);
        SetActive(openEffect, true);
    });
    clickTimer = Timers::Register(kAutoStep, [this] { OnHandleChestClose(); });
    // Draws only when Show got no prize, and before ShowPrize and onOpened, which both read the
    // result.
    if (gift.empty() && drawAtOpen) gift = drawAtOpen(curChestType);
    ShowPrize();
    if (onOpened) onOpened(gift);
    PlayDelayCallBack();
}

void ChestOverlay::ShowPrize() {
    const int value = gift.value();
    switch (gift.kind()) {
        case ChestPrize::Ball:
            SetSprite(giftImage, "Equip", PlayerInfoManager::Instance().GetPlayerIconByID(value), true);
            giftCaption = Lang(TextId::Ball);
            break;
        case ChestPrize::Song:
            SetSprite(giftImage, "Song", SongListManager::Instance().GetSongIcon(value), true);
            giftCaption = "New Song";
            break;
        default:
            SetSprite(giftImage, "Pass", std::to_string(value), true);
            giftCaption = "x " + std::to_string(value);
            break;
    }
    SetText(giftText, giftCaption);
    if (!giftImageTrans) return;
    giftSeq_.Kill();
    giftSeq_ = Tweens::NewSequence();
    // The icon waits 0.7 s while the box shakes and the lid starts to fly, then rises and grows
    // for 0.5 s.
    giftSeq_.AppendInterval(0.7f)
        .Append(Tweens::LocalMoveY(giftImageTrans, 200, 0.5f))
        .Join(Tweens::Scale(giftImageTrans, 1.0f, 0.5f));
    // The glow is for gold only and shares the icon's 0.7 s delay; the fade-out begun in Show is
    // killed so that the two do not compete.
    if (gift.kind() == ChestPrize::Gold && diamonImage) {
        glowTween_.Kill();
        glowTween_ = Tweens::FadeTo(diamonImage, 1.0f, 0.3f).SetDelay(0.7f);
    }
}

void ChestOverlay::OnHandleChestClose() {
    if (chestState != 1) return;
    clickTimer.Cancel();
    chestState = 2;
    // The callback runs last, with the overlay already hidden, so it may call Show for another
    // chest without this method undoing it.
    const ChestPrize collected = gift;
    Hide();
    if (onCollected) onCollected(collected);
}
