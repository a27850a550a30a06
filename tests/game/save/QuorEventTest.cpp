// The collaboration event's daily tasks and prizes: what each row shows for its progress,
// how runs advance the tasks, the day rollover, and that every claim is written once.
#include "SaveFixture.h"
#include "data/QuorTasks.h"

using namespace savetest;
using QuorEvent = SaveTest;

// State 0 is open, 1 is ready to claim and 2 is claimed. A stored -1 is the claimed mark and not a
// count, so the row shows the full 3/3, and a progress of 7 is cut to 3/3 as well. The video row
// ignores its progress: even 55 leaves it at state 0.
TEST(QuorTasks, RowLookByTaskAndProgress) {
    const quor::Task play3 = quor::TaskOf(0, 1);  // target 3, play button
    const quor::Task once = quor::TaskOf(0, 5);   // target 1, no play button
    const quor::Task video = quor::TaskOf(0, 4);  // watch-a-video task
    const struct {
        const char* what;
        quor::Task task;
        int progress;
        int state;
        bool done, receive, play, ad, progressShown;
        const char* text;
    } cases[] = {
        {"new target-3 row shows 0/3", play3, 0, 0, false, false, true, false, true, "0/3"},
        {"part way", play3, 2, 0, false, false, true, false, true, "2/3"},
        {"reached: claim, no play", play3, 3, 1, false, true, false, false, true, "3/3"},
        {"past the target shows the target", play3, 7, 1, false, true, false, false, true, "3/3"},
        {"claimed shows done and a full bar", play3, -1, 2, true, false, false, false, true, "3/3"},
        {"target 1: no progress text", once, 0, 0, false, false, false, false, false, ""},
        {"target 1 reached", once, 1, 1, false, true, false, false, false, ""},
        {"video row: its button only, whatever is stored", video, 55, 0, false, false, false, true, false, ""},
    };
    for (const auto& c : cases) {
        const quor::RowLook l = quor::LookOf(c.task, c.progress);
        EXPECT_EQ(l.state, c.state) << c.what;
        EXPECT_EQ(l.done, c.done) << c.what;
        EXPECT_EQ(l.receive, c.receive) << c.what;
        EXPECT_EQ(l.play, c.play) << c.what;
        EXPECT_EQ(l.ad, c.ad) << c.what;
        EXPECT_EQ(l.progressShown, c.progressShown) << c.what;
        EXPECT_EQ(l.progressText, c.text) << c.what;
    }
    // Claiming marks rows 1, 2, 5 on every day, row 3 on day 0 and row 4 on day 1.
    for (int day : {0, 1})
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(quor::ClaimMarksDone(day, i),
                      i == 1 || i == 2 || i == 5 || (i == 3 && day != 1) || (i == 4 && day == 1))
                << day << " " << i;
}

TEST(QuorTasks, RunsAdvanceOnlyTheirTasksUpToTheTarget) {
    const quor::RunFacts quor3{true, 3, false, true}, quor1{true, 1, false, true}, daily{false, 3, true, false},
        other{false, 3, false, true};
    // Row 1 goes from 2 to 3 and then stays at 3, so extra runs do not count past the target. A
    // claimed row at -1 has to stay there, since adding one would reopen it at 0. The quor3 run
    // leaves rows 4 and 5 as they were.
    const struct {
        int index, progress;
        quor::RunFacts run;
        int after;
    } cases[] = {
        {1, 0, quor1, 1}, {1, 2, quor3, 3}, {1, 3, quor3, 3}, {1, -1, quor3, -1}, {1, 0, other, 0}, {2, 0, quor1, 0},
        {2, 0, quor3, 1}, {2, 0, daily, 0}, {3, 0, daily, 1}, {3, 0, quor3, 0},   {4, 0, quor3, 0}, {5, 1, quor3, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quor::ProgressAfterRun(quor::TaskOf(0, c.index), c.progress, c.run), c.after)
            << "row " << c.index << " from " << c.progress;
}

// PrizeState takes the points, the prize number counted from 1 and the claimed flag, so prize 1 is
// measured against kPrizePoints[0].
TEST(QuorTasks, PrizesFollowThePointsAndTheBarReachesEachMarkAtItsQuarter) {
    EXPECT_EQ(quor::PrizeState(0, 1, false), 0);
    EXPECT_EQ(quor::PrizeState(quor::kPrizePoints[0], 1, false), 1);
    EXPECT_EQ(quor::PrizeState(quor::kPrizePoints[0], 2, false), 0);
    // The claimed flag wins over the points: with 0 points the state is still 2.
    EXPECT_EQ(quor::PrizeState(0, 4, true), 2);
    EXPECT_EQ(quor::PrizeState(1000, 5, false), 0);
    EXPECT_FLOAT_EQ(quor::BarFill(0), 0);
    for (int i = 0; i < quor::kPrizes; ++i)
        EXPECT_FLOAT_EQ(quor::BarFill(quor::kPrizePoints[static_cast<size_t>(i)]), (i + 1) / 4.0f);
    // Below the first mark the bar grows in proportion: half of its points fill half of the first
    // quarter, 0.25 / 2 = 0.125.
    EXPECT_FLOAT_EQ(quor::BarFill(quor::kPrizePoints[0] / 2), 0.125f);
    EXPECT_FLOAT_EQ(quor::BarFill(100000), 1);
}

TEST_F(QuorEvent, TodaysProgressIsSavedAndANewDayStartsTheTasksAfreshKeepingThePoints) {
    auto& ctrl = UserDataCtrl::Instance();
    // A fresh save: only "log in today" is done.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(ctrl.QuorTaskProgress(i), i == 5 ? 1 : 0) << i;
    // This run moves rows 1 and 2, the next one only row 3. Row i is stored at position i - 1 of
    // the list.
    ctrl.CountQuorRun({true, 3, false, true});
    ctrl.CountQuorRun({false, 2, true, false});
    EXPECT_EQ(ctrl.QuorTaskProgress(1), 1);
    EXPECT_EQ(ctrl.QuorTaskProgress(2), 1);
    EXPECT_EQ(ctrl.QuorTaskProgress(3), 1);
    EXPECT_EQ(FileJson()["quorTaskList"], nlohmann::ordered_json({1, 1, 1, 0, 1}));

    const int writes = ctrl.WriteCount();
    EXPECT_TRUE(ctrl.ClaimQuorTask(2));
    EXPECT_EQ(ctrl.WriteCount(), writes + 1) << "claim and points in one write";
    EXPECT_EQ(ctrl.QuorTaskProgress(2), -1);
    EXPECT_EQ(ctrl.QuorPoints(), 5);
    EXPECT_FALSE(ctrl.ClaimQuorTask(2)) << "a claimed task pays once";
    EXPECT_FALSE(ctrl.ClaimQuorTask(1)) << "1 of 3 is not ready";
    EXPECT_FALSE(ctrl.ClaimQuorTask(4)) << "the video task is never claimed";
    EXPECT_EQ(ctrl.WriteCount(), writes + 1);

    // The next start reads the same day.
    UserDataCtrl::ResetForTests();
    // Instance() is asked again because the reset drops the controller that ctrl refers to.
    auto& next = UserDataCtrl::Instance();
    EXPECT_EQ(next.QuorTaskProgress(2), -1);
    EXPECT_EQ(next.QuorTaskProgress(1), 1);

    // 23:59:59 is still today; midnight starts a new day: progress afresh, points kept.
    now = Local(2026, 3, 10, 23, 59, 59);
    EXPECT_EQ(next.QuorTaskProgress(2), -1);
    now = Local(2026, 3, 11, 0, 0, 1);
    // Only the clock has changed since the last read, so the rollover shows as soon as progress is
    // read, without a run or a claim to start it.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(next.QuorTaskProgress(i), i == 5 ? 1 : 0) << i;
    EXPECT_EQ(next.QuorPoints(), 5);
    EXPECT_TRUE(next.ClaimQuorTask(5)) << "today's log-in is ready again";
    EXPECT_EQ(next.QuorPoints(), 10);
    // The claim stores the new day's list as a whole: yesterday's counts and its -1 for row 2 are
    // gone, and only row 5 is marked.
    EXPECT_EQ(FileJson()["quorTaskList"], nlohmann::ordered_json({0, 0, 0, 0, -1}));
}

TEST_F(QuorEvent, APrizeIsPaidOnceInTheWriteThatMarksItClaimed) {
    auto& ctrl = UserDataCtrl::Instance();
    const int gold = ctrl.GoldNum();
    EXPECT_FALSE(ctrl.ClaimQuorPrize(1, 500, 0)) << "not reached yet";
    // The points of the last mark reach all four prizes, so 1 and 4 can both be claimed without
    // adding more.
    ctrl.AddQuorPoints(quor::kPrizePoints[3]);
    const int writes = ctrl.WriteCount();
    EXPECT_TRUE(ctrl.ClaimQuorPrize(1, 500, 0));
    // The second argument is the gold and the third the song that the prize pays, with 0 for the
    // one it lacks.
    EXPECT_TRUE(ctrl.ClaimQuorPrize(4, 0, 1062));
    // One write per claim keeps payment and mark together. With two writes, a stop between them
    // could leave a prize paid but still open.
    EXPECT_EQ(ctrl.WriteCount(), writes + 2);
    EXPECT_EQ(FileJson()["goldCost"], gold + 500);
    EXPECT_TRUE(ctrl.GainedSong(1062));
    EXPECT_FALSE(ctrl.ClaimQuorPrize(1, 500, 0)) << "claimed prizes stay claimed";
    UserDataCtrl::ResetForTests();
    EXPECT_TRUE(UserDataCtrl::Instance().QuorPrizeClaimed(1));
    EXPECT_FALSE(UserDataCtrl::Instance().QuorPrizeClaimed(2));
    EXPECT_EQ(UserDataCtrl::Instance().GoldNum(), gold + 500);
}

TEST_F(QuorEvent, AnOlderSaveWithoutTheEventReadsAsAFreshStart) {
    // The list has two entries instead of five and is not taken over in part: row 1 reads 0, not
    // the stored 1. The gold beside it is still read.
    Spit(SavePath(), R"({"goldCost": 70, "quorTaskList": [1, 2]})");
    UserDataCtrl::ResetForTests();
    auto& ctrl = UserDataCtrl::Instance();
    EXPECT_EQ(ctrl.GoldNum(), 70);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(ctrl.QuorTaskProgress(i), i == 5 ? 1 : 0) << i;
    EXPECT_EQ(ctrl.QuorPoints(), 0);
}
