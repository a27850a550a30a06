#pragma once
// The engine's persistent key-value store: one SQLite database file in the writable data
// folder, in write-ahead-log mode with synchronous=NORMAL, so every write is one committed
// transaction that survives a crash of the process. Keys and values are bound as statement
// parameters, never pasted into SQL. Main thread only (a mutex guards the connection anyway).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    KeyValueStore() = default;
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens or creates the database at `file`. A file that is not a database (or is
    // damaged beyond opening) is moved aside and a fresh one created.
    bool Open(const std::string& file);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    // The last failure's description (empty after a success).
    const std::string& lastError() const { return lastError_; }

    // Each setter is one transaction; false (with lastError) when it did not commit.
    bool SetString(std::string_view key, std::string_view value);
    bool SetInt(std::string_view key, std::int64_t value);
    bool SetFloat(std::string_view key, double value);
    std::optional<std::string> GetString(std::string_view key);
    std::int64_t GetInt(std::string_view key, std::int64_t fallback = 0);
    double GetFloat(std::string_view key, double fallback = 0.0);
    bool HasKey(std::string_view key);
    bool DeleteKey(std::string_view key);

    // The app's store: kFileName in Device::persistentDataPath(), opened on first use and
    // reopened when that folder changes (tests point it at fresh folders).
    static KeyValueStore& Shared();

private:
    bool OpenOnce(const std::string& file, int& code);
    bool Fail(const char* what);
    sqlite3_stmt* Prepared(sqlite3_stmt*& slot, const char* sql);
    void FinalizeAll();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    std::string path_;
    std::string lastError_;
    std::recursive_mutex mutex_;  // guards db_ and the prepared statements
};

}  // namespace engine
