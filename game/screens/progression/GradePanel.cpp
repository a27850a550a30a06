/*
 * Registers the rating prompt and its controller, and runs the prompt from the star choice to
 * closing. A star press stores starCount and redraws the stars and the confirm button from it. The
 * three ways out log their own event and send a button message; GradeLogic opens the store page
 * for the confirm code and closes the panel for either code. OnConfirm sends the close code when
 * the rating does not qualify for the store.
 */
#include "screens/progression/GradePanel.h"

#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/WebAddress.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/UIPanelManager.h"
#include "screens/common/ProgressionRules.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/progression/GradeLogic.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_LOGIC(GradeLogic);
REGISTER_PANEL(GradePanel);

namespace {
constexpr const char* kName = "GradePanel";
}

void GradeLogic::OnHandleCallBack(PanelBtnType type) {
    if (type == PanelBtnType::GradePanel_ConfirmBtn) {
        // A failed open is only logged; the prompt still closes below.
        std::string error;
        if (!WebAddress::Open(GradeRules::StoreAddress(Device::packageId()), &error))
            Log::Warning("rating: the store page did not open: " + error);
    }
    if (type == PanelBtnType::GradePanel_ConfirmBtn || type == PanelBtnType::GradePanel_CloseBtn)
        UIPanelManager::Instance().ClosePanel(PanelType::GradePanel);
}

// The pop-in animates anchorTrans, so it is stopped before the panel goes.
GradePanel::~GradePanel() { popIn_.Kill(); }

void GradePanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    closeBtn = Widget<Button>(r, "Anchor/CloseBtn", kName);
    noBtn = Widget<Button>(r, "Anchor/NoBtn", kName);
    confirmBtn = Widget<Button>(r, "Anchor/ConfirmBtn", kName);
    if (GameObject* g = Node(r, "Anchor", kName)) anchorTrans = g->transform();
    for (int k = 1; k <= 5; ++k) {
        starBtns[k - 1] = Widget<Button>(r, "Anchor/bg/" + std::to_string(k), kName);
        if (starBtns[k - 1]) {
            // k is captured by value, which gives the buttons their own numbers 1 to 5.
            starBtns[k - 1]->onClick.AddListener([this, k] { OnStar(k); });
            // Images are added in star order, so with all five buttons present index 0 is star 1
            // and index 4 is star 5.
            starArr.push_back(starBtns[k - 1]->gameObject()->GetComponent<Image>());
        }
    }
    titleText = Widget<Text>(r, "Anchor/bg/Title", kName);
    tipText = Widget<Text>(r, "Anchor/bg/Text", kName);
    rateText = Widget<Text>(r, "Anchor/ConfirmBtn/Text", kName);
    if (closeBtn) closeBtn->onClick.AddListener([this] { OnClose(); });
    if (noBtn) noBtn->onClick.AddListener([this] { OnNo(); });
    if (confirmBtn) confirmBtn->onClick.AddListener([this] { OnConfirm(); });
}

void GradePanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(titleText, Lang(TextId::GradeTitle));
    SetText(tipText, Lang(TextId::GradeTip));
    SetText(rateText, Lang(TextId::GradeRate));
    if (noBtn)
        if (Transform* t = noBtn->transform()->Find("Text"))
            SetText(t->gameObject()->GetComponent<Text>(), Lang(TextId::NoThanks));
}

void GradePanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    AdsManager::Instance().HideBannerAd(false);
    if (anchorTrans) {
        // The scale runs from 0 to 1.2 in 0.3 seconds and back to 1 in 0.2. Killing the earlier
        // sequence keeps two runs from fighting over the scale after a quick reopen.
        anchorTrans->SetLocalScale({0, 0, 0});
        popIn_.Kill();
        popIn_ = Tweens::NewSequence();
        popIn_.Append(Tweens::Scale(anchorTrans, 1.2f, 0.3f)).Append(Tweens::Scale(anchorTrans, 1.0f, 0.2f));
    }
    // A reopened prompt starts unrated, so an earlier choice does not carry over.
    starCount = 0;
    RefreshStars();
    Metrics("Rating_enter", "Rating_enter", "1");
    Tracking("Rating_enter");
}

void GradePanel::ClosePanel() {
    BasePanel::ClosePanel();
    // Answers the HideBannerAd(false) made at opening.
    AdsManager::Instance().HideBannerAd(true);
    Messages::PanelClose.BroadcastIfHeard();
}

void GradePanel::OnStar(int k) {
    starCount = k;
    RefreshStars();
}

void GradePanel::RefreshStars() {
    SetActive(confirmBtn, GradeRules::ShowsConfirm(starCount));
    for (size_t i = 0; i < starArr.size(); ++i)
        SetSprite(starArr[i], "Game", GradeRules::StarSprite(static_cast<int>(i), starCount));
}

void GradePanel::OnConfirm() {
    Metrics("Rating_star", "rate", std::to_string(starCount));
    Tracking("Rating_star", "rate=" + std::to_string(starCount));
    // Recorded for any confirmed star count, before the message that closes the prompt.
    UserDataCtrl::Instance().UpdateGradeState();
    SendBtnClickMessage(GradeRules::OpensStore(starCount) ? PanelBtnType::GradePanel_ConfirmBtn
                                                          : PanelBtnType::GradePanel_CloseBtn);
}

void GradePanel::OnNo() {
    Metrics("Rating_one", "Rating_one", "1");
    SendBtnClickMessage(PanelBtnType::GradePanel_CloseBtn);
}

void GradePanel::OnClose() {
    Metrics("Rating_close", "Rating_close", "1");
    Tracking("Rating_close");
    SendBtnClickMessage(PanelBtnType::GradePanel_CloseBtn);
}
