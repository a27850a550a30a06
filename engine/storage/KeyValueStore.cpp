#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Number.h"
#include "engine/platform/Device.h"
#include "engine/storage/AtomicFile.h"

namespace engine {

KeyValueStore::~KeyValueStore() { Close(); }

void KeyValueStore::FinalizeAll() {
    for (sqlite3_stmt** s : {&upsert_, &select_, &delete_}) {
        if (*s) sqlite3_finalize(*s);
        *s = nullptr;
    }
}

void KeyValueStore::Close() {
    std::lock_guard lock(mutex_);
    FinalizeAll();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool KeyValueStore::Fail(const char* what) {
    lastError_ = std::string(what) + " (" + path_ + "): " + (db_ ? sqlite3_errmsg(db_) : "no database");
    return false;
}

bool KeyValueStore::OpenOnce(const std::string& file, int& code) {
    code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
    if (code != SQLITE_OK) {
        Fail("cannot open the key-value store");
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID;";
    code = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        code = sqlite3_extended_errcode(db_);
        Fail("cannot prepare the key-value store");
        Close();
        return false;
    }
    return true;
}

bool KeyValueStore::Open(const std::string& file) {
    std::lock_guard lock(mutex_);
    Close();
    path_ = file;
    lastError_.clear();
    std::error_code ec;
    const auto folder = std::filesystem::path(file).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    int code = SQLITE_OK;
    if (OpenOnce(file, code)) return true;
    const int primary = code & 0xff;
    if (primary != SQLITE_NOTADB && primary != SQLITE_CORRUPT) {
        Log::Error("key-value store: " + lastError_);
        return false;
    }
    // Not a database: keep the damaged file for inspection and start a fresh one.
    std::string error;
    const std::string aside = AtomicFile::KeepAside(file, &error);
    Log::Error("key-value store: " + lastError_ + (aside.empty() ? "; " + error : "; moved aside to " + aside));
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(file + suffix, ec);
    if (aside.empty() || !OpenOnce(file, code)) {
        Log::Error("key-value store: " + lastError_);
        return false;
    }
    return true;
}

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

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = Prepared(upsert_,
                                "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!st) return Fail("cannot write to the key-value store");
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return Fail("cannot write to the key-value store");
    lastError_.clear();
    return true;
}

std::optional<std::string> KeyValueStore::GetString(std::string_view key) {
    std::lock_guard lock(mutex_);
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
        out = std::string(p ? p : "", static_cast<size_t>(n));
        lastError_.clear();
    } else if (rc == SQLITE_DONE) {
        lastError_.clear();
    } else {
        Fail("cannot read the key-value store");
    }
    sqlite3_reset(st);
    return out;
}

bool KeyValueStore::SetInt(std::string_view key, std::int64_t value) { return SetString(key, std::to_string(value)); }

bool KeyValueStore::SetFloat(std::string_view key, double value) { return SetString(key, Number::Format(value)); }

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

bool KeyValueStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = Prepared(delete_, "DELETE FROM kv WHERE key = ?1");
    if (!st) return Fail("cannot delete from the key-value store");
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return Fail("cannot delete from the key-value store");
    lastError_.clear();
    return true;
}

KeyValueStore& KeyValueStore::Shared() {
    static KeyValueStore store;
    const std::string want = (std::filesystem::path(Device::persistentDataPath()) / kFileName).string();
    if (!store.IsOpen() || store.path() != want) store.Open(want);
    return store;
}

}  // namespace engine
