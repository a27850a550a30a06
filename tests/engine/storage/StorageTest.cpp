/*
 * Runs the storage classes against real files: whole-file replacement, a folder lock, and a
 * key-value store on SQLite. Each test works in its own directory from FreshDir, makes its calls,
 * and then checks the outcome from outside the class where it can, by reading raw bytes, listing
 * the directory or asking a second database connection. Damage, held locks and competing writers
 * are produced for real, with overwritten pages, an open transaction and forked processes.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FolderLock.h"
#include "engine/storage/KeyValueStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// The process id keeps test runs side by side apart, but within one run the name must differ from
// test to test, since a second call with the same name wipes the first directory. Leftovers of an
// earlier process with the same id are removed here; nothing removes the directory after the test.
fs::path FreshDir(const std::string& name) {
    const fs::path d = fs::temp_directory_path() / ("zimvora_storage_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Binary mode and stream iterators keep zero bytes and line ends as they are. A file that cannot
// be opened gives an empty string, so a missing file looks the same as an empty one.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sorted because a directory iterator promises no order. It lists one level and gives bare file
// names, so results can be compared with literals.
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
    // The length is given because a plain literal would end at the zero after "a". 14 covers the
    // 13 characters and the literal's closing zero, so the value has a zero byte both inside and
    // at its end.
    const std::string binary("a\0b\xEF\xBB\xBF{\"x\":1}", 14);
    // Keys that would break a statement built by pasting text.
    const std::string nasty = "k'); DROP TABLE kv; --";
    {
        // The block ends this store's life, so the values read further down come from the file and
        // not from its memory.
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
    // The value was written as the text "2" and still reads as a number; the fallback 7 is for
    // absent keys.
    EXPECT_EQ(kv.GetInt("a", 7), 2);
    EXPECT_EQ(kv.GetInt("missing", 7), 7);
    EXPECT_FALSE(kv.HasKey("gone"));
    EXPECT_TRUE(kv.HasKey("a"));
    // Keys by their end: compared as text (LIKE's wildcards in a key or suffix match
    // nothing else), in key order.
    EXPECT_TRUE(kv.SetString("/b/json/x.json", "1"));
    EXPECT_TRUE(kv.SetString("/a/json/x.json", "1"));
    EXPECT_TRUE(kv.SetString("/a/json/yx.json", "1"));
    EXPECT_TRUE(kv.SetString("/c/json%x.json", "1"));
    // The suffix begins with a slash, so "/a/json/yx.json" does not match. "/b" was written first,
    // yet it comes second.
    EXPECT_EQ(kv.KeysEndingWith("/json/x.json"), (std::vector<std::string>{"/a/json/x.json", "/b/json/x.json"}));
    // Taken as a LIKE pattern, the percent sign would match all four of the .json keys, and the
    // underscore below would stand for any one character.
    EXPECT_EQ(kv.KeysEndingWith("%x.json"), (std::vector<std::string>{"/c/json%x.json"}));
    EXPECT_EQ(kv.KeysEndingWith("_x.json"), std::vector<std::string>{});
    // A key may equal the whole suffix: "a" matches itself.
    EXPECT_EQ(kv.KeysEndingWith("a").size(), 1u);
}

TEST(KeyValueStore, AFileThatIsNotADatabaseIsMovedAsideAndReplaced) {
    const fs::path d = FreshDir("kvbad");
    const fs::path file = d / "prefs.sqlite";
    std::string garbage(8192, '\0');
    // The fixed seed gives the same bytes on every run, so the outcome does not change from run to
    // run.
    std::mt19937 rng(3);
    for (auto& c : garbage) c = static_cast<char>(rng());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // store opens it.
    std::ofstream(file, std::ios::binary) << garbage;

    // Must exist before Open, which is where the error is logged.
    LogCapture log;
    KeyValueStore kv;
    ASSERT_TRUE(kv.Open(file.string())) << kv.lastError();
    EXPECT_TRUE(kv.SetString("k", "v"));
    EXPECT_EQ(kv.GetString("k"), "v");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The rest of the new name is not known here, so the copy is found by its prefix and then
    // compared byte by byte.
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
    // Long content first, then short: a write over the old bytes in place would leave 99995
    // letters after "short".
    ASSERT_TRUE(AtomicFile::Write(path, "short", &error)) << error;
    EXPECT_EQ(Slurp(path), "short");
    EXPECT_EQ(Entries(d), std::vector<fs::path>{"save.json"});

    // The flag tells a file that is not there from one that could not be read; both come back
    // without a value.
    bool missing = false;
    EXPECT_EQ(AtomicFile::Read(path, &error, &missing), "short");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(AtomicFile::Read((d / "nope").string(), &error, &missing).has_value());
    EXPECT_TRUE(missing);
}

TEST(AtomicFile, AFailedWriteKeepsTheOldContent) {
    const fs::path d = FreshDir("atomicfail");
    const std::string path = (d / "save.json").string();
    // Later writes must fail and leave this content whole, so it has to be in place first.
    ASSERT_TRUE(AtomicFile::Write(path, "old"));
    // A folder where the temporary file should go makes the write fail before the rename.
    fs::create_directories(AtomicFile::TempPathFor(path) + "/blocker");
    std::string error;
    // This write must pick the same temporary name that TempPathFor returned, or the folder would
    // not be in its way. The folder is not empty, so removing it as an empty directory would not
    // clear the path.
    EXPECT_FALSE(AtomicFile::Write(path, "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Slurp(path), "old");
    // Into a folder that does not exist.
    EXPECT_FALSE(AtomicFile::Write((d / "no/such/dir/f").string(), "x", &error));
}

// A temporary is a regular file whose name ends in ".tmp-", digits, a dash and digits, with
// something before it. The kept names each miss one part: no numbers, one number, a letter for the
// second, nothing in front, or a further extension.
TEST(AtomicFile, StaleTemporariesOfKilledWritersAreRemovedAndNothingElse) {
    const fs::path d = FreshDir("stale");
    fs::create_directories(d / "json");
    fs::create_directories(d / "mp3");
    for (const char* name : {"json/userData.json.tmp-4242-1", "mp3/1001.mp3.tmp-7-0", "window.json.tmp-1-12"})
        std::ofstream(d / name) << "half";
    // Names that only look alike, and the files themselves, stay.
    const std::vector<std::string> kept = {"json/userData.json", "notes.tmp-",   "a.tmp-12",        "b.tmp-1-x",
                                           ".tmp-1-2",           "mp3/1001.mp3", "song.tmp-1-2.mp3"};
    for (const auto& name : kept) std::ofstream(d / name) << "keep";
    fs::create_directories(d / "dir.tmp-3-4");
    // Two of the three lie in subfolders, so the count also shows that the search goes down the
    // tree.
    EXPECT_EQ(AtomicFile::RemoveStaleTemporaries(d.string()), 3);
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(d / name)) << name;
    EXPECT_TRUE(fs::is_directory(d / "dir.tmp-3-4"));
    EXPECT_FALSE(fs::exists(d / "json/userData.json.tmp-4242-1"));
    // A folder that does not exist counts as nothing to remove.
    EXPECT_EQ(AtomicFile::RemoveStaleTemporaries((d / "missing").string()), 0);
}

TEST(AtomicFile, KeepAsideNeverOverwritesAnEarlierCopy) {
    const fs::path d = FreshDir("aside");
    const std::string path = (d / "userData.json").string();
    std::vector<std::string> asides;
    for (const char* content : {"first", "second", "third"}) {
        // The file has to be written anew in each pass, because KeepAside moves it away rather
        // than copying it.
        std::ofstream(path, std::ios::binary) << content;
        const std::string a = AtomicFile::KeepAside(path);
        ASSERT_FALSE(a.empty());
        // The passes follow each other within moments, so a name built from the time in seconds
        // alone could repeat; the contents checked below show that no copy replaced another.
        asides.push_back(a);
    }
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(asides.size(), 3u);
    EXPECT_EQ(Slurp(asides[0]), "first");
    EXPECT_EQ(Slurp(asides[1]), "second");
    EXPECT_EQ(Slurp(asides[2]), "third");
    EXPECT_TRUE(fs::path(asides[0]).filename().string().starts_with("userData.json.corrupt-"));
}

namespace {
// A second connection to the database, as another process would hold it.
struct OtherConnection {
    explicit OtherConnection(const std::string& file) { sqlite3_open(file.c_str(), &db); }
    // SQLite refuses to close a connection that still has open statements, so Value finalizes its
    // statement before returning.
    ~OtherConnection() { sqlite3_close(db); }
    // Gives back SQLite's result code. The text may hold several statements, which run one after
    // another until one fails.
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // Reads the committed value as another process would see it. The key is bound up to its first
    // zero byte, no row gives an empty optional, and the bytes are copied out before the statement
    // is finalized, because SQLite's pointer is valid only until then.
    std::optional<std::string> Value(const std::string& key) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        std::optional<std::string> out;
        if (sqlite3_step(st) == SQLITE_ROW)
            out = std::string(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                              static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
    sqlite3* db = nullptr;
};
}  // namespace

TEST(KeyValueStore, WritesWhileAnotherProcessHoldsTheLockAreKeptAndCommittedLater) {
    const fs::path d = FreshDir("kvlock");
    const std::string file = (d / "prefs.sqlite").string();
    KeyValueStore kv;
    ASSERT_TRUE(kv.Open(file));
    ASSERT_TRUE(kv.SetString("old", "1"));
    // Stored before the lock is taken, so the deletion below has a real row to remove.
    ASSERT_TRUE(kv.SetString("gone", "x"));

    OtherConnection other(file);
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, and the inserted
    // row stays uncommitted until COMMIT.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE; INSERT INTO kv VALUES('theirs', 't');"), SQLITE_OK);
    // The write lock is held: every write is accepted, and reads see it at once.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(kv.SetString("save", "v" + std::to_string(i))) << kv.lastError();
    EXPECT_TRUE(kv.DeleteKey("gone"));
    EXPECT_EQ(kv.GetString("save"), "v7");
    EXPECT_FALSE(kv.HasKey("gone"));
    // Waiting changes are kept per key: the eight writes to "save" shrink to the last one, and the
    // deletion of "gone" is the second.
    EXPECT_EQ(kv.pendingCount(), 2u);
    EXPECT_FALSE(kv.RetryPending());

    ASSERT_EQ(other.Exec("COMMIT;"), SQLITE_OK);
    EXPECT_TRUE(kv.RetryPending());
    EXPECT_EQ(kv.pendingCount(), 0u);
    // Asked through the other connection, because the store would also answer from changes it has
    // not committed yet.
    EXPECT_EQ(other.Value("save"), "v7");
    EXPECT_FALSE(other.Value("gone").has_value());
    // The other side's row is still there: the retry applies the waiting keys and does not put
    // back an older state of the table.
    EXPECT_EQ(kv.GetString("theirs"), "t");

    // Kept writes are not lost at close either, once the lock is free by then.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE;"), SQLITE_OK);
    EXPECT_TRUE(kv.SetString("late", "L"));
    ASSERT_EQ(other.Exec("COMMIT;"), SQLITE_OK);
    // No RetryPending comes between the COMMIT and this call, so Close itself has to write what is
    // waiting.
    kv.Close();
    EXPECT_EQ(other.Value("late"), "L");
}

TEST(KeyValueStore, ADatabaseWithDamagedPagesIsMovedAsideAtOpenAndWritesWork) {
    const fs::path d = FreshDir("kvdamaged");
    const std::string file = (d / "prefs.sqlite").string();
    {
        KeyValueStore kv;
        ASSERT_TRUE(kv.Open(file));
        // 400 values of 300 bytes are about 120 kB, far beyond the 36864 bytes where the damage
        // below ends.
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(kv.SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26)));
        OtherConnection c(file);
        // Moves the logged pages into the main file and empties the log. Otherwise the good pages
        // could still be read from the log and hide the damage.
        ASSERT_EQ(c.Exec("PRAGMA wal_checkpoint(TRUNCATE);"), SQLITE_OK);
    }
    // Scribble over pages in the middle of the table; the header stays valid, so the file
    // still opens as a database.
    {
        // Opened for reading and writing, because output mode alone would cut the file to nothing.
        // The junk covers 24576 bytes from offset 12288.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        std::string junk(4096 * 6, '\x5a');
        f.seekp(4096 * 3);
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    LogCapture log;
    KeyValueStore kv;
    ASSERT_TRUE(kv.Open(file)) << kv.lastError();
    EXPECT_TRUE(kv.rebuilt());
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    // Writing all 400 keys reaches across the whole table, so a bad page carried over would make
    // one of the writes fail.
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(kv.SetString("key" + std::to_string(i), "new")) << i << kv.lastError();
    EXPECT_EQ(kv.GetString("key123"), "new");
    bool kept = false;
    for (const auto& e : fs::directory_iterator(d))
        kept = kept || e.path().filename().string().starts_with("prefs.sqlite.corrupt-");
    EXPECT_TRUE(kept);
}

TEST(AtomicFile, TwoProcessesWritingOneFileNeverFailOrTearIt) {
    const fs::path d = FreshDir("atomicrace");
    const std::string path = (d / "userData.json").string();
    constexpr int kWrites = 300;
    // Children are collected here and waited for later; waiting inside the fork loop would run the
    // writers one after the other.
    std::vector<pid_t> children;
    for (char letter : {'a', 'b'}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it neither goes on with the parent's remaining tests
        // nor flushes output buffered before the fork. Its exit code is the one result it hands
        // back.
        if (pid == 0) {
            // Both bodies have the same size and hold a single letter each, so a mixture shows in
            // the content even when the size is right.
            const std::string body(32768, letter);
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) failures += AtomicFile::Write(path, body) ? 0 : 1;
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code to trust, so WIFEXITED is asked first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    const std::string final = Slurp(path);
    ASSERT_EQ(final.size(), 32768u);
    EXPECT_TRUE(final == std::string(32768, 'a') || final == std::string(32768, 'b'));
    EXPECT_EQ(Entries(d).size(), 1u) << "temporary files left behind";
}

TEST(FolderLock, OneHolderAtATime) {
    const fs::path d = FreshDir("lock");
    // Not created beforehand, so the first Acquire also has to make the folder.
    const std::string folder = (d / "data").string();
    std::string error;
    bool busy = false;
    auto first = FolderLock::Acquire(folder, &error, &busy);
    ASSERT_TRUE(first) << error;
    // A second open of the lock file is another holder, as a second process would be.
    auto second = FolderLock::Acquire(folder, &error, &busy);
    // Refused even within one process. A POSIX record lock, which belongs to the process, would
    // have been granted here.
    EXPECT_FALSE(second);
    EXPECT_TRUE(busy);
    EXPECT_NE(error.find("another instance"), std::string::npos) << error;
    // Giving up the holder frees the folder, with no separate unlock call. The lock taken in the
    // next statement is a temporary and ends with it.
    first.reset();
    EXPECT_TRUE(FolderLock::Acquire(folder, &error, &busy)) << error;
    // A file where the folder should be.
    std::ofstream(d / "file") << "x";
    EXPECT_FALSE(FolderLock::Acquire((d / "file").string(), &error, &busy));
    // busy means held by someone else. Other failures have to report false, even though the flag
    // was true after the refusal above.
    EXPECT_FALSE(busy);
    EXPECT_FALSE(FolderLock::Acquire("", &error, &busy));
}
