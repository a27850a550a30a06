/*
 * Works out the event's tasks, run progress and prize bar as pure functions of their arguments.
 * TaskOf supplies the record that LookOf turns into a row's display and ProgressAfterRun tests
 * against a finished run. No state is kept here, so a caller has to store the progress it gets
 * back. ClaimMarksDone repeats the row numbers of TaskOf's video tasks, so the two must change
 * together.
 */
#include "data/QuorTasks.h"

#include <algorithm>

namespace quor {

Task TaskOf(int day, int index) {
    using P = PlayAction;
    using C = Counter;
    // Any day other than 1 falls through to the second list; an index outside the list yields a
    // default Task, whose target 0 means no task.
    if (day == 1) {
        switch (index) {
            case 1:
                return {88, "X5", 5, 5, false, P::StartRun, C::QuorRun};
            case 2:
                return {89, "X10", 10, 2, false, P::OpenHome, C::HomeRun};
            case 3:
                return {86, "X5", 5, kVideoTarget, true, P::None, C::Video};
            case 4:
                return {87, "X5", 5, 1, false, P::None, C::Login};
            default:
                return {};
        }
    }
    switch (index) {
        case 1:
            return {88, "X5", 5, 3, false, P::StartRun, C::QuorRun};
        case 2:
            return {90, "X5", 5, 1, false, P::StartRun, C::QuorThreeStars};
        case 3:
            return {91, "X5", 5, 1, false, P::OpenGiftPage, C::DailyRun};
        case 4:
            return {86, "X5", 5, kVideoTarget, true, P::None, C::Video};
        case 5:
            return {87, "X5", 5, 1, false, P::None, C::Login};
        default:
            return {};
    }
}

RowLook LookOf(const Task& task, int progress) {
    RowLook l;
    int t = task.target;
    // A video row ignores the saved progress, even a negative one, so it stays in state 0 and
    // keeps its ad flag.
    if (task.video) {
        t = kVideoTarget;
        progress = 0;
        l.ad = true;
    }
    l.done = progress < 0;
    l.receive = t > 0 && progress >= t;
    l.play = task.play != PlayAction::None && progress >= 0 && progress < t;
    l.state = progress < 0 ? 2 : (t > 0 && progress >= t ? 1 : 0);
    // Targets below 2 and video rows get no counter text.
    if (t < 2 || l.ad) return l;
    // A claimed task shows a full counter: target 5 with progress -1 reads "5/5", while progress 3
    // reads "3/5".
    if (progress < 0 || progress > t) progress = t;
    l.progressShown = true;
    l.progressText = std::to_string(progress) + "/" + std::to_string(t);
    return l;
}

bool ClaimMarksDone(int day, int index) {
    if (index == 1 || index == 2 || index == 5) return true;
    // Row 3 is the video on day 1 and row 4 on the other day; those two are not marked.
    if (index == 3) return day != 1;
    if (index == 4) return day == 1;
    return false;
}

int ProgressAfterRun(const Task& task, int progress, const RunFacts& run) {
    // Also stops a row without a task, since progress 0 already meets target 0.
    if (progress < 0 || task.video || progress >= task.target) return progress;
    bool counts = false;
    switch (task.counter) {
        case Counter::QuorRun:
            counts = run.quorSong;
            break;
        case Counter::QuorThreeStars:
            counts = run.quorSong && run.stars >= 3;
            break;
        case Counter::DailyRun:
            counts = run.daily;
            break;
        case Counter::HomeRun:
            counts = run.fromHome;
            break;
        default:
            break;
    }
    return counts ? progress + 1 : progress;
}

int PrizeState(int points, int n, bool claimed) {
    if (n < 1 || n > kPrizes) return 0;
    // Claimed is tested before the points, so a taken prize reads 2 whatever the points are.
    if (claimed) return 2;
    return points >= kPrizePoints[static_cast<size_t>(n - 1)] ? 1 : 0;
}

float BarFill(int points) {
    int from = 0;
    for (int i = 0; i < kPrizes; ++i) {
        const int to = kPrizePoints[static_cast<size_t>(i)];
        if (points < to) {
            // With 30 points the third step runs from 25 to 40, so part is 5/15 and the bar shows
            // (2 + 0.333) / 4, about 0.58.
            const float part = static_cast<float>(std::max(points - from, 0)) / static_cast<float>(to - from);
            return (static_cast<float>(i) + part) / kPrizes;
        }
        from = to;
    }
    return 1;
}

}  // namespace quor
