#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/KeyValueStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
fs::path FreshDir(const std::string& name) {
    const fs::path d = fs::temp_directory_path() / ("zimvora_storage_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<fs::path> Entries(const fs::path& d) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(d)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

TEST(KeyValueStore, ValuesRoundTripAndSurviveReopening) {
    const fs::path d = FreshDir("kv");
    const std::string file = (d / "prefs.sqlite").string();
    const std::string binary("a\0b\xEF\xBB\xBF{\"x\":1}", 14);
    // Keys that would break a statement built by pasting text.
    const std::string nasty = "k'); DROP TABLE kv; --";
    {
        KeyValueStore kv;
        ASSERT_TRUE(kv.Open(file)) << kv.lastError();
        EXPECT_FALSE(kv.GetString("missing").has_value());
        EXPECT_TRUE(kv.SetString("a", "1"));
        EXPECT_TRUE(kv.SetString("a", "2"));  // replaces
        EXPECT_TRUE(kv.SetString(nasty, binary));
        EXPECT_TRUE(kv.SetInt("i", -42));
        EXPECT_TRUE(kv.SetFloat("f", 0.25));
        EXPECT_TRUE(kv.SetString("gone", "x"));
        EXPECT_TRUE(kv.DeleteKey("gone"));
        // Write-ahead logging: the committed write sits in the -wal file while open.
        EXPECT_TRUE(fs::exists(file + "-wal"));
    }
    KeyValueStore kv;
    ASSERT_TRUE(kv.Open(file));
    EXPECT_EQ(kv.GetString("a"), "2");
    EXPECT_EQ(kv.GetString(nasty), binary);
    EXPECT_EQ(kv.GetInt("i"), -42);
    EXPECT_DOUBLE_EQ(kv.GetFloat("f"), 0.25);
    EXPECT_EQ(kv.GetInt("a", 7), 2);
    EXPECT_EQ(kv.GetInt("missing", 7), 7);
    EXPECT_FALSE(kv.HasKey("gone"));
    EXPECT_TRUE(kv.HasKey("a"));
}

TEST(KeyValueStore, AFileThatIsNotADatabaseIsMovedAsideAndReplaced) {
    const fs::path d = FreshDir("kvbad");
    const fs::path file = d / "prefs.sqlite";
    std::string garbage(8192, '\0');
    std::mt19937 rng(3);
    for (auto& c : garbage) c = static_cast<char>(rng());
    std::ofstream(file, std::ios::binary) << garbage;

    LogCapture log;
    KeyValueStore kv;
    ASSERT_TRUE(kv.Open(file.string())) << kv.lastError();
    EXPECT_TRUE(kv.SetString("k", "v"));
    EXPECT_EQ(kv.GetString("k"), "v");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    bool kept = false;
    for (const auto& e : fs::directory_iterator(d))
        if (e.path().filename().string().starts_with("prefs.sqlite.corrupt-")) kept = Slurp(e.path()) == garbage;
    EXPECT_TRUE(kept) << "the damaged database must be kept aside untouched";
}

TEST(AtomicFile, WriteReplacesWholeFileAndLeavesNoTemporary) {
    const fs::path d = FreshDir("atomic");
    const std::string path = (d / "save.json").string();
    std::string error;
    ASSERT_TRUE(AtomicFile::Write(path, std::string(100000, 'a'), &error)) << error;
    ASSERT_TRUE(AtomicFile::Write(path, "short", &error)) << error;
    EXPECT_EQ(Slurp(path), "short");
    EXPECT_EQ(Entries(d), std::vector<fs::path>{"save.json"});

    bool missing = false;
    EXPECT_EQ(AtomicFile::Read(path, &error, &missing), "short");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(AtomicFile::Read((d / "nope").string(), &error, &missing).has_value());
    EXPECT_TRUE(missing);
}

TEST(AtomicFile, AFailedWriteKeepsTheOldContent) {
    const fs::path d = FreshDir("atomicfail");
    const std::string path = (d / "save.json").string();
    ASSERT_TRUE(AtomicFile::Write(path, "old"));
    // A folder where the temporary file should go makes the write fail before the rename.
    fs::create_directories(AtomicFile::TempPathFor(path) + "/blocker");
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(path, "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Slurp(path), "old");
    // Into a folder that does not exist.
    EXPECT_FALSE(AtomicFile::Write((d / "no/such/dir/f").string(), "x", &error));
}

TEST(AtomicFile, KeepAsideNeverOverwritesAnEarlierCopy) {
    const fs::path d = FreshDir("aside");
    const std::string path = (d / "userData.json").string();
    std::vector<std::string> asides;
    for (const char* content : {"first", "second", "third"}) {
        std::ofstream(path, std::ios::binary) << content;
        const std::string a = AtomicFile::KeepAside(path);
        ASSERT_FALSE(a.empty());
        asides.push_back(a);
    }
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(asides.size(), 3u);
    EXPECT_EQ(Slurp(asides[0]), "first");
    EXPECT_EQ(Slurp(asides[1]), "second");
    EXPECT_EQ(Slurp(asides[2]), "third");
    EXPECT_TRUE(fs::path(asides[0]).filename().string().starts_with("userData.json.corrupt-"));
}
