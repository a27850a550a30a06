#pragma once
// Writes and reads the game's JSON records. A record lives in a pretty-printed UTF-8 file
// (with a byte-order mark) under the writable data folder, and the same text is kept in
// the engine's key-value store under the file's full path as a backup.
//
// Reading never throws away a good copy: a missing or unreadable file falls back to the
// backup (and the file is restored from it); defaults are written only when neither copy
// is usable. An unreadable file is moved aside under a timestamped name, never overwritten.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The base of the records JsonDataTool handles.
class IData {
public:
    virtual ~IData() = default;
    virtual nlohmann::ordered_json ToJson() const = 0;
    // Members missing from `j` keep their current values; unknown members are ignored.
    virtual void FromJson(const nlohmann::ordered_json& j) = 0;
};

class JsonDataTool {
public:
    // The folder of the game's JSON files: the writable data folder + "/json".
    static std::string josnDir();

    // The record's text as stored: UTF-8 byte-order mark + pretty-printed JSON.
    static std::string Serialize(const IData& record);

    // Writes the file atomically, then the backup (also when the file write failed).
    // Returns true when both copies were written.
    static bool WriteJson(const std::string& path, const IData& record);

    template <class T>
    static T ReadJson(const std::string& path) {
        T record;
        const Loaded loaded = Load(path);
        if (loaded.document) record.FromJson(*loaded.document);
        if (loaded.rewrite) WriteJson(path, record);
        return record;
    }

    // How the last ReadJson went (for tests and the run report).
    enum class Source { File, Backup, Defaults };
    static Source LastSource() { return lastSource_; }

private:
    struct Loaded {
        std::optional<nlohmann::ordered_json> document;  // none: use the defaults
        bool rewrite = false;                            // write the result back at once
    };
    static Loaded Load(const std::string& path);
    static inline Source lastSource_ = Source::Defaults;
};
