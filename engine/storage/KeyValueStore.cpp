/*
 * Keeps string pairs in one SQLite table and holds in memory the writes that another process's
 * lock turns away. Setters and deletes go through Write, which drains pending_ first, then runs
 * Apply, and on a busy result stores the write and registers the retrier with the frame loop.
 * Reads look in pending_ before the table, so a caller sees its own kept writes. Damage found by
 * OpenOnce or by a write leads to Rebuild. The mutex has to be recursive, since Open calls Close
 * and Close calls RetryPending with it already held.
 */
#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Number.h"
#include "engine/platform/Device.h"
#include "engine/storage/AtomicFile.h"

namespace engine {

namespace {
constexpr int kRetryOrder = 900;        // after the game's updates
constexpr double kRetryInterval = 0.5;  // seconds between retries of kept writes
constexpr int kOpenBusyMs = 200;        // opening may wait this long for a lock; writes never wait
constexpr int kCloseBusyMs = 1000;      // the last try of kept writes at close

// Reads the steady clock, so a change of the system time neither stalls nor hurries the retries.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Extended result codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, SQLITE_BUSY.
bool IsBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Only these two codes let a database be replaced; a full disk or a missing permission must leave
// the file where it is.
bool IsDamaged(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}
}  // namespace

KeyValueStore::KeyValueStore() : retrier_(std::make_unique<Retrier>()) { retrier_->owner = this; }

// The frame loop was handed a raw pointer to the retrier, so it is taken out before retrier_ is
// destroyed.
KeyValueStore::~KeyValueStore() {
    FrameLoop::RemoveSubsystem(retrier_.get());
    Close();
}

void KeyValueStore::Retrier::Update() {
    const double now = WallSeconds();
    if (now - lastTry < kRetryInterval) return;
    lastTry = now;
    // True means nothing is waiting, so the retrier takes itself off the frame loop; the next kept
    // write in Write registers it again.
    if (owner->RetryPending()) FrameLoop::RemoveSubsystem(this);
}

// Statements belong to one connection and must go before it closes: sqlite3_close_v2 would
// otherwise keep the connection alive behind them. The null slots make Prepared compile them
// afresh for the next connection.
void KeyValueStore::FinalizeAll() {
    for (sqlite3_stmt** s : {&upsert_, &select_, &delete_}) {
        if (*s) sqlite3_finalize(*s);
        *s = nullptr;
    }
}

void KeyValueStore::CloseConnection() {
    FinalizeAll();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void KeyValueStore::Close() {
    std::lock_guard lock(mutex_);
    if (db_ && !pending_.empty()) {
        // RetryPending stops at the first busy result, so a lock that stays held delays closing by
        // about one second in total, not one second per kept write.
        sqlite3_busy_timeout(db_, kCloseBusyMs);
        RetryPending();
        if (!pending_.empty())
            Log::Error("key-value store: " + std::to_string(pending_.size()) + " write(s) to " + path_ +
                       " dropped: the database stayed locked by another process");
    }
    pending_.clear();
    FrameLoop::RemoveSubsystem(retrier_.get());
    CloseConnection();
}

// Reads the message from the live connection, so it has to run before CloseConnection. The
// constant false lets callers fail and return in one statement.
bool KeyValueStore::Fail(const char* what) {
    lastError_ = std::string(what) + " (" + path_ + "): " + (db_ ? sqlite3_errmsg(db_) : "no database");
    return false;
}

bool KeyValueStore::OpenOnce(const std::string& file, int& code) {
    // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so each use of db_
    // must happen under mutex_.
    code =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still hand back a handle, which supplies the error text and then has to be
    // closed.
    if (code != SQLITE_OK) {
        Fail("cannot open the key-value store");
        CloseConnection();
        return false;
    }
    sqlite3_busy_timeout(db_, kOpenBusyMs);
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID;";
    // SQLite reads the file lazily: one that is not a database usually passes the open and is
    // first noticed here, as SQLITE_NOTADB.
    code = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        code = sqlite3_extended_errcode(db_);
        Fail("cannot prepare the key-value store");
        CloseConnection();
        return false;
    }
    // A database can open and still hold damaged pages, which would fail writes later:
    // a quick check now, while it can still be replaced before anything relies on it.
    std::string verdict;
    // The check yields one row at most, either "ok" or the first problem found, and the callback
    // copies it into verdict. If no row arrives, verdict stays empty and counts as damage.
    code = sqlite3_exec(
        db_, "PRAGMA quick_check(1)",
        [](void* out, int n, char** values, char**) {
            if (n > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
            return 0;
        },
        &verdict, nullptr);
    if (code != SQLITE_OK || verdict != "ok") {
        lastError_ = "the key-value store " + file + " is damaged (" +
                     (code != SQLITE_OK ? std::string(sqlite3_errmsg(db_)) : verdict) + ")";
        // Decides between keeping and replacing the file. A check that could not run, say for a
        // lock or an I/O error, keeps its own code and Open leaves the file alone; a bad verdict
        // or a damage code becomes SQLITE_CORRUPT, which sends Open to Rebuild. The code is read
        // before the connection closes.
        code = code != SQLITE_OK && !IsDamaged(sqlite3_extended_errcode(db_)) ? sqlite3_extended_errcode(db_)
                                                                              : SQLITE_CORRUPT;
        CloseConnection();
        return false;
    }
    sqlite3_busy_timeout(db_, 0);  // writes never wait: a lock keeps them for later
    return true;
}

// Both callers pass lastError_ itself as `why`, so it has to be logged before OpenOnce can
// overwrite it. The connection closes first so that no open handle follows the file to its new
// name.
bool KeyValueStore::Rebuild(const std::string& why) {
    CloseConnection();
    std::string error;
    const std::string aside = AtomicFile::KeepAside(path_, &error);
    Log::Error("key-value store: " + why + (aside.empty() ? "; " + error : "; moved aside to " + aside));
    std::error_code ec;
    // These side files belong to the old database; a leftover log must not be met by the fresh
    // one.
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
    int code = SQLITE_OK;
    // When the file could not be moved, it still occupies the path, so no new database is tried
    // there.
    if (aside.empty() || !OpenOnce(path_, code)) {
        Log::Error("key-value store: " + lastError_);
        return false;
    }
    rebuilt_ = true;
    lastError_.clear();
    return true;
}

bool KeyValueStore::Open(const std::string& file) {
    std::lock_guard lock(mutex_);
    // Comes before path_ changes, so kept writes get their last try against the old database and
    // an error names the old file.
    Close();
    path_ = file;
    lastError_.clear();
    rebuilt_ = false;
    std::error_code ec;
    const auto folder = std::filesystem::path(file).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    int code = SQLITE_OK;
    if (OpenOnce(file, code)) return true;
    if (!IsDamaged(code)) {
        Log::Error("key-value store: " + lastError_);
        return false;
    }
    // Not a database, or a damaged one: keep it for inspection and start a fresh one.
    return Rebuild(lastError_);
}

// Compiles the statement on first use and caches it in `slot` for the life of the connection.
// Later calls reset it and clear the old bindings, so no value from an earlier call carries over.
// Null means no connection or a failed compile.
sqlite3_stmt* KeyValueStore::Prepared(sqlite3_stmt*& slot, const char* sql) {
    if (!db_) return nullptr;
    if (!slot && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
        slot = nullptr;
        return nullptr;
    }
    sqlite3_reset(slot);
    sqlite3_clear_bindings(slot);
    return slot;
}

int KeyValueStore::Apply(std::string_view key, const std::optional<std::string_view>& value) {
    sqlite3_stmt* st = value ? Prepared(upsert_,
                                        "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                                        "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
                             : Prepared(delete_, "DELETE FROM kv WHERE key = ?1");
    // Compiling reads the schema and can itself meet a lock; passing on SQLite's code lets Write
    // keep the value instead of failing.
    if (!st) return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value) sqlite3_bind_blob(st, 2, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) rc = sqlite3_extended_errcode(db_);
    sqlite3_reset(st);
    // A finished step reports SQLITE_DONE; it is mapped to SQLITE_OK so callers test a single
    // success code.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool KeyValueStore::RetryPending() {
    std::lock_guard lock(mutex_);
    if (!db_) return pending_.empty();
    // Each Apply commits by itself, and its entry is erased right after. Stopping at a lock
    // therefore leaves just the unwritten rest. Keys are unique in the map, so writing in key
    // order cannot change the outcome.
    for (auto it = pending_.begin(); it != pending_.end();) {
        const std::optional<std::string_view> value =
            it->second ? std::optional<std::string_view>(*it->second) : std::nullopt;
        const int rc = Apply(it->first, value);
        if (IsBusy(rc)) return false;  // still locked: every later one would be too
        // Any failure other than a lock is logged and the entry still erased, so it cannot block
        // those behind it. The final true thus means that nothing waits, not that everything was
        // stored.
        if (rc != SQLITE_OK) {
            Fail("cannot write a kept value to the key-value store");
            Log::Error("key-value store: " + lastError_);
        }
        it = pending_.erase(it);
    }
    return true;
}

bool KeyValueStore::Write(std::string_view key, std::optional<std::string_view> value, const char* what) {
    std::lock_guard lock(mutex_);
    if (!db_) return Fail(what);
    // Kept writes go first, so that this one cannot be overtaken by an older value.
    if (!pending_.empty()) RetryPending();
    // If older writes are still waiting, the new one is treated as busy without touching the
    // database and joins them.
    int rc = pending_.empty() ? Apply(key, value) : SQLITE_BUSY;
    if (IsDamaged(rc)) {
        Fail(what);
        // The fresh database gets this write at once; the second result then passes through the
        // same checks below.
        if (Rebuild(lastError_)) rc = Apply(key, value);
    }
    if (IsBusy(rc)) {
        if (pending_.empty())
            Log::Info("key-value store: " + path_ +
                      " is locked by another process; writes are kept and committed once it is free");
        // One entry per key, the latest wins: setting a key to 1 and then to 2 under a lock
        // commits only the 2. True is returned although nothing is on disk yet; pendingCount tells
        // the difference.
        pending_[std::string(key)] = value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
        FrameLoop::AddSubsystem(retrier_.get(), kRetryOrder);
        lastError_.clear();
        return true;
    }
    if (rc != SQLITE_OK) return Fail(what);
    lastError_.clear();
    return true;
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, value, "cannot write to the key-value store");
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    return Write(key, std::nullopt, "cannot delete from the key-value store");
}

std::optional<std::string> KeyValueStore::GetString(std::string_view key) {
    std::lock_guard lock(mutex_);
    // A kept delete holds nullopt, so the key reads as missing even while the table still has its
    // row.
    if (auto it = pending_.find(key); it != pending_.end()) {
        lastError_.clear();
        return it->second;
    }
    sqlite3_stmt* st = Prepared(select_, "SELECT value FROM kv WHERE key = ?1");
    if (!st) {
        Fail("cannot read the key-value store");
        return std::nullopt;
    }
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    std::optional<std::string> out;
    if (rc == SQLITE_ROW) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, 0));
        const int n = sqlite3_column_bytes(st, 0);
        // SQLite gives a null pointer for a zero-length blob; it becomes an empty string, which
        // still counts as found.
        out = std::string(p ? p : "", static_cast<size_t>(n));
        lastError_.clear();
    } else if (rc == SQLITE_DONE) {
        // A missing key is no error: nullopt with an empty lastError_ tells it apart from a failed
        // read.
        lastError_.clear();
    } else {
        Fail("cannot read the key-value store");
    }
    // After a row the statement is still active and would hold its read transaction open. The blob
    // pointer dies with the reset, hence the copy above.
    sqlite3_reset(st);
    return out;
}

bool KeyValueStore::SetInt(std::string_view key, std::int64_t value) { return SetString(key, std::to_string(value)); }

bool KeyValueStore::SetFloat(std::string_view key, double value) { return SetString(key, Number::Format(value)); }

// A missing key, a failed read and text that does not parse all give the fallback.
std::int64_t KeyValueStore::GetInt(std::string_view key, std::int64_t fallback) {
    const auto s = GetString(key);
    if (!s) return fallback;
    const auto v = Number::ParseInt64(*s);
    return v ? *v : fallback;
}

double KeyValueStore::GetFloat(std::string_view key, double fallback) {
    const auto s = GetString(key);
    if (!s) return fallback;
    const auto v = Number::ParseDouble(*s);
    return v ? *v : fallback;
}

bool KeyValueStore::HasKey(std::string_view key) { return GetString(key).has_value(); }

std::vector<std::string> KeyValueStore::KeysEndingWith(std::string_view suffix) {
    std::lock_guard lock(mutex_);
    std::set<std::string> keys;
    if (db_) {
        sqlite3_stmt* st = nullptr;
        // Compared with substr rather than LIKE, whose wildcards a key may hold.
        if (sqlite3_prepare_v2(db_, "SELECT key FROM kv WHERE length(key) >= ?2 AND substr(key, -?2) = ?1", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, suffix.data(), static_cast<int>(suffix.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, static_cast<int>(suffix.size()));
            while (sqlite3_step(st) == SQLITE_ROW)
                keys.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                             static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        }
        sqlite3_finalize(st);
    }
    // Lays the kept writes over the table's keys: a kept value adds its key, a kept delete removes
    // it. The set drops duplicates and supplies the order.
    for (const auto& [key, value] : pending_) {
        if (!std::string_view(key).ends_with(suffix)) continue;
        if (value)
            keys.insert(key);
        else
            keys.erase(key);
    }
    return {keys.begin(), keys.end()};
}

KeyValueStore& KeyValueStore::Shared() {
    static KeyValueStore store;
    if (Device::persistentDataPath().empty()) {
        // No data folder: never a database in the working folder or at the root.
        if (store.IsOpen()) store.Close();
        store.lastError_ = "no data folder is set";
        return store;
    }
    const std::string want = (std::filesystem::path(Device::persistentDataPath()) / kFileName).string();
    // A failed open leaves the store closed, so the next call tries again.
    if (!store.IsOpen() || store.path() != want) store.Open(want);
    return store;
}

}  // namespace engine
