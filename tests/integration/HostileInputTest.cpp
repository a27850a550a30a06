// The real executable given what a hostile tester gives it: flags out of range, a broken
// installation, damaged saves, a second instance on the same data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>

#include <chrono>
#include <thread>

#include "IntegrationSupport.h"
#include "engine/storage/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {
// This must be a complete installation, because the broken ones are made by copying it and
// damaging one file.
std::string Assets() {
    const char* a = std::getenv("ZIMVORA_ASSETS");
    return a ? a : ZIMVORA_TEST_BINARY_DIR "/assets";
}

// Counts occurrences, not lines: two on one line count as 2. The search resumes one character on,
// so overlapping matches count too.
int Lines(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Missing parent folders are created and old content is replaced whole. Binary mode keeps the
// bytes as given.
void Spit(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}
}  // namespace

// Code 2 stands for a bad option or script here, as opposed to 1 for a broken installation or a
// folder in use.
TEST(HostileInput, BadValuesExitWithCodeTwoAndSayWhy) {
    TempDir tmp;
    const std::string data = (tmp.path / "data").string();
    // A regular file, given below as the data folder.
    Spit(tmp.path / "a-file", "x");
    Spit(tmp.path / "long.txt", "at 1 " + std::string(100000, 'x') + "\n");
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--until", "nan"}, "finite"},
        {{"--until", "inf"}, "finite"},
        {{"--at", "-inf", "--screenshot", "x.png"}, "at"},
        {{"--data-dir", (tmp.path / "a-file").string()}, "is not a folder"},
        {{"--data-dir", ""}, "must name a folder"},
        {{"--song", "99999"}, "no song of the catalogue has the id 99999"},
        {{"--open-panel", "NoSuchPanel"}, "no screen kind is named \"NoSuchPanel\""},
        {{"--script", "/dev/zero"}, "longer than"},
        {{"--max-download-mb", "0"}, "max-download-mb"},
        {{"--script", (tmp.path / "long.txt").string()}, "a line longer than"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--until", "2", "--data-dir", data};
        // The case's options follow the good defaults, so a case with --until or --data-dir gives
        // that flag twice, the bad value last.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunGame(args);
        // The message reads args[1], so a case needs at least two arguments.
        EXPECT_EQ(r.exitCode, 2) << c.args[0] << " " << c.args[1] << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args[0] << "\n" << r.output;
    }
}

TEST(HostileInput, AReportThatCannotBeWrittenFailsTheSession) {
    TempDir tmp;
    // On Linux /dev/full opens normally but refuses writes as if the disk were full, so checking
    // that the file opened would not reveal this failure.
    const RunResult r =
        RunGame({"--headless", "--until", "0.5", "--data-dir", (tmp.path / "data").string(), "--report", "/dev/full"});
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("cannot write the report to /dev/full"), std::string::npos) << r.output;
}

TEST(HostileInput, ABrokenBuiltInResourceIsNamedOnOneLineAndTheGameExits) {
    const struct {
        const char* file;
        // As empty text means removal, this table cannot express a file that exists but is empty.
        std::string text;  // empty: the file is removed
    } cases[] = {
        {"Config/SongConfig.json", "{\"songConfigArr\": [[[["},
        {"Config/SongConfig.json", std::string(10000, '[')},
        {"Config/PanelConfig.json", "\x01\x02 not json"},
        {"Panel/LoadingPanel.json", ""},
        {"Atlas/Game.json", "{\"sprites\": 5}"},
        {"Atlas/Game.png", "not a picture"},
        {"UI/Styles.json", "[1, 2"},
        {"CSV/song_list.csv", "id\n"},
    };
    // A fresh copy for each case keeps one case's damage out of the next and leaves the build's
    // own assets untouched.
    for (const auto& c : cases) {
        TempDir tmp;
        const fs::path assets = tmp.path / "assets";
        // Without the recursive option, copying a folder takes just the files directly in it and
        // leaves out subfolders such as Config and Atlas.
        fs::copy(Assets(), assets, fs::copy_options::recursive);
        if (c.text.empty())
            fs::remove(assets / c.file);
        else
            Spit(assets / c.file, c.text);
        const RunResult r = RunGame(
            {"--headless", "--until", "1", "--assets", assets.string(), "--data-dir", (tmp.path / "data").string()});
        EXPECT_EQ(r.exitCode, 1) << c.file << "\n" << r.output;
        // Exactly one: a failure reported both where it is found and again on the way out would
        // count 2.
        EXPECT_EQ(Lines(r.output, "the installation in"), 1) << c.file << "\n" << r.output;
        // The extension is dropped, so "Atlas/Game.png" is looked for as "Atlas/Game" and a
        // message naming the resource without its extension also passes.
        const std::string stem = fs::path(c.file).replace_extension().string();
        EXPECT_NE(r.output.find(stem), std::string::npos) << c.file << "\n" << r.output;
    }
}

TEST(HostileInput, SavesNestedTensOfThousandsDeepAreMovedAsideAtStart) {
    // Balanced brackets, 120000 characters in all: the text is valid JSON, and its depth is the
    // sole problem. The 40000 limit on the output below is a third of that, so a log quoting the
    // whole record fails.
    const std::string deep = std::string(60000, '[') + std::string(60000, ']');
    for (const bool inBackup : {false, true}) {
        TempDir tmp;
        const fs::path data = tmp.path / "data";
        const fs::path save = data / "json" / "userData.json";
        // A normal first run creates the data folder and its records, which are then damaged.
        ASSERT_EQ(RunGame({"--headless", "--until", "0.5", "--data-dir", data.string()}).exitCode, 0);
        if (inBackup) {
            // The key-value backup only: the file is missing, so the backup is read.
            fs::remove(save);
            // The store lives in this block, so it is destroyed before the game is started on the
            // same folder.
            engine::KeyValueStore kv;
            ASSERT_TRUE(kv.Open((data / engine::KeyValueStore::kFileName).string()));
            // The backup's key is the save file's path, so it must be spelled as the game spells
            // it from the --data-dir given here.
            ASSERT_TRUE(kv.SetString(save.string(), deep));
        } else {
            Spit(save, deep);
        }
        const RunResult r = RunGame({"--headless", "--until", "0.5", "--data-dir", data.string()});
        // A damaged save must not stop the game: it starts, reports the nesting and ends normally.
        EXPECT_EQ(r.exitCode, 0) << inBackup << "\n" << r.output.substr(0, 2000);
        EXPECT_NE(r.output.find("nested deeper"), std::string::npos) << inBackup;
        EXPECT_LT(r.output.size(), 40000u) << "the damaged record must not be written whole into the log";
        // The next start is clean: a good record was written.
        const RunResult again = RunGame({"--headless", "--until", "0.5", "--data-dir", data.string()});
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_EQ(again.output.find("nested deeper"), std::string::npos) << again.output;
    }
}

TEST(HostileInput, ASecondInstanceOnTheSameDataFolderSaysSoAndExits) {
    TempDir tmp;
    const fs::path data = tmp.path / "data";
    // The first instance holds the folder for a while (the frame loop waits for nothing
    // headless, so it is given plenty of game time and stopped by the test).
    const std::string cmd = "SDL_VIDEODRIVER=offscreen exec " + Quote(GameBinary()) +
                            " --headless --fps 30 --until 100000 --data-dir " + Quote(data.string()) +
                            " >/dev/null 2>&1";
    // The command's exec replaces the shell with the game, so this pid is the game's own and the
    // later SIGTERM reaches it, not a shell in between.
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until it holds the lock: our own try then fails.
    const fs::path lockFile = data / ".lock";
    bool held = false;
    // At most 400 waits of 25 ms, about 10 s, and it stops as soon as the lock is seen held.
    for (int i = 0; i < 400 && !held; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        // There is no O_CREAT, so the test does not make the lock file itself: until the game has
        // created it, open fails and the loop tries again.
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        // LOCK_NB makes flock fail at once when another process holds the lock. If it succeeds the
        // game has not locked yet, and closing the descriptor gives the lock back.
        held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
    }
    ASSERT_TRUE(held) << "the first instance never took the lock";
    // This runs to its end while the first instance is still alive; the signal comes after it.
    const RunResult second = RunGame({"--headless", "--until", "0.5", "--data-dir", data.string()});
    ::kill(first, SIGTERM);
    // Waiting for the first process matters beyond collecting it: its lock goes when it ends, and
    // the last run below needs the folder free.
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_NE(second.output.find("another instance is using the data folder"), std::string::npos) << second.output;
    // Once the first has gone, the folder is free again.
    EXPECT_EQ(RunGame({"--headless", "--until", "0.5", "--data-dir", data.string()}).exitCode, 0);
}
