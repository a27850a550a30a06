// The notice screen (rising notice, three-second error box) and the unlock-by-video dialog
// in the real game.
#include "ResultsWorld.h"

#include "data/LanguageListManager.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "screens/ingame/LackPanel.h"
#include "screens/ingame/TipPanel.h"

namespace {

class Dialogs : public ResultsWorld {
protected:
    void SetUp() override {
        ResultsWorld::SetUp();
        Until(4);
        RunEntry::starter = [this](int id, int scale) { started.emplace_back(id, scale); };
    }
    static void Tip(const std::string& t) {
        UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
        Messages::Tip.Broadcast(t);
    }
    static void ErrorTip(const std::string& t) {
        UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
        Messages::ErrorTip.Broadcast(t);
    }
    static TipPanel* TipView() { return View<TipPanel>(PanelType::TipPanel); }
    std::vector<std::pair<int, int>> started;
};

TEST_F(Dialogs, ASecondNoticeRestartsTheRiseWithItsText) {
    Tip("first");
    Frames(30);  // half way up
    TipPanel* v = TipView();
    ASSERT_NE(v, nullptr);
    EXPECT_GT(v->imageTrans->localPosition().y, 50);
    Tip("second");
    EXPECT_EQ(v->tipText->text(), "second");
    EXPECT_NEAR(v->imageTrans->localPosition().y, 0, 1e-3);
    Frames(50);  // 0.83 s after the second: still rising, the first one's end passed
    EXPECT_TRUE(Open(PanelType::TipPanel));
    EXPECT_LT(v->imageTrans->localPosition().y, TipPanel::kRiseHeight);
    Frames(15);
    EXPECT_FALSE(Open(PanelType::TipPanel));
}

TEST_F(Dialogs, ErrorBoxSettlesStaysThreeSecondsThenFades) {
    const std::string text = LanguageListManager::Instance().GetLanguageById(73);
    ErrorTip(text);
    TipPanel* v = TipView();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->errorText->text(), text);
    EXPECT_EQ(v->tipErrorText->text(), LanguageListManager::Instance().GetLanguageById(72));
    EXPECT_NEAR(v->errorTrans->anchoredPosition().y, TipPanel::kErrorStartY, 1e-3);
    const double t0 = engine::Time::time();
    Until(t0 + 0.65);  // settled at 340 after 0.6 s (tweens start the frame after)
    EXPECT_NEAR(v->errorTrans->anchoredPosition().y, TipPanel::kErrorRestY, 1e-3);
    Until(t0 + 3.55);  // still fully visible just before the fade
    EXPECT_FLOAT_EQ(v->canvasGroup->alpha, 1);
    EXPECT_TRUE(Open(PanelType::TipPanel));
    Until(t0 + 3.95);
    EXPECT_LT(v->canvasGroup->alpha, 1);
    EXPECT_GT(v->canvasGroup->alpha, 0);
    Until(t0 + 4.3);
    EXPECT_FALSE(Open(PanelType::TipPanel));
    // A new error box starts opaque again.
    ErrorTip("again");
    EXPECT_FLOAT_EQ(v->canvasGroup->alpha, 1);
}

TEST_F(Dialogs, UnlockByVideoClaimPaths) {
    auto& user = UserDataCtrl::Instance();
    auto open = [](int type, int id, int origin) {
        UIPanelManager::Instance().OpenPanel(PanelType::LackPanel);
        Messages::LackType.Broadcast(type, id, origin);
        return View<LackPanel>(PanelType::LackPanel);
    };
    int unlocks = 0;
    Messages::LackUnlock.Listen(Delegate<>(this, "count", [&] { ++unlocks; }));

    // A song: owned and started at once.
    LackPanel* v = open(1, 1063, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->musicName->text().empty());
    EXPECT_TRUE(v->adTip->gameObject()->activeSelf());
    EXPECT_FALSE(v->ballADTip->gameObject()->activeSelf());
    ASSERT_FALSE(user.HasSong(1063));
    Press(PanelType::LackPanel, "Anchor/ADBtn");
    WatchVideo();
    EXPECT_TRUE(user.HasSong(1063));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, 1063);
    EXPECT_EQ(RunEntry::EnterType(), "ad");
    EXPECT_EQ(RunEntry::Placement(), "lackpanel");
    EXPECT_FALSE(Open(PanelType::LackPanel));

    // A ball from the HUD: equipped and owned, lists told; the banner stays.
    v = open(2, 5, 2);
    EXPECT_TRUE(v->musicName->text().empty());
    EXPECT_FALSE(v->adTip->gameObject()->activeSelf());
    EXPECT_TRUE(v->ballADTip->gameObject()->activeSelf());
    EXPECT_TRUE(AdsManager::Service().BannerVisible());
    Press(PanelType::LackPanel, "Anchor/ADBtn");
    WatchVideo();
    EXPECT_EQ(user.PlayerID(), 5);
    EXPECT_TRUE(user.IsExistPlayer(5));
    EXPECT_EQ(unlocks, 1);
    EXPECT_TRUE(AdsManager::Service().BannerVisible());

    // A theme from the skins list: both tips; closing without a claim unlocks nothing and
    // hides the banner.
    ASSERT_NE(user.SceneID(), 3);
    v = open(3, 3, 1);
    EXPECT_TRUE(v->adTip->gameObject()->activeSelf());
    EXPECT_TRUE(v->ballADTip->gameObject()->activeSelf());
    Press(PanelType::LackPanel, "Anchor/CloseBtn");
    Frames(60);
    EXPECT_NE(user.SceneID(), 3);
    EXPECT_EQ(unlocks, 1);
    EXPECT_FALSE(AdsManager::Service().BannerVisible());
    EXPECT_EQ(v->panelState, 0);
}

}  // namespace
