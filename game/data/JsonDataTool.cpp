#include "data/JsonDataTool.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/KeyValueStore.h"

using engine::AtomicFile;
using engine::KeyValueStore;
using engine::Log;

namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view StripBom(std::string_view text) {
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    return text;
}

// A record is a few kilobytes; past this bound (or nested too deep) it is unreadable like
// any other damaged record.
constexpr std::size_t kMaxRecordBytes = 4u << 20;
// How much of an unreadable record goes into the log.
constexpr std::size_t kLoggedBytes = 4096;

// Parses a stored record text; nullopt (with `error`) unless it is a JSON object.
std::optional<nlohmann::ordered_json> ParseRecord(std::string_view text, std::string& error) {
    const std::string_view body = StripBom(text);
    auto j = engine::JsonText::ParseOrdered(body, &error, false, kMaxRecordBytes);
    if (j.is_discarded()) return std::nullopt;
    if (!j.is_object()) {
        error = "the record is not a JSON object";
        return std::nullopt;
    }
    return j;
}

// An unreadable text as it goes into the log: its size and its first bytes, so that a
// huge damaged file does not flood the log.
std::string Excerpt(std::string_view text) {
    if (text.size() <= kLoggedBytes) return std::string(text);
    return "(" + std::to_string(text.size()) + " bytes, the first " + std::to_string(kLoggedBytes) + ": " +
           std::string(text.substr(0, kLoggedBytes)) + "...)";
}

bool NoDataFolder(const std::string& path) {
    if (!engine::Device::persistentDataPath().empty()) return false;
    Log::Error("JsonDataTool: no data folder is set; " + path + " is neither read nor written");
    return true;
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}
// The keys of backups of the same file (its folder and name) kept under other paths.
std::vector<std::string> OtherBackupKeys(KeyValueStore& store, const std::string& path) {
    const std::filesystem::path p(path);
    const std::string suffix = "/" + p.parent_path().filename().string() + "/" + p.filename().string();
    std::vector<std::string> keys = store.KeysEndingWith(suffix);
    keys.erase(std::remove(keys.begin(), keys.end(), path), keys.end());
    return keys;
}
}  // namespace

std::string JsonDataTool::josnDir() { return engine::Device::persistentDataPath() + "/json"; }

std::string JsonDataTool::Serialize(const IData& record) {
    std::string text(kBom);
    text += record.ToJson().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return text;
}

bool JsonDataTool::WriteJson(const std::string& path, const IData& record) {
    if (NoDataFolder(path)) return false;
    const std::string text = Serialize(record);
    bool fileOk = true;
    std::error_code ec;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            Log::Error("JsonDataTool: cannot create the folder " + folder.string() + ": " + ec.message());
            fileOk = false;
        }
    }
    std::string error;
    if (fileOk && !AtomicFile::Write(path, text, &error)) {
        Log::Error("JsonDataTool: cannot write " + path + ": " + error);
        fileOk = false;
    }
    KeyValueStore& store = KeyValueStore::Shared();
    const bool backupOk = store.SetString(path, text);
    if (!backupOk) Log::Error("JsonDataTool: cannot write the backup of " + path + ": " + store.lastError());
    if (!fileOk && backupOk) {
        // The file on disk is now older than the backup; without it the next start reads the
        // backup instead of silently going back to the old file.
        if (std::filesystem::remove(path, ec))
            Log::Info("JsonDataTool: removed the outdated " + path + "; the backup holds the record");
    }
    return fileOk && backupOk;
}

JsonDataTool::Loaded JsonDataTool::Load(const std::string& path) {
    Loaded out;
    if (NoDataFolder(path)) {
        lastSource_ = Source::Defaults;
        return out;
    }
    std::string readError;
    bool missing = false;
    const std::optional<std::string> fileText = AtomicFile::Read(path, &readError, &missing);

    std::string failure;  // why the file was not usable
    if (fileText) {
        std::string parseError;
        if (auto doc = ParseRecord(*fileText, parseError)) {
            lastSource_ = Source::File;
            out.document = std::move(doc);
            // A key-value store that was rebuilt (damaged) or lost has no backup: the good
            // file refills it at once.
            KeyValueStore& store = KeyValueStore::Shared();
            if (store.IsOpen() && !store.HasKey(path) && store.lastError().empty()) {
                if (store.SetString(path, *fileText))
                    Log::Info("JsonDataTool: the backup of " + path + " was rebuilt from the file");
                else
                    Log::Error("JsonDataTool: cannot rebuild the backup of " + path + ": " + store.lastError());
            }
            // Backups kept under the paths of the folder before it moved are older than
            // this good record: they go, so that a later restore cannot pick one of them.
            if (store.IsOpen() && store.HasKey(path))
                for (const std::string& key : OtherBackupKeys(store, path)) store.DeleteKey(key);
            return out;
        }
        failure = parseError;
        Log::Info(failure + " 错误的字符串解析 :\n" + Excerpt(*fileText));
    } else if (!missing) {
        failure = readError;
        Log::Info(failure + " 错误的字符串解析 :\n");
    }

    KeyValueStore& store = KeyValueStore::Shared();
    std::optional<std::string> backup = store.GetString(path);
    if (!backup && store.IsOpen() && store.lastError().empty()) {
        // The store lives in the data folder, so a backup of this file kept under another
        // path was written by this folder before it was moved (or spelt otherwise).
        for (const std::string& key : OtherBackupKeys(store, path)) {
            if ((backup = store.GetString(key))) {
                Log::Info("JsonDataTool: no backup under " + path + "; using the one kept under " + key);
                break;
            }
        }
    }
    if (!backup && (!store.IsOpen() || !store.lastError().empty()))
        Log::Error("JsonDataTool: cannot read the backup of " + path + ": " +
                   (store.lastError().empty() ? std::string("the key-value store is not open") : store.lastError()));
    const std::string backupText = backup.value_or("");
    if (!missing) Log::Info(failure + Excerpt(backupText));

    // The unusable file is kept for inspection; the record is rebuilt from the backup or
    // from defaults and written afresh.
    if (!missing) {
        std::string error;
        const std::string aside = AtomicFile::KeepAside(path, &error);
        if (!aside.empty())
            Log::Info("JsonDataTool: kept the unreadable " + path + " as " + aside);
        else
            Log::Error("JsonDataTool: cannot move the unreadable " + path + " aside: " + error);
    }

    out.rewrite = true;
    if (!backupText.empty()) {
        std::string parseError;
        if (auto doc = ParseRecord(backupText, parseError)) {
            Log::Info("JsonDataTool: " + path + (missing ? " is missing" : " is unreadable") +
                      ", restored from the backup");
            lastSource_ = Source::Backup;
            out.document = std::move(doc);
            return out;
        }
        Log::Info("JsonDataTool: the backup of " + path + " is unreadable too (" + parseError + "), using defaults");
        const std::string asideKey = path + ".corrupt-" + Stamp();
        if (!store.SetString(asideKey, backupText))
            Log::Error("JsonDataTool: cannot keep the unreadable backup: " + store.lastError());
    } else if (!missing) {
        Log::Info("JsonDataTool: no backup of " + path + ", using defaults");
    }
    lastSource_ = Source::Defaults;
    return out;
}
