#pragma once
// The engine's persistent key-value store: one SQLite database file in the writable data
// folder, in write-ahead-log mode with synchronous=NORMAL, so every write is one committed
// transaction that survives a crash of the process. Keys and values are bound as statement
// parameters, never pasted into SQL. Main thread only (a mutex guards the connection anyway).
//
// Writes never wait for the database: when another process holds its write lock, the
// write is kept in memory (reads see it at once) and committed by a later call or by the
// frame loop's retry, about twice a second, until the lock is free. A database that turns
// out damaged, at opening (a quick integrity check) or on a write, is moved aside and a
// fresh one made; its owner refills it.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/FrameLoop.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens or creates the database at `file`. A file that is not a database, is damaged
    // beyond opening or fails the integrity check is moved aside and a fresh one created
    // (rebuilt() then tells so).
    bool Open(const std::string& file);
    // Closes the database; writes still kept for a lock are tried once more first.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    // The last failure's description (empty after a success).
    const std::string& lastError() const { return lastError_; }
    // Whether the database was replaced by a fresh one since it was opened (damaged).
    bool rebuilt() const { return rebuilt_; }

    // Each setter is one transaction, or kept for a later one while another process holds
    // the database's lock; false (with lastError) when it failed otherwise.
    bool SetString(std::string_view key, std::string_view value);
    bool SetInt(std::string_view key, std::int64_t value);
    bool SetFloat(std::string_view key, double value);
    std::optional<std::string> GetString(std::string_view key);
    std::int64_t GetInt(std::string_view key, std::int64_t fallback = 0);
    double GetFloat(std::string_view key, double fallback = 0.0);
    bool HasKey(std::string_view key);
    bool DeleteKey(std::string_view key);
    // The keys that end with `suffix`, in key order (writes still waiting included).
    std::vector<std::string> KeysEndingWith(std::string_view suffix);

    // Writes waiting for the lock of another process.
    std::size_t pendingCount() const { return pending_.size(); }
    // Tries to commit the waiting writes without waiting; true when none is left.
    bool RetryPending();

    // The app's store: kFileName in Device::persistentDataPath(), opened on first use and
    // reopened when that folder changes (tests point it at fresh folders).
    static KeyValueStore& Shared();

private:
    struct Retrier : Subsystem {
        KeyValueStore* owner = nullptr;
        double lastTry = 0;
        const char* Name() const override { return "storage"; }
        void Update() override;
    };

    bool OpenOnce(const std::string& file, int& code);
    bool Rebuild(const std::string& why);
    bool Fail(const char* what);
    void CloseConnection();
    sqlite3_stmt* Prepared(sqlite3_stmt*& slot, const char* sql);
    void FinalizeAll();
    // Runs one write (value nullopt: delete); the SQLite result code.
    int Apply(std::string_view key, const std::optional<std::string_view>& value);
    bool Write(std::string_view key, std::optional<std::string_view> value, const char* what);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    std::string path_;
    std::string lastError_;
    bool rebuilt_ = false;
    std::map<std::string, std::optional<std::string>, std::less<>> pending_;  // nullopt: a delete
    std::unique_ptr<Retrier> retrier_;
    std::recursive_mutex mutex_;  // guards db_, the prepared statements and pending_
};

}  // namespace engine
