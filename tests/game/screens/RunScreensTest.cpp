// The HUD, pause and death screens in the real game: layouts, the start press, the pop-up
// on every third opening, revive, the counters, and the count-downs in game time.
#include "ScreensWorld.h"

#include "core/GameCommons.h"
#include "core/TextIds.h"
#include "data/LanguageListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/platform/Device.h"
#include "engine/render/BaseRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "gameplay/BlockManager.h"
#include "gameplay/BlockScene.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerManager.h"
#include "screens/ingame/DiedLogic.h"
#include "screens/ingame/DiedPanel.h"
#include "screens/ingame/GamePanel.h"
#include "screens/ingame/PausePanel.h"
#include "screens/ingame/TipPanel.h"
#include "screens/settings/SettingPanel.h"

namespace {

bool Shown(engine::Component* c) { return c && c->gameObject()->activeSelf(); }
bool Shown(engine::GameObject* g) { return g && g->activeSelf(); }

class RunScreens : public ScreensWorld {
protected:
    // Past the start-up: a new player's first run is ready and its HUD is open.
    void ToFirstRun() {
        Until(3.5);
        for (int i = 0; i < 600 && !Open(PanelType::GamePanel); ++i) Frames(1);
        ASSERT_TRUE(Open(PanelType::GamePanel));
        hud = View<GamePanel>(PanelType::GamePanel);
        ASSERT_NE(hud, nullptr);
    }
    void Reopen() {
        UIPanelManager::Instance().ClosePanel(PanelType::GamePanel);
        UIPanelManager::Instance().OpenPanel(PanelType::GamePanel);
    }
    GamePanel* hud = nullptr;
};

TEST_F(RunScreens, ANewPlayersHudHasNoSettingsSkinsOrPauseButtonAndKeepsTheScoreInPlace) {
    ToFirstRun();
    EXPECT_TRUE(hud->StartAreaWaiting());
    EXPECT_FALSE(Shown(hud->settingBtn));
    EXPECT_FALSE(Shown(hud->showPlayerBtn));
    EXPECT_FALSE(Shown(hud->pauseBtn));
    EXPECT_EQ(hud->songName->text(), PlayerManager::Instance().PlayingSongName);
    EXPECT_FALSE(hud->songName->text().empty());
    const auto authored = hud->scoreText->transform()->localPosition();
    hud->OnHandleStartBtn();
    Frames(2);
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameRunning);
    EXPECT_FALSE(Shown(hud->pauseBtn));
    EXPECT_TRUE(Shown(hud->scoreText));
    EXPECT_FALSE(hud->StartAreaWaiting());
    EXPECT_EQ(hud->scoreText->transform()->localPosition().x, authored.x);
    EXPECT_EQ(Events("rookie_firstpage"), 1);
    EXPECT_EQ(Events("rookie_firstsong"), 1);
    EXPECT_EQ(Events("start_tap"), 2);  // one per analytics service
}

// The progress bar's first two stars mark its thirds on any width (a tablet's bar is wider
// than a phone's), as the death card's bar draws them.
TEST_F(RunScreens, TheProgressStarsStayAtTheBarsThirdsWhenItIsWider) {
    ToFirstRun();
    auto* stars = dynamic_cast<engine::RectTransform*>(hud->starTrans);
    ASSERT_NE(stars, nullptr);
    ASSERT_GE(hud->starArr.size(), 3u);
    for (float extra : {0.f, 600.f}) {
        stars->SetSizeDelta({-216 + extra, stars->sizeDelta().y});
        const engine::Rect bar = stars->rect();  // about the bar's pivot, as its stars' positions are
        for (size_t i = 0; i < 2; ++i) {
            const float centre = hud->starArr[i]->transform()->localPosition().x;
            EXPECT_NEAR((centre - bar.xMin()) / bar.width, (i + 1) / 3.0f, 0.01f)
                << "star " << i + 1 << ", bar " << bar.width;
        }
    }
}

TEST_F(RunScreens, AReturningPlayersRunningLayoutShowsPauseAndMovesTheScore) {
    ToFirstRun();
    UserDataCtrl::Instance().UpdateNewPlayer();
    Reopen();
    EXPECT_TRUE(Shown(hud->settingBtn));
    EXPECT_TRUE(Shown(hud->showPlayerBtn));
    hud->OnHandleStartBtn();
    EXPECT_TRUE(Shown(hud->pauseBtn));
    EXPECT_FALSE(Shown(hud->settingBtn));
    EXPECT_TRUE(Shown(hud->fragmentIcon));
    EXPECT_EQ(hud->scoreText->transform()->localPosition().x, 55);
}

TEST_F(RunScreens, ThePopUpOpensByItselfAtEveryThirdOpeningAndItsFirstPressOnlyClosesIt) {
    ToFirstRun();  // opening 1
    EXPECT_FALSE(hud->showState);
    Reopen();  // 2
    EXPECT_FALSE(hud->showState);
    Reopen();  // 3
    EXPECT_TRUE(hud->showState);
    EXPECT_EQ(hud->ShowCount, 0);
    hud->OnHandleStartBtn();
    EXPECT_FALSE(hud->showState);
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameReady);
    EXPECT_EQ(Events("start_tap"), 0);
    hud->OnHandleStartBtn();
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameRunning);
    // A revive's re-opening stops before the count: the sixth opening still counts three.
    Messages::RevivalSuccess.Broadcast();
    Reopen();  // not counted
    hud->OnHandleStartBtn();
    Reopen();  // 1
    Reopen();  // 2
    EXPECT_FALSE(hud->showState);
    Reopen();  // 3
    EXPECT_TRUE(hud->showState);
}

TEST_F(RunScreens, AReviveReopensTheReadyLayoutKeepingScoreAndSendsNoStartAnalytics) {
    ToFirstRun();
    hud->OnHandleStartBtn();
    hud->scoreText->SetText("42");
    hud->SetStarCount(2);
    Messages::RevivalSuccess.Broadcast();
    const int enters = Events("start_enter"), taps = Events("start_tap"), firstSongs = Events("rookie_firstsong");
    Reopen();
    EXPECT_TRUE(hud->StartAreaWaiting());
    EXPECT_EQ(hud->scoreText->text(), "42");
    EXPECT_EQ(hud->lastStarCount, 2);
    EXPECT_EQ(Events("start_enter"), enters);
    hud->OnHandleStartBtn();
    EXPECT_FALSE(hud->IsRevive);
    EXPECT_EQ(Events("start_tap"), taps);
    EXPECT_EQ(Events("rookie_firstsong"), firstSongs);
    EXPECT_EQ(Events("rookie_firstpage"), 1);
}

TEST_F(RunScreens, TheProgressBarMovesInStepsOfAtLeastATwentieth) {
    ToFirstRun();
    const struct {
        float sent, shown;
    } steps[] = {{0.03f, 0},   {0.049f, 0},  {0.05f, 0.05f}, {0.09f, 0.05f},
                 {0.1f, 0.1f}, {0.5f, 0.5f}, {0.46f, 0.5f},  {0.4f, 0.4f}};
    for (const auto& s : steps) {
        hud->OnHandleProgress(s.sent);
        EXPECT_FLOAT_EQ(hud->SliderValue(), s.shown) << "after " << s.sent;
    }
}

TEST_F(RunScreens, TheDiamondCounterPunchesExceptAtTheCap) {
    ToFirstRun();
    auto& pm = PlayerManager::Instance();
    for (const int gold : {1499, 1500, 1501}) {
        pm.PlayingGoldNum = gold;
        hud->OnHandleHit(0);
        EXPECT_EQ(hud->goldNum->text(), std::to_string(gold));
        EXPECT_FLOAT_EQ(hud->GoldScale(), gold == 1500 ? 1.0f : GamePanel::kGoldBump) << gold;
        Frames(20);
        EXPECT_FLOAT_EQ(hud->GoldScale(), 1.0f);
    }
    // At the top of its bump the counter stays clear of the score and the fragment icon.
    pm.PlayingGoldNum = 7;
    hud->OnHandleHit(0);
    const auto box = [](const engine::Transform* t) {
        engine::Vector3 c[4];
        static_cast<const engine::RectTransform*>(t)->GetWorldCorners(c);
        return std::pair{c[0], c[2]};  // bottom-left, top-right
    };
    const auto [gLo, gHi] = box(hud->goldNum->transform()->parent());
    const auto apart = [&](engine::Vector3 lo, engine::Vector3 hi) {
        return gHi.x <= lo.x || hi.x <= gLo.x || gHi.y <= lo.y || hi.y <= gLo.y;
    };
    const auto [iLo, iHi] = box(hud->fragmentIcon->transform());
    EXPECT_TRUE(apart(iLo, iHi)) << "fragment icon";
    // The score's digits (five of them, a long song's score), centred in its box, where a
    // new player's HUD keeps it and where a returning player's running layout moves it.
    hud->scoreText->SetText("88888");
    auto* scoreRect = static_cast<engine::RectTransform*>(hud->scoreText->transform());
    for (const float x : {scoreRect->localPosition().x, 55.0f}) {
        scoreRect->SetLocalPosition({x, scoreRect->localPosition().y, 0});
        auto [sLo, sHi] = box(scoreRect);
        const float mid = (sLo.x + sHi.x) / 2;
        const float half = (sHi.x - sLo.x) / 2 * hud->scoreText->PreferredWidth() / scoreRect->rect().width;
        sLo.x = mid - half;
        sHi.x = mid + half;
        EXPECT_TRUE(apart(sLo, sHi)) << "score at x " << x;
    }
}

TEST_F(RunScreens, LandingFeedbackShowsTheStreakOnlyForPerfectLandings) {
    ToFirstRun();
    const struct {
        int count;
        bool streak;
        const char* text;
    } cases[] = {{0, false, ""}, {-1, false, ""}, {3, true, "X3"}, {12, true, "X12"}};
    for (const auto& c : cases) {
        hud->OnHandleHit(c.count);
        EXPECT_TRUE(Shown(hud->tipImage));
        EXPECT_EQ(Shown(hud->imageText), c.streak) << c.count;
        if (c.streak) {
            EXPECT_EQ(hud->imageText->text(), c.text);
            EXPECT_EQ(hud->imageText->shadowColor, GamePanel::shadowColor);  // any scene but 7
        }
        EXPECT_FLOAT_EQ(hud->tipImage->transform()->localScale().x, 1.5f);
        Frames(40);  // 0.2 s scale, then a 0.3 s fade
        EXPECT_FLOAT_EQ(hud->tipImage->transform()->localScale().x, 1.0f);
        EXPECT_LT(hud->tipImage->color.a, 0.05f);
        EXPECT_FALSE(Shown(hud->imageText));
    }
}

// The landing badge stands beside the ball, on the side of the screen away from it, and
// inside the screen: it covers neither the ball and its tile nor the tiles ahead.
TEST_F(RunScreens, TheLandingBadgeStandsBesideTheBallAwayFromIt) {
    ToFirstRun();
    auto& pm = PlayerManager::Instance();
    ASSERT_NE(pm.CurrentPlayer(), nullptr);
    ASSERT_NE(GameCommons::PlayerCamera, nullptr);
    const engine::Vector3 rest = pm.CurrentPlayer()->LocalPos();
    const float width = static_cast<float>(engine::Device::screenWidth());
    for (float dx : {-2.0f, -0.5f, 0.0f, 0.5f, 2.0f}) {
        pm.CurrentPlayer()->SetLocalPos({rest.x + dx, rest.y, rest.z});
        const engine::Vector3 ball = GameCommons::PlayerCamera->WorldToScreenPoint(pm.PlayerPos());
        hud->OnHandleHit(4);
        const engine::Vector3 tip = hud->tipImage->transform()->position();
        EXPECT_GE(std::fabs(tip.x - ball.x), 0.25f * width) << dx;     // clear of the ball and its tile
        EXPECT_NE(tip.x < 0.5f * width, ball.x < 0.5f * width) << dx;  // on the other half
        EXPECT_GT(tip.x, 0.1f * width) << dx;
        EXPECT_LT(tip.x, 0.9f * width) << dx;
        EXPECT_GT(tip.y, ball.y) << dx;  // beside and a little above, below the tiles ahead
        Frames(40);
    }
    pm.CurrentPlayer()->SetLocalPos(rest);
}

TEST_F(RunScreens, PauseResumesAfterThreeTwoOneInGameTimeOrQuits) {
    ToFirstRun();
    UserDataCtrl::Instance().UpdateNewPlayer();
    Reopen();
    hud->OnHandleStartBtn();
    Frames(30);
    Press(PanelType::GamePanel, "Anchor/PauseBtn");
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GamePause);
    ASSERT_TRUE(Open(PanelType::PausePanel));
    auto* pause = View<PausePanel>(PanelType::PausePanel);
    EXPECT_FALSE(pause->timeText->enabled());
    EXPECT_TRUE(Shown(pause->bgTrans));
    Press(PanelType::PausePanel, "Anchor/BG/ResumeBtn");
    EXPECT_FALSE(Shown(pause->bgTrans));
    std::vector<std::string> seen;
    for (int i = 0; i < 60 * 3 + 5 && Open(PanelType::PausePanel); ++i) {
        Frames(1);
        if (Open(PanelType::PausePanel) && (seen.empty() || seen.back() != pause->timeText->text()))
            seen.push_back(pause->timeText->text());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_FALSE(Open(PanelType::PausePanel));
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameResume);
    // Pause again and quit: the run ends.
    Press(PanelType::GamePanel, "Anchor/PauseBtn");
    ASSERT_TRUE(Open(PanelType::PausePanel));
    EXPECT_TRUE(Shown(pause->bgTrans));  // a new opening starts in choosing
    Press(PanelType::PausePanel, "Anchor/BG/QuitBtn");
    EXPECT_FALSE(Open(PanelType::PausePanel));
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameEnd);
}

// Escape (also the Back key) goes through the input layer as a player's key press.
void PressBack() {
    engine::Input::InjectKeyPress(engine::KeyCode::Escape);
    engine::FrameLoop::Step();
    engine::FrameLoop::Step();  // the release
}

TEST_F(RunScreens, BackPausesARunAndOtherwiseClosesTheTopmostDialogOnly) {
    ToFirstRun();
    UserDataCtrl::Instance().UpdateNewPlayer();
    Reopen();
    // Ready, no dialog: nothing closes, the HUD stays.
    PressBack();
    EXPECT_TRUE(Open(PanelType::GamePanel));
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameReady);
    // Two dialogs: the one drawn on top closes first, then the other.
    UIPanelManager::Instance().OpenPanel(PanelType::SettingPanel);
    UIPanelManager::Instance().OpenPanel(PanelType::LanguagePanel);
    ASSERT_TRUE(Open(PanelType::SettingPanel) && Open(PanelType::LanguagePanel));
    EXPECT_EQ(UIPanelManager::Instance().TopmostDialog(), PanelType::LanguagePanel);
    // A screen opened again comes to the front of its layer: it is drawn on top, takes the
    // presses, and Back closes it first.
    UIPanelManager::Instance().OpenPanel(PanelType::SettingPanel);
    Frames(1);
    EXPECT_EQ(UIPanelManager::Instance().TopmostDialog(), PanelType::SettingPanel);
    auto* settings = View<SettingPanel>(PanelType::SettingPanel);
    Press(PanelType::SettingPanel, "Anchor/List/Viewport/Content/Vibration/OpenBtn");
    EXPECT_EQ(settings->vibrationState, UserDataCtrl::Instance().VibrationState());
    PressBack();
    EXPECT_FALSE(Open(PanelType::SettingPanel));
    EXPECT_TRUE(Open(PanelType::LanguagePanel));
    UIPanelManager::Instance().OpenPanel(PanelType::SettingPanel);
    UIPanelManager::Instance().OpenPanel(PanelType::LanguagePanel);
    EXPECT_EQ(UIPanelManager::Instance().TopmostDialog(), PanelType::LanguagePanel);
    PressBack();
    EXPECT_FALSE(Open(PanelType::LanguagePanel));
    EXPECT_TRUE(Open(PanelType::SettingPanel));
    PressBack();
    EXPECT_FALSE(Open(PanelType::SettingPanel));
    EXPECT_TRUE(Open(PanelType::GamePanel));
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameReady);

    // Running: Back pauses as the pause button does; again while choosing resumes with the
    // count, and a press during the count changes nothing.
    hud->OnHandleStartBtn();
    Frames(30);
    PressBack();
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GamePause);
    ASSERT_TRUE(Open(PanelType::PausePanel));
    auto* pause = View<PausePanel>(PanelType::PausePanel);
    EXPECT_TRUE(Shown(pause->bgTrans));
    PressBack();
    EXPECT_FALSE(Shown(pause->bgTrans));
    EXPECT_EQ(pause->timeText->text(), "3");
    Frames(60);
    PressBack();
    EXPECT_EQ(pause->timeText->text(), "2");
    for (int i = 0; i < 60 * 3 && Open(PanelType::PausePanel); ++i) Frames(1);
    EXPECT_FALSE(Open(PanelType::PausePanel));
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameResume);
    PressBack();
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GamePause);
    EXPECT_TRUE(Open(PanelType::PausePanel));
}

TEST_F(RunScreens, TheCountDownNumberFollowsTenthsOfSeconds) {
    const struct {
        int seconds;
        float elapsed;
        int shown;
    } cases[] = {{3, 0, 3}, {3, 0.99f, 3}, {3, 1.0f, 2}, {3, 2.5f, 1}, {3, 3.0f, 0}, {5, 4.95f, 1}};
    for (const auto& c : cases) EXPECT_EQ(PausePanel::CountDownNumber(c.seconds, c.elapsed), c.shown) << c.elapsed;
}

TEST_F(RunScreens, ANewPlayersDeathEndsOnlyByReviveOrTimeOut) {
    ToFirstRun();
    DiedLogic::TimeDone = false;
    UIPanelManager::Instance().OpenPanel(PanelType::DiedPanel);
    auto* died = View<DiedPanel>(PanelType::DiedPanel);
    ASSERT_NE(died, nullptr);
    EXPECT_FALSE(Shown(died->noBtn));
    EXPECT_TRUE(Shown(died->recoverBtn));
    EXPECT_FLOAT_EQ(died->progressImage->fillAmount, 1);
    EXPECT_EQ(died->timeText->text(), "5");
    EXPECT_EQ(Events("revival_enter"), 2);
    Frames(60 * 2 + 30);
    EXPECT_EQ(died->timeText->text(), "3");
    EXPECT_NEAR(died->progressImage->fillAmount, 1 - 2.5f / 5, 0.02f);
    float lastFill = 1;
    for (int i = 0; i < 200 && Open(PanelType::DiedPanel); ++i) {
        lastFill = died->progressImage->fillAmount;
        Frames(1);
    }
    EXPECT_FALSE(Open(PanelType::DiedPanel));
    EXPECT_NEAR(lastFill, 0, 0.02f);
    // The run ended without a revive; the results screen that follows clears the flag.
    EXPECT_TRUE(Open(PanelType::CelebratePanel));
    EXPECT_FALSE(DiedLogic::TimeDone);
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameEnd);
}

// The death card says how far the run got: the share of the song (whole percents, rounded
// down) on a bar with the stars earned.
TEST_F(RunScreens, TheDeathCardShowsHowFarIntoTheSongTheRunGot) {
    ToFirstRun();
    auto& pm = PlayerManager::Instance();
    const std::string format = LanguageListManager::Instance().GetLanguageById(static_cast<int>(TextId::DiedProgress));
    const struct {
        float played, length;
        int stars, percent;
    } cases[] = {{31.5f, 50, 1, 63}, {49.99f, 50, 3, 99}, {0, 50, 0, 0}, {10, 0, 0, 0}};
    for (const auto& c : cases) {
        pm.curPlayingTime = c.played;
        pm.curMP3Length = c.length;
        pm.StarCount = c.stars;
        UIPanelManager::Instance().OpenPanel(PanelType::DiedPanel);
        auto* died = View<DiedPanel>(PanelType::DiedPanel);
        ASSERT_NE(died, nullptr);
        std::string want = format;
        want.replace(want.find("{0}"), 3, std::to_string(c.percent));
        EXPECT_EQ(died->progressText->text(), want) << c.played;
        EXPECT_NEAR(died->progressFill->fillAmount, c.length > 0 ? c.played / c.length : 0, 1e-4) << c.played;
        ASSERT_EQ(died->progressStars.size(), 3u);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(died->progressStars[static_cast<size_t>(k)]->sprite->name, k < c.stars ? "star" : "star2")
                << c.played << " star " << k;
        UIPanelManager::Instance().ClosePanel(PanelType::DiedPanel);
    }
}

TEST_F(RunScreens, WithoutAVideoTheReviveShowsTheNoticeAndTheCountDownEndsTheRun) {
    ToFirstRun();
    UserDataCtrl::Instance().UpdateNewPlayer();
    AdsManager::Install(std::make_unique<DesktopAdService>(DesktopAdService::Fill::None));
    Frames(60);
    int revived = 0;
    Messages::RevivalSuccess.Listen(Action::Anonymous([&] { ++revived; }));
    DiedLogic::TimeDone = false;
    UIPanelManager::Instance().OpenPanel(PanelType::DiedPanel);
    Press(PanelType::DiedPanel, "Anchor/Revive");
    ASSERT_TRUE(Open(PanelType::TipPanel));
    EXPECT_EQ(View<TipPanel>(PanelType::TipPanel)->tipText->text(),
              LanguageListManager::Instance().GetLanguageById(71));
    Frames(60 * 6);
    EXPECT_EQ(revived, 0);
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameEnd);
}

TEST_F(RunScreens, ReviveAndDeclineOnTheDeathScreen) {
    ToFirstRun();
    UserDataCtrl::Instance().UpdateNewPlayer();
    int revived = 0;
    Messages::RevivalSuccess.Listen(Action::Anonymous([&] { ++revived; }));
    // Revive.
    DiedLogic::TimeDone = false;
    UIPanelManager::Instance().OpenPanel(PanelType::DiedPanel);
    auto* died = View<DiedPanel>(PanelType::DiedPanel);
    EXPECT_TRUE(Shown(died->noBtn));
    // A returning player's revive is a video: the count-down waits while it plays (it is
    // as long as the count-down) and the revive comes when it was watched to its end.
    Press(PanelType::DiedPanel, "Anchor/Revive");
    EXPECT_EQ(revived, 0);
    Frames(60 * 4);
    EXPECT_TRUE(Open(PanelType::DiedPanel));
    WatchVideo();
    EXPECT_EQ(revived, 1);
    EXPECT_EQ(Events("revival_tap"), 2);
    EXPECT_FALSE(Open(PanelType::DiedPanel));
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameRevive);
    EXPECT_TRUE(hud->IsRevive);
    Frames(60 * 6);  // the cancelled count-down never ends the run
    EXPECT_FALSE(DiedLogic::TimeDone);
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameRevive);
    // Decline.
    UIPanelManager::Instance().OpenPanel(PanelType::DiedPanel);
    Press(PanelType::DiedPanel, "Anchor/NoBtn");
    // The run ended without a revive; the results screen that follows clears the flag.
    EXPECT_TRUE(Open(PanelType::CelebratePanel));
    EXPECT_FALSE(DiedLogic::TimeDone);
    EXPECT_FALSE(Open(PanelType::DiedPanel));
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameEnd);
}

}  // namespace

namespace {

// The skins pop-up's equip button. Skins of lock types 1 and 2 count as owned (the save's
// ownership rule), so they equip at once without a price; sign-in and pass skins (lock
// types 4 and 5) are not owned and the button shows a notice instead.
TEST_F(RunScreens, ThePopUpsEquipButtonEquipsOwnedBallsAndExplainsTheOthers) {
    ToFirstRun();
    auto& user = UserDataCtrl::Instance();
    user.UpdateNewPlayer();
    user.UpdateGold(350);
    std::vector<std::string> tips;
    Messages::Tip.Listen(Delegate<std::string>::Anonymous([&](std::string t) { tips.push_back(t); }));
    hud->OpenPop();
    EXPECT_TRUE(hud->showState);
    hud->OnPlayerItemClick(2);
    EXPECT_EQ(hud->playerEquip.text->text(), LanguageListManager::Instance().GetLanguageById(4));
    Press(PanelType::GamePanel, "Anchor/PopBG/PlayerEquipBtn");
    EXPECT_EQ(user.PlayerID(), 2);
    EXPECT_EQ(user.GoldNum(), 350);
    EXPECT_EQ(Events("diamond_cost"), 0);
    EXPECT_EQ(hud->playerEquip.text->text(), LanguageListManager::Instance().GetLanguageById(3));
    const struct { int ball, text; } others[] = {{25, 75}, {21, 111}};
    for (const auto& o : others) {
        hud->OnPlayerItemClick(o.ball);
        EXPECT_EQ(hud->playerEquip.text->text(), LanguageListManager::Instance().GetLanguageById(70));
        Press(PanelType::GamePanel, "Anchor/PopBG/PlayerEquipBtn");
        EXPECT_EQ(user.PlayerID(), 2);
        ASSERT_FALSE(tips.empty());
        EXPECT_EQ(tips.back(), LanguageListManager::Instance().GetLanguageById(o.text));
    }
    // The first press on the start area only closes the pop-up.
    hud->OnHandleStartBtn();
    EXPECT_FALSE(hud->showState);
    EXPECT_EQ(GameCtrl::Instance().curState, GameState::GameReady);
}

// A scenery pick made while the cross-fade of the one before is still running takes over
// the sky and the road: the older fade does not go on writing its own value.
TEST_F(RunScreens, AScenePickStopsTheCrossFadeOfThePickBefore) {
    ToFirstRun();
    BlockScene* scene = BlockManager::Instance().CurrentScene();
    ASSERT_NE(scene, nullptr);
    engine::Transform* road = scene->SceneObj()->transform()->Find("Enviroment/TH_Road_001");
    ASSERT_NE(road, nullptr);
    auto* renderer = road->gameObject()->GetComponent<engine::BaseRenderer>();
    ASSERT_NE(renderer, nullptr);
    auto roadSwitch = [renderer] {
        engine::MaterialPropertyBlock b;
        renderer->GetPropertyBlock(b);
        return b.GetFloat("_Switch");
    };
    scene->TransferScene(false);
    Frames(12);
    ASSERT_GT(roadSwitch(), 0.0f);  // fading
    ASSERT_LT(roadSwitch(), 1.0f);
    scene->TransferScene(true);
    EXPECT_EQ(roadSwitch(), 0.0f);
    Frames(40);
    EXPECT_EQ(roadSwitch(), 0.0f);
}

}  // namespace
