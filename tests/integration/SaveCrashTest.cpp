// Kills a process that writes the save record in a loop (through the game's own save
// controller) at random moments and checks, after every kill, that both copies of the
// record are whole and are records that were actually written, and that the game's loader
// takes the file itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "data/JsonDataTool.h"
#include "data/UserData.h"
#include "data/UserDataTables.h"
#include "engine/platform/Device.h"
#include "engine/storage/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The compact form of a stored record text, or empty when it does not parse.
std::string Canonical(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    try {
        return nlohmann::ordered_json::parse(text).dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

struct Writer {
    pid_t pid = -1;
    int out = -1;
};

Writer Launch(const std::string& bin, const fs::path& dataDir, const fs::path& log, unsigned seed) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const std::string d = dataDir.string(), l = log.string(), s = std::to_string(seed);
        ::execl(bin.c_str(), bin.c_str(), "--data-dir", d.c_str(), "--log", l.c_str(), "--seed", s.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

size_t CountLines(const fs::path& file) {
    std::ifstream in(file);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) n += !line.empty();
    return n;
}

// Blocks until the writer has loaded the record and printed "ready".
bool WaitReady(int fd) {
    std::string got;
    char c;
    while (::read(fd, &c, 1) == 1) {
        got += c;
        if (got.find("ready\n") != std::string::npos) return true;
    }
    return false;
}
}  // namespace

TEST(SaveCrash, EveryKillLeavesAWholeRecordThatWasWritten) {
    const char* binDir = std::getenv("ZIMVORA_BIN");
    const std::string bin = std::string(binDir ? binDir : ZIMVORA_TEST_BINARY_DIR "/bin") + "/savewriter";
    ASSERT_TRUE(fs::exists(bin)) << bin;

    const fs::path dir = fs::temp_directory_path() / ("zimvora_savecrash_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "written.jsonl";
    const fs::path data = dir / "data";
    const fs::path save = data / "json" / "userData.json";

    std::mt19937 rng(20261223);
    constexpr int kKills = 25;
    size_t written = 0;
    for (int round = 0; round < kKills; ++round) {
        Writer w = Launch(bin, data, log, static_cast<unsigned>(round + 1));
        ASSERT_GT(w.pid, 0);
        ASSERT_TRUE(WaitReady(w.out)) << "round " << round;
        // Let this round write a few records whatever the machine's load, then kill it at a
        // random moment among the next writes.
        const size_t target = CountLines(log) + 2 + static_cast<size_t>(std::uniform_int_distribution<int>(0, 6)(rng));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (CountLines(log) < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
        ::kill(w.pid, SIGKILL);
        int status = 0;
        ::waitpid(w.pid, &status, 0);
        ::close(w.out);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;

        // Every record the writer meant to write (a line cut short by the kill is skipped).
        std::set<std::string> records;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (const std::string c = Canonical(line); !c.empty()) records.insert(c);
        written = records.size();

        const std::string file = Canonical(Slurp(save));
        ASSERT_FALSE(file.empty()) << "round " << round << ": the file is torn";
        EXPECT_TRUE(records.count(file)) << "round " << round << ": the file holds a record never written";

        engine::KeyValueStore kv;
        ASSERT_TRUE(kv.Open((data / engine::KeyValueStore::kFileName).string())) << kv.lastError();
        const auto backup = kv.GetString(save.string());
        ASSERT_TRUE(backup.has_value()) << "round " << round;
        const std::string b = Canonical(*backup);
        ASSERT_FALSE(b.empty()) << "round " << round << ": the backup is torn";
        EXPECT_TRUE(records.count(b)) << "round " << round << ": the backup holds a record never written";
        kv.Close();

        // The game's loader reads the file itself, not a fallback.
        engine::Device::SetPersistentDataPath(data.string());
        UserDataTables::Install(UserDataTables{});
        const UserData loaded = JsonDataTool::ReadJson<UserData>(save.string());
        EXPECT_EQ(JsonDataTool::LastSource(), JsonDataTool::Source::File) << "round " << round;
        EXPECT_EQ(loaded.ToJson().dump(), file) << "round " << round;
        engine::KeyValueStore::Shared().Close();
        UserDataTables::Reset();
    }
    // The kills fell among many writes, not before the first.
    EXPECT_GE(CountLines(log), static_cast<size_t>(kKills) * 2);
    std::printf("[ info ] %d kills over %zu distinct records written\n", kKills, written);
    fs::remove_all(dir);
}
