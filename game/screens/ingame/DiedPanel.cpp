/*
 * Draws the revive offer and turns its two buttons into messages for DiedLogic, which owns the
 * count-down and feeds it back through ShowTime. OnAwaken finds the widgets and binds the clicks
 * once; each opening then reads whether the player is new, and that flag decides both the layout
 * and what a press on revive does. A new player's press revives at once, while a returning
 * player's press goes through a reward video and pauses the controller's timer meanwhile.
 */
#include "screens/ingame/DiedPanel.h"

#include <algorithm>
#include <cmath>

#include "data/UserDataCtrl.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/ingame/DiedLogic.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(DiedPanel);

namespace {
constexpr const char* kName = "DiedPanel";
}

void DiedPanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    recoverBtn = Widget<Button>(r, "Anchor/Revive", kName);
    timeText = Widget<Text>(r, "Anchor/Time/Text", kName);
    progressImage = Widget<Image>(r, "Anchor/Time/Image", kName);
    noBtn = Widget<Button>(r, "Anchor/NoBtn", kName);
    goldBtn = Node(r, "Anchor/GoldBtn", kName);
    adImage = Widget<Image>(r, "Anchor/Revive/Image", kName);
    if (GameObject* t = Node(r, "Anchor/Revive/Text", kName)) dieTrans = dynamic_cast<RectTransform*>(t->transform());
    titleText = Widget<Text>(r, "Anchor/Info", kName);
    secondText = Widget<Text>(r, "Anchor/Text", kName);
    thankText = Widget<Text>(r, "Anchor/NoBtn/Text", kName);
    freeText = Widget<Text>(r, "Anchor/Revive/Text", kName);
    progressText = Widget<Text>(r, "Anchor/Progress/Label", kName);
    progressFill = Widget<Image>(r, "Anchor/Progress/Bar/Fill", kName);
    // Children without an Image are skipped, so an index into progressStars counts star images and
    // not child nodes.
    if (GameObject* s = Node(r, "Anchor/Progress/Stars", kName))
        for (int i = 0; i < s->transform()->childCount(); ++i)
            if (auto* img = s->transform()->GetChild(i)->gameObject()->GetComponent<Image>())
                progressStars.push_back(img);
    if (recoverBtn)
        recoverBtn->onClick.AddListener([this] {
            const std::string song = PlayerManager::Instance().PlayingSongName;
            Metrics("revival_tap", "songname", song);
            Tracking("revival_tap", "song_name=" + TrackingSafe(song));
            if (IsNewPlayer) {
                SendBtnClickMessage(PanelBtnType::DiePanel_RestartBtn);
                return;
            }
            // A returning player revives by watching a video; the count-down waits while it
            // plays and goes on if it is closed early. Without a video: notice 71, no revive.
            Messages::RewardType.BroadcastIfHeard("reward_type=revive");
            auto* logic = UIPanelManager::Instance().GetLogic<DiedLogic>(PanelType::DiedPanel);
            auto& ads = AdsManager::Instance();
            // Readiness is read before the video is requested, and the timer is paused only if one
            // is ready. Otherwise the count-down keeps running, and the offer still ends by
            // itself.
            const bool ready = ads.GetRewardAdReady();
            if (ready && logic) logic->registerTime.Pause();
            ads.ShowRewardAd([this] { SendBtnClickMessage(PanelBtnType::DiePanel_RestartBtn); }, "revive&revive",
                             [logic] {
                                 if (logic) logic->registerTime.Resume();
                             });
        });
    if (noBtn) noBtn->onClick.AddListener([this] { SendBtnClickMessage(PanelBtnType::DiePanel_NoBtn); });
}

void DiedPanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(thankText, Lang(TextId::NoThanks));
    SetText(titleText, Lang(TextId::DiedTitle));
    SetText(secondText, Lang(TextId::DiedSecond));
    SetText(freeText, Lang(TextId::Revive));
    // The label contains the percentage, so it is rebuilt in the new language from the last share
    // shown; -1 leaves the stars alone.
    ShowProgress(shownProgress_, -1);
}

void DiedPanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    IsNewPlayer = UserDataCtrl::Instance().IsNewPlayer();
    SetActive(noBtn, !IsNewPlayer);
    SetActive(recoverBtn, true);
    SetEnabled(adImage, !IsNewPlayer);  // the video mark: a returning player's revive is a video
    // The caption sits 30 units to the right while the video mark is shown and is centred at 0
    // without it.
    if (dieTrans) dieTrans->SetAnchoredPosition({IsNewPlayer ? 0.0f : 30.0f, 0});
    SetActive(goldBtn, false);
    ShowProgress(PlayerManager::Instance().SongProgress(), PlayerManager::Instance().StarCount);
}

void DiedPanel::ShowProgress(float progress, int stars) {
    // The clamped share is kept for later language refreshes. For the percentage, 0.456 gives 45;
    // the added 1e-4 lifts a product such as 56.99999 to 57 instead of letting rounding error cost
    // a whole percent.
    shownProgress_ = std::clamp(progress, 0.0f, 1.0f);
    // Whole percents, rounded down: 99 % until the song is really over.
    const int percent = static_cast<int>(std::floor(shownProgress_ * 100 + 1e-4f));
    std::string label = Lang(TextId::DiedProgress);
    // A translation without the {0} placeholder is shown unchanged, without a number.
    if (const auto at = label.find("{0}"); at != std::string::npos) label.replace(at, 3, std::to_string(percent));
    SetText(progressText, label);
    if (progressFill) progressFill->fillAmount = shownProgress_;
    if (stars < 0) return;  // a language refresh: the stars stay as they are
    // With `stars` at 2, images 0 and 1 get the earned sprite and later ones the empty sprite.
    for (size_t k = 0; k < progressStars.size(); ++k)
        SetSprite(progressStars[k], "Game", static_cast<int>(k) < stars ? "star" : "star2");
}

void DiedPanel::ShowTime(int number, float fill) {
    SetText(timeText, std::to_string(number));
    if (progressImage) progressImage->fillAmount = fill;
}
