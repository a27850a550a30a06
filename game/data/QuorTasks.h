#pragma once
// The artist collaboration event's rules, from facts alone (no scene, no singleton): the
// five daily tasks of an event day, what a row shows for its progress, how a finished run
// advances the tasks, and the four prizes of the points bar.
//
// A task's progress lives in the save record for the current local day: 0 up to its
// target, and negative once its reward is claimed. Claiming a task adds its points
// ("X5", "X10") to the event's points, which are kept across days; each prize becomes
// claimable when the points reach its mark and stays claimed once taken.
#include <array>
#include <string>

namespace quor {

inline constexpr int kRows = 5;
inline constexpr int kPrizes = 4;
// The points at which prizes 1 to 4 become claimable.
inline constexpr std::array<int, kPrizes> kPrizePoints{10, 25, 40, 60};
// A watch-a-video task has no reachable target: its row offers the video instead.
inline constexpr int kVideoTarget = 100;

enum class PlayAction : int { None, StartRun, OpenHome, OpenGiftPage };
// What advances a task's progress.
enum class Counter : int { None, QuorRun, QuorThreeStars, DailyRun, HomeRun, Video, Login };

struct Task {
    int nameText = 0;        // text id of "TaskName"
    const char* count = "";  // "TaskCount"
    int points = 0;          // what claiming it adds to the event's points
    int target = 0;          // 0: no task on this row on this day
    bool video = false;      // watch a video (its "ADBtn"; each video earns `points`)
    PlayAction play = PlayAction::None;
    Counter counter = Counter::None;
};

// The task of row `index` (1 to 5) on event day `day` (0 or 1).
Task TaskOf(int day, int index);

// What a row shows for its progress.
struct RowLook {
    int state = 0;  // 0 in progress, 1 ready to claim, 2 claimed
    bool done = false, receive = false, play = false, ad = false;
    bool progressShown = false;
    std::string progressText;  // "{0}/{1}"
};
RowLook LookOf(const Task& task, int progress);

// Whether claiming row `index` on `day` marks it claimed (the other rows only report it).
bool ClaimMarksDone(int day, int index);

// A run that reached the results screen.
struct RunFacts {
    bool quorSong = false;  // a song of the collaboration (lock state 4)
    int stars = 0;
    bool daily = false;     // started from the daily songs
    bool fromHome = false;  // started from the home screen's song list
};
// The progress of `task` after the run (a claimed task, or one at its target, stays).
int ProgressAfterRun(const Task& task, int progress, const RunFacts& run);

// Prize `n` (1 to 4): 0 not reached, 1 claimable, 2 claimed.
int PrizeState(int points, int n, bool claimed);
// The prize bar's fill, 0..1: each of the four marks sits at the end of its quarter.
float BarFill(int points);

}  // namespace quor
