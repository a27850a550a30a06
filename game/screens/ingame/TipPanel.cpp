/*
 * Turns tip and error messages into two separately animated boxes on one screen. OnAwaken finds
 * the widgets and subscribes to both messages; each handler resets its box, starts a new animation
 * and asks UIPanelManager to close the screen when that ends. Closing stops both animations and
 * hides both boxes, while the subscriptions last until the destructor.
 */
#include "screens/ingame/TipPanel.h"

#include "engine/scene/RectTransform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(TipPanel);

namespace {
constexpr const char* kName = "TipPanel";
}

TipPanel::~TipPanel() {
    StopAll();
    // The delegates' callbacks capture this, so they must be unhooked before the panel is gone.
    Messages::Tip.Unlisten(tipListener_);
    Messages::ErrorTip.Unlisten(errorListener_);
}

void TipPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    if (GameObject* g = Node(r, "Anchor/TipImage", kName)) imageTrans = g->transform();
    tipText = Widget<Text>(r, "Anchor/TipImage/Text", kName);
    if (GameObject* g = Node(r, "Anchor/ErrorImage", kName)) {
        errorTrans = dynamic_cast<RectTransform*>(g->transform());
        canvasGroup = g->GetOrAddComponent<CanvasGroup>();
    }
    errorText = Widget<Text>(r, "Anchor/ErrorImage/Tip", kName);
    tipErrorText = Widget<Text>(r, "Anchor/ErrorImage/Text", kName);
    tipListener_ = Delegate<std::string>(this, "tip", [this](std::string t) { OnHandleTip(std::move(t)); });
    errorListener_ =
        Delegate<std::string>(this, "error tip", [this](std::string t) { OnHandleErrorTip(std::move(t)); });
    Messages::Tip.Listen(tipListener_);
    Messages::ErrorTip.Listen(errorListener_);
}

void TipPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(tipErrorText, Lang(TextId::ErrorHeading));
}

void TipPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    // Both boxes start hidden; a message has to be handled after this point or its box is switched
    // off again.
    if (imageTrans) SetActive(imageTrans->gameObject(), false);
    if (errorTrans) SetActive(errorTrans->gameObject(), false);
}

void TipPanel::OnHandleTip(std::string text) {
    if (!imageTrans) return;
    SetActive(imageTrans->gameObject(), true);
    imageTrans->SetLocalPosition({0, 0, 0});
    SetText(tipText, text);
    // A rise still running would move the same transform and close the screen at its own end,
    // cutting the new text short.
    tipTweener.Kill();
    tipTweener = Tweens::LocalMoveY(imageTrans, kRiseHeight, kRiseSeconds).OnComplete([] {
        UIPanelManager::Instance().ClosePanel(PanelType::TipPanel);
    });
}

void TipPanel::OnHandleErrorTip(std::string text) {
    if (!errorTrans) return;
    // An earlier run may have left the box faded out.
    if (canvasGroup) canvasGroup->alpha = 1;
    SetActive(errorTrans->gameObject(), true);
    errorTrans->SetAnchoredPosition({0, kErrorStartY});
    SetText(errorText, text);
    errorSequence.Kill();
    errorSequence = Tweens::NewSequence();
    // The box overshoots to 350 and settles at 340; with the hold and the fade the run takes 0.5 +
    // 0.1 + 3 + 0.5 = 4.1 seconds.
    errorSequence.Append(Tweens::AnchorPosY(errorTrans, kErrorTopY, 0.5f))
        .Append(Tweens::AnchorPosY(errorTrans, kErrorRestY, 0.1f))
        .AppendInterval(kErrorHold);
    // Without a CanvasGroup an equal wait replaces the fade, so the closing time stays the same.
    if (canvasGroup)
        errorSequence.Append(Tweens::FadeTo(canvasGroup, 0.0f, kErrorFade));
    else
        errorSequence.AppendInterval(kErrorFade);
    errorSequence.OnComplete([] { UIPanelManager::Instance().ClosePanel(PanelType::TipPanel); });
}

void TipPanel::StopAll() {
    tipTweener.Kill();
    errorSequence.Kill();
}

void TipPanel::ClosePanel() {
    // Whichever of the two finishes first closes the screen and ends the other one too.
    StopAll();
    if (imageTrans) SetActive(imageTrans->gameObject(), false);
    if (errorTrans) SetActive(errorTrans->gameObject(), false);
    BasePanel::ClosePanel();
}

void TipPanel::Dispose() {
    StopAll();
    BasePanel::Dispose();
}
