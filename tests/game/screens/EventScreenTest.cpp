// The collaboration event screen in the whole game world: the task rows and their claims,
// the points bar and its prizes through the reward dialog, the introduction, the rows'
// play buttons, and the daily reset at midnight. Buttons are pressed where they are drawn.
#include <ctime>

#include "ResultsWorld.h"
#include "data/JsonDataTool.h"
#include "data/QuorTasks.h"
#include "engine/platform/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/home/QuorPanel.h"

namespace {

// Builds a time stamp in the machine's own time zone, so midnight in these tests is local
// midnight. The tm fields count years from 1900 and months from 0: December 2026 becomes 126 and
// 11.
std::int64_t LocalTime(int y, int mon, int d, int h, int min, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = min;
    tm.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving applies on that date; a fixed
    // 0 or 1 could shift the result by an hour.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

constexpr PanelType kEvent = PanelType::QuorPanel;
// Ends in a slash so that a row's name can follow directly, as in kRows + "Task1/PlayBtn".
const std::string kRows = "Anchor/Top/DailyList/Viewport/Content/";

class Event : public ResultsWorld {
protected:
    // The calendar clock is set to eight in the evening, four hours before the daily reset, so a
    // test meets midnight only if it moves the clock itself. This happens after the base set-up
    // and before any test opens the event screen.
    void SetUp() override {
        ResultsWorld::SetUp();
        engine::Time::SetNow(LocalTime(2026, 12, 24, 20, 0));
        auto& u = UserDataCtrl::Instance();
        if (u.IsNewPlayer()) u.UpdateNewPlayer();
        SignedAllWeekAndRated();
        Until(4);
        AdsManager::Instance().HideBannerAd(true);
    }
    // The starter hook and the set clock outlive a single test. One test's hook holds a reference
    // to a local variable, so it must be cleared before anything else could call it.
    void TearDown() override {
        RunEntry::starter = nullptr;
        engine::Time::ClearNow();
        ResultsWorld::TearDown();
    }
    // Closes the sign-in and pass panels first if they are open, then gives the event screen two
    // frames before a test reads or presses it. Tests also call it to come back after the screen
    // was left.
    QuorPanel* OpenEvent() {
        for (PanelType t : {PanelType::SignPanel, PanelType::PassPanel})
            if (Open(t)) UIPanelManager::Instance().ClosePanel(t);
        UIPanelManager::Instance().OpenPanel(kEvent);
        Frames(2);
        return View<QuorPanel>(kEvent);
    }
    // Looks a path up below the event panel's root. The result is null when the screen has no
    // logic, its panel doesn't exist or the path isn't found, so the helpers below test for null.
    static engine::Transform* At(const std::string& path) {
        BaseLogic* l = UIPanelManager::Instance().GetLogic(kEvent);
        return l && l->uiPanel ? l->uiPanel->panelTrans->Find(path) : nullptr;
    }
    // Counts a node as shown only if all its parents are active too: with Anchor switched off,
    // everything below it is hidden. A path that isn't found also gives false.
    static bool Shown(const std::string& path) {
        engine::Transform* n = At(path);
        return n && n->gameObject()->activeInHierarchy();
    }
    // Stricter than Shown, because the node must also carry an Image that is enabled. An active
    // node with its image switched off is not lit.
    static bool Lit(const std::string& path) {
        engine::Transform* n = At(path);
        auto* img = n ? n->gameObject()->GetComponent<engine::Image>() : nullptr;
        return img && img->enabled() && n->gameObject()->activeInHierarchy();
    }
    // Gives an empty string both for a missing node or component and for a text that is really
    // empty.
    static std::string TextAt(const std::string& path) {
        engine::Transform* n = At(path);
        auto* t = n ? n->gameObject()->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "";
    }
    // The rows' names in their sibling order.
    static std::vector<std::string> RowOrder() {
        std::vector<std::string> names;
        // Cuts the slash off the end of kRows to get the list node itself. If that isn't found,
        // the loop doesn't run and the order comes back empty.
        engine::Transform* c = At(kRows.substr(0, kRows.size() - 1));
        for (int i = 0; c && i < c->childCount(); ++i)
            if (c->GetChild(i)->gameObject()->activeSelf()) names.push_back(c->GetChild(i)->gameObject()->name());
        return names;
    }
    // Reads the file on disk and not the data in memory, so a value found here has really been
    // written by that moment.
    static UserData Saved() {
        return JsonDataTool::ReadJson<UserData>(engine::Device::persistentDataPath() + "/json/userData.json");
    }
};

}  // namespace

TEST_F(Event, RowsShowTodaysTasksAndAClaimIsSavedAtThePress) {
    auto& user = UserDataCtrl::Instance();
    user.CountQuorRun({true, 1, false, true});  // one run of a collaboration song today
    ASSERT_NE(OpenEvent(), nullptr);
    EXPECT_EQ(Events("quor_enter"), 1);
    EXPECT_EQ(TextAt("Anchor/Top/Title"), screens::Lang(TextId::QuorTitle));
    // The ready row ("log in today") comes first, the others keep their task order.
    EXPECT_EQ(RowOrder(), (std::vector<std::string>{"Task5", "Task1", "Task2", "Task3", "Task4"}));
    EXPECT_EQ(TextAt(kRows + "Task1/TaskProgress"), "1/3");
    EXPECT_TRUE(Shown(kRows + "Task1/PlayBtn"));
    EXPECT_EQ(TextAt(kRows + "Task2/TaskProgress"), "") << "a target of 1 shows no count";
    EXPECT_TRUE(Shown(kRows + "Task4/ADBtn"));
    EXPECT_FALSE(Shown(kRows + "Task4/PlayBtn"));
    ASSERT_TRUE(Shown(kRows + "Task5/ReceiveBtn"));

    Press(kEvent, kRows + "Task5/ReceiveBtn");
    // Entry 0 belongs to Task1: the 1 is the run counted above, and the -1 at the end marks Task5
    // as claimed.
    EXPECT_EQ(Saved().quorTaskList, (std::vector<int>{1, 0, 0, 0, -1})) << "saved at the press";
    EXPECT_EQ(Saved().quorPoint, 5);
    EXPECT_TRUE(Shown(kRows + "Task5/DoneImage"));
    EXPECT_FALSE(Shown(kRows + "Task5/ReceiveBtn"));
    EXPECT_EQ(TextAt("Anchor/Bottom/TaskIcon/Text"), "5");
    const auto claim = LastEvent("quor_event");
    // The key has to be spelt exactly as the game sends it; another spelling would find no value.
    EXPECT_EQ(claim["params"]["quor_event_cliam"], "event5") << claim.dump();
    EXPECT_EQ(claim["params"]["quor_event_round"], "day0") << claim.dump();

    // Reopened, the claimed row goes last.
    Press(kEvent, "Anchor/CloseBtn");
    EXPECT_FALSE(Open(kEvent));
    EXPECT_EQ(Events("quor_close"), 1);
    OpenEvent();
    EXPECT_EQ(RowOrder(), (std::vector<std::string>{"Task1", "Task2", "Task3", "Task4", "Task5"}));
    EXPECT_EQ(RowOrder().size(), 5u) << "the old rows are gone";
}

TEST_F(Event, AVideoAndAClaimReachTheFirstPrizeWhoseGoldIsSavedBeforeItFlies) {
    auto& user = UserDataCtrl::Instance();
    // Taken before any prize, so the checks below hold whatever gold the player starts with.
    const int gold = user.GoldNum();
    OpenEvent();
    EXPECT_FALSE(Lit("Anchor/Bottom/RewardBG/RewardBtn1/Point"));
    Press(kEvent, kRows + "Task5/ReceiveBtn");
    Press(kEvent, kRows + "Task4/ADBtn");
    WatchVideo();
    // The log-in claim brought 5 points and the video the rest, which lands exactly on the first
    // prize's threshold. The thresholds count from index 0, the prizes from 1.
    ASSERT_EQ(user.QuorPoints(), quor::kPrizePoints[0]);
    EXPECT_TRUE(Lit("Anchor/Bottom/RewardBG/RewardBtn1/Point")) << "prize 1 is claimable";
    EXPECT_FALSE(Lit("Anchor/Bottom/RewardBG/RewardBtn2/Point"));
    // A finished task is reported under a different key from a claimed one, so the video's event
    // names event4 here.
    EXPECT_EQ(LastEvent("quor_event")["params"]["quor_event_complete"], "event4") << LastEvent("quor_event").dump();

    Press(kEvent, "Anchor/Bottom/RewardBG/RewardBtn2");  // not reached: nothing
    EXPECT_FALSE(Open(PanelType::RewardPanel));
    Press(kEvent, "Anchor/Bottom/RewardBG/RewardBtn1");
    ASSERT_TRUE(Open(PanelType::RewardPanel));
    EXPECT_EQ(Saved().goldCost, gold + 500) << "credited with the claim, before the dialog closes";
    // The list stores the prize's number and not its index, hence 1 for the first prize.
    EXPECT_EQ(Saved().quorPrizeList, std::vector<int>{1});
    EXPECT_TRUE(Shown("Anchor/Bottom/RewardBG/RewardBtn1/Claimed"));
    Press(PanelType::RewardPanel, "Anchor/ReciveBtn");
    // A second and a half for the gold to fly; the balance must still be gold + 500 afterwards,
    // not gold + 1000.
    Frames(90);
    EXPECT_EQ(user.GoldNum(), gold + 500) << "the dialog's gold is not paid twice";
    EXPECT_EQ(TextAt("Anchor/Diamond/Text"), std::to_string(gold + 500));
    Press(kEvent, "Anchor/Bottom/RewardBG/RewardBtn1");  // claimed: nothing
    EXPECT_FALSE(Open(PanelType::RewardPanel));
}

TEST_F(Event, TheSongPrizesGrantTheSongOrGoldForOneAlreadyOwned) {
    auto& user = UserDataCtrl::Instance();
    // Index 3 is the threshold of prize 4. The same points also open prize 2, which is claimed
    // later in this test.
    user.AddQuorPoints(quor::kPrizePoints[3]);
    OpenEvent();
    Press(kEvent, "Anchor/Bottom/RewardBG/RewardBtn4");
    ASSERT_TRUE(Open(PanelType::RewardPanel));
    EXPECT_TRUE(user.GainedSong(1062));
    EXPECT_TRUE(user.QuorPrizeClaimed(4));
    // Claims are kept for each prize separately, so taking the fourth leaves the third open.
    EXPECT_FALSE(user.QuorPrizeClaimed(3));
    UIPanelManager::Instance().ClosePanel(PanelType::RewardPanel);
    Frames(2);

    // Prize 2: a random collaboration song; the home screen's one-time grant already gave
    // this player all of them, so it pays 1000 gold, with the claim.
    const int gold = user.GoldNum();
    Press(kEvent, "Anchor/Bottom/RewardBG/RewardBtn2");
    ASSERT_TRUE(Open(PanelType::RewardPanel));
    EXPECT_TRUE(user.QuorPrizeClaimed(2));
    // The gold is read again after the song prize, so the difference of 1000 comes from this claim
    // alone.
    EXPECT_EQ(Saved().goldCost, gold + 1000);
}

TEST_F(Event, TheIntroductionGrowsInPartByPartAndTheTapHidesIt) {
    OpenEvent();
    Press(kEvent, "Anchor/Bottom/InfoBtn");
    EXPECT_TRUE(Shown("IntroAnchor"));
    // The introduction and the main part take turns: opening one hides the other, and the tap
    // swaps them back.
    EXPECT_FALSE(Shown("Anchor"));
    EXPECT_FLOAT_EQ(At("IntroAnchor/Part3")->localScale().x, 0);
    Frames(30);  // half a second: the top is in, the last part not yet
    EXPECT_GT(At("IntroAnchor/Top")->localScale().x, 0.9f);
    EXPECT_FLOAT_EQ(At("IntroAnchor/Part3")->localScale().x, 0);
    // Together with the 30 frames above this makes three and a half seconds, by which time the
    // last part has reached full size too.
    Frames(180);
    for (const char* p : {"Top", "Part1", "Part2", "Part3", "LeftArrow", "RightArrow", "TapBtn"})
        EXPECT_FLOAT_EQ(At(std::string("IntroAnchor/") + p)->localScale().x, 1) << p;
    Press(kEvent, "IntroAnchor/TapBtn");
    EXPECT_FALSE(Shown("IntroAnchor"));
    EXPECT_TRUE(Shown("Anchor"));
}

TEST_F(Event, ThePlayButtonsStartARunOrOpenTheHomeGiftPage) {
    int started = 0;
    // The hook receives the song id of the run, so the test can check which song was chosen.
    // TearDown removes it, as it refers to the local variable.
    RunEntry::starter = [&](int id, int) { started = id; };
    OpenEvent();
    Press(kEvent, kRows + "Task1/PlayBtn");
    EXPECT_GT(started, 0);
    EXPECT_TRUE(UserDataCtrl::Instance().HasSong(started));
    EXPECT_TRUE(Open(PanelType::SongPanel));

    // Back to 0, so that a value left from the first button can't hide whether Task3 starts a run.
    started = 0;
    OpenEvent();
    Press(kEvent, kRows + "Task3/PlayBtn");
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(Open(PanelType::SongPanel));
    BaseLogic* home = UIPanelManager::Instance().GetLogic(PanelType::SongPanel);
    engine::Transform* gift = home->uiPanel->panelTrans->Find("Anchor/GiftList");
    ASSERT_NE(gift, nullptr);
    EXPECT_TRUE(gift->gameObject()->activeInHierarchy()) << "the daily songs' page";
}

TEST_F(Event, MidnightRebuildsTheRowsAndResetsTheDailySongsWithTheSharedTime) {
    auto& user = UserDataCtrl::Instance();
    // The home screen is closed: only this screen sees midnight pass.
    UIPanelManager::Instance().ClosePanel(PanelType::SongPanel);
    // Both calls are made while the clock still says the evening of the 24th, so the next reset
    // lies at the coming midnight.
    user.UpdateDailyNum(0);  // both daily plays used today
    user.UpdateDailyTime();
    engine::Time::SetNow(LocalTime(2026, 12, 24, 23, 59, 57));
    OpenEvent();
    Frames(2);
    // Compares only the start of the count-down, because the last digit depends on how many frames
    // have run since 23:59:57.
    EXPECT_EQ(TextAt("Anchor/Top/Time").rfind("00:00:0", 0), 0u) << TextAt("Anchor/Top/Time");
    Press(kEvent, kRows + "Task5/ReceiveBtn");
    // Task5 must be claimed before midnight, otherwise its progress of 1 afterwards wouldn't prove
    // that the day changed.
    ASSERT_EQ(user.QuorTaskProgress(5), -1);
    // Four seconds carry the clock from about 23:59:57 past midnight and roughly one second into
    // the 25th, which is why the count-down then reads 23:59:58 or 23:59:59.
    Frames(60 * 4);
    EXPECT_EQ(user.GetNextDailyTime().timestamp, LocalTime(2026, 12, 26, 0, 0)) << "the reset moved on a day";
    EXPECT_EQ(user.DailyNum(), 20) << "the daily songs were reset with it";
    EXPECT_EQ(user.QuorTaskProgress(5), 1) << "a new day's log-in";
    EXPECT_TRUE(Shown(kRows + "Task5/ReceiveBtn"));
    EXPECT_EQ(RowOrder().front(), "Task5");
    EXPECT_EQ(user.QuorPoints(), 5) << "points stay";
    const std::string t = TextAt("Anchor/Top/Time");
    EXPECT_TRUE(t == "23:59:58" || t == "23:59:59") << t;
}
