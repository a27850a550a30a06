// The loading screen in the real game: the start-up run for a fresh install and for a
// returning player, and the download covers (close button, progress, time-out).
#include "ScreensWorld.h"

#include "data/LanguageListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "gameplay/GameCtrl.h"
#include "screens/ingame/LoadingPanel.h"

namespace {

// The screens opened (or closed) so far, in order: "+Name" / "-Name".
std::vector<std::string> Screens() {
    std::vector<std::string> v;
    // An entry without an "open" key is taken as a close, so its "close" value is read without a
    // check.
    for (const auto& s : engine::Report::Root()["screens"])
        v.push_back(s.contains("open") ? "+" + s["open"].get<std::string>() : "-" + s["close"].get<std::string>());
    return v;
}
// Matches the whole string, sign included, so a "-SongPanel" entry does not satisfy a search for
// "+SongPanel".
bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

using Loading = ScreensWorld;

TEST_F(Loading, FreshInstallShowsTheGuideFillsTheBarInThreeSecondsAndPreparesTheFirstRun) {
    Frames(1);
    ASSERT_TRUE(Open(PanelType::LoadingPanel));
    auto* v = View<LoadingPanel>(PanelType::LoadingPanel);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->GuideShown());
    EXPECT_FALSE(v->NetShown());
    // Until names a point on the session's clock, not a duration. At 1.5 s of a three-second fill
    // the bar stands at 0.5, and the 0.03 margin allows about 0.09 s of drift.
    Until(1.5);
    EXPECT_NEAR(v->Progress(), 0.5f, 0.03f);
    EXPECT_TRUE(Open(PanelType::LoadingPanel));
    Until(2.95);
    EXPECT_FALSE(v->CloseButtonShown());
    Until(3.2);
    EXPECT_FALSE(Open(PanelType::LoadingPanel));
    EXPECT_FALSE(v->CloseButtonShown());
    Until(6);  // later than the opening's five-second timer: the start-up cancelled it
    EXPECT_FALSE(v->CloseButtonShown());
    const auto screens = Screens();
    EXPECT_FALSE(Has(screens, "+SongPanel"));
    EXPECT_TRUE(Has(screens, "+GamePanel"));
    EXPECT_EQ(screens.front(), "+LoadingPanel");
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameReady);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(Loading, ReturningPlayerGoesToTheHomeScreenAfterThreeSeconds) {
    Frames(2);
    // The flag changes while the loading screen is already up, so the choice between home screen
    // and first run has to be made after this point, not when the screen opens.
    UserDataCtrl::Instance().UpdateNewPlayer();  // a first run was finished before
    ASSERT_FALSE(UserDataCtrl::Instance().IsNewPlayer());
    Until(2.9);
    EXPECT_FALSE(Has(Screens(), "+SongPanel"));
    Until(3.1);
    const auto screens = Screens();
    EXPECT_TRUE(Has(screens, "+SongPanel"));
    EXPECT_FALSE(Has(screens, "+GamePanel"));
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::None);
}

TEST_F(Loading, ADownloadCoverGetsItsCloseButtonAfterFiveSecondsAndTheButtonAbandonsTheDownload) {
    // By 3.5 s the start-up run has ended, so the opening below is a separate one whose five
    // seconds count from here: no button at 8.4 s, button at 8.6 s.
    Until(3.5);
    int cancels = 0;
    Messages::Cancle.Listen(Action::Anonymous([&] { ++cancels; }));
    // A state other than None, so that the None expected after the press shows that abandoning the
    // download resets it.
    GameCtrl::Instance().curState = GameState::GameReady;  // a run waits for its music
    UIPanelManager::Instance().OpenPanel(PanelType::LoadingPanel);
    auto* v = View<LoadingPanel>(PanelType::LoadingPanel);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Progress(), 0);
    EXPECT_EQ(v->tipText->text(), LanguageListManager::Instance().GetLanguageById(38));
    Messages::DownLoadProgress.Broadcast(0.4f);
    EXPECT_FLOAT_EQ(v->Progress(), 0.4f);
    // The time-out swaps the tip from text 38 to text 39 and does not bring the close button
    // forward.
    Messages::TimeOut.Broadcast();
    EXPECT_EQ(v->tipText->text(), LanguageListManager::Instance().GetLanguageById(39));
    Until(3.5 + 4.9);
    EXPECT_FALSE(v->CloseButtonShown());
    Until(3.5 + 5.1);
    ASSERT_TRUE(v->CloseButtonShown());
    Press(PanelType::LoadingPanel, "Anchor/CloseBtn");
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(Open(PanelType::LoadingPanel));
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::None);
    const auto e = LastEvent("song_down_fail");
    // Checked before the fields are read, as a missing event comes back as null. The message below
    // is compared letter for letter, spelling included.
    ASSERT_FALSE(e.is_null());
    EXPECT_EQ(e["params"]["error_message"], "user cancle");
    // Closed, the screen still follows the download messages; a new opening resets it.
    Messages::DownLoadProgress.Broadcast(0.7f);
    EXPECT_FLOAT_EQ(v->Progress(), 0.7f);
    EXPECT_FALSE(Open(PanelType::LoadingPanel));
    UIPanelManager::Instance().OpenPanel(PanelType::LoadingPanel);
    // The pointer taken at the first opening is still used here: reopening resets the same view's
    // bar, button and tip rather than making a new view.
    EXPECT_EQ(v->Progress(), 0);
    EXPECT_FALSE(v->CloseButtonShown());
    EXPECT_EQ(v->tipText->text(), LanguageListManager::Instance().GetLanguageById(38));
}

TEST_F(Loading, ClosingTheCoverBeforeFiveSecondsKeepsTheCloseButtonAway) {
    Until(3.5);
    UIPanelManager::Instance().OpenPanel(PanelType::LoadingPanel);
    auto* v = View<LoadingPanel>(PanelType::LoadingPanel);
    Until(5);
    UIPanelManager::Instance().ClosePanel(PanelType::LoadingPanel);
    // The cover opened at 3.5 s and closed at 5 s, so its timer would have run out at 8.5 s.
    // Waiting until 10 s shows that closing cancelled it.
    Until(10);
    EXPECT_FALSE(v->CloseButtonShown());
}

}  // namespace
