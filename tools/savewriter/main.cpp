// savewriter --data-dir DIR --log FILE [--seed N] [--steps N]
//
// Loads the save record from DIR exactly as the game does (UserDataCtrl), then changes it
// in a loop with the controller's own operations, each of which writes the record. Before
// each operation it appends the record that the operation is about to write (one compact
// JSON line) to FILE, so that whatever moment the process dies at, the record on disk is
// one of the lines of FILE. Prints "ready" once the record is loaded. Runs until killed,
// or for N steps.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "data/UserDataCtrl.h"
#include "data/UserDataTables.h"
#include "engine/platform/Device.h"

namespace {
bool AppendLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// One change, applied either to a copy of the record (to know what will be written) or
// through the controller (which writes it).
struct Step {
    int kind;
    int a, b, c, d;
};

void Apply(UserData& r, const Step& s) {
    switch (s.kind) {
        case 0:
            r.UpdateGoldNum(s.a);
            break;
        case 1:
            r.UpdateSongData(s.a, s.b, s.c, s.d);
            break;
        case 2:
            r.AddCollection(s.a);
            break;
        case 3:
            r.DeleteCollection(s.a);
            break;
        case 4:
            r.UpdateFragment(s.a);
            break;
        case 5:
            r.playerID = s.a;
            r.AddPlayer(s.a);
            break;
        case 6:
            r.UpdateDailyList({s.a, s.b, s.c});
            break;
        case 7:
            r.soundVolmue = static_cast<float>(s.a) / 100.0f;
            break;
        case 8:
            r.UpdateSignDay();
            break;
        case 9:
            r.UpdateLanguage(s.a);
            break;
        default:
            r.UpdatePassData(s.a, s.b, s.c);
            break;
    }
}

void Apply(UserDataCtrl& ctrl, const Step& s) {
    switch (s.kind) {
        case 0:
            ctrl.UpdateGold(s.a);
            break;
        case 1:
            ctrl.UpdateSongData(s.a, s.b, s.c, s.d);
            break;
        case 2:
            ctrl.AddCollection(s.a);
            break;
        case 3:
            ctrl.DeleteCollection(s.a);
            break;
        case 4:
            ctrl.UpdateFragment(s.a);
            break;
        case 5:
            ctrl.UpdatePlayerID(s.a);
            break;
        case 6:
            ctrl.UpdateDailyList({s.a, s.b, s.c});
            break;
        case 7:
            ctrl.UpdateSoundVolume(static_cast<float>(s.a) / 100.0f);
            break;
        case 8:
            ctrl.UpdateSignDay();
            break;
        case 9:
            ctrl.UpdateLanguage(s.a);
            break;
        default:
            ctrl.UpdatePassData(s.a, s.b, s.c);
            break;
    }
}
}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, logPath;
    unsigned seed = 1;
    long steps = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--data-dir")
            dataDir = argv[i + 1];
        else if (k == "--log")
            logPath = argv[i + 1];
        else if (k == "--seed")
            seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
        else if (k == "--steps")
            steps = std::stol(argv[i + 1]);
    }
    if (dataDir.empty() || logPath.empty()) {
        std::fprintf(stderr, "usage: savewriter --data-dir DIR --log FILE [--seed N] [--steps N]\n");
        return 2;
    }
    std::filesystem::create_directories(dataDir);
    engine::Device::SetPersistentDataPath(dataDir);
    const int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0) {
        std::fprintf(stderr, "savewriter: cannot open %s: %s\n", logPath.c_str(), std::strerror(errno));
        return 2;
    }
    // Times advance one second per step from a fixed start, so the copy and the controller
    // agree on every timestamp they write.
    std::int64_t clock = 1767225600 + static_cast<std::int64_t>(seed) * 100000;
    UserData::SetClock([&clock] { return clock; });

    // Without tables: this tool exercises how the record is written, and its made-up ids
    // must not be mended on the next load.
    UserDataTables::Install(UserDataTables{});
    UserDataCtrl& ctrl = UserDataCtrl::Instance();
    AppendLine(logFd, ctrl.Data().ToJson().dump());
    std::printf("ready\n");
    std::fflush(stdout);

    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (long n = 0; steps < 0 || n < steps; ++n) {
        ++clock;
        const Step s{pick(0, 10), pick(1, 1100), pick(0, 3), pick(0, 100000), pick(0, 400)};
        Step step = s;
        if (s.kind == 1 || s.kind == 2 || s.kind == 3 || s.kind == 6) step.a = 1000 + s.a % 80;
        if (s.kind == 6) step.b = 1000 + pick(0, 79), step.c = 1000 + pick(0, 79);
        if (s.kind == 4) step.a = s.a % 200;
        if (s.kind == 5) step.a = 1 + s.a % 12;
        if (s.kind == 7) step.a = s.a % 101;
        if (s.kind == 9) step.a = 1 + s.a % 10;
        if (s.kind == 10) step.a = 1 + s.a % 25, step.b = s.b % 3, step.c = s.c % 3;

        UserData next = ctrl.Data();
        Apply(next, step);
        if (!AppendLine(logFd, next.ToJson().dump())) return 3;
        Apply(ctrl, step);
        if (!(ctrl.Data() == next)) {
            std::fprintf(stderr, "savewriter: the controller and the copy disagree at step %ld\n", n);
            return 4;
        }
    }
    ::close(logFd);
    return 0;
}
