#pragma once
// Every song's beat map, in the one built-in asset "Config/SongConfig" (JSON written by
// the songconfig tool from the per-song tables of content/beatmaps). Loaded on the first
// Instance() and kept for the whole run; callers read the asset's own entry arrays.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/SongConfig.h"

class SongConfigScriptableObject {
public:
    static constexpr const char* kAssetPath = "Config/SongConfig";

    // The loaded asset; loads it on first use.
    static SongConfigScriptableObject& Instance();
    static bool HasInstance() { return instance != nullptr; }
    // Tests only: forget the loaded asset.
    static void ResetForTests() { instance.reset(); }

    // The song's entries, or nullptr with "the id is not in the dic" + id.
    const std::vector<SongConfig>* GetSongConfigByID(int songID) const;
    const std::vector<SongCSVConfig>& SongConfigArr() const { return songConfigArr; }
    // The maps of imported songs, kept beside the asset's (whose entries never move).
    // Setting replaces an imported song's map; ids of the asset are refused.
    bool SetImportedMap(int songID, std::vector<SongConfig> entries);
    void RemoveImportedMap(int songID);

    // Authoring (the songconfig tool): drop the maps and make room for `length` songs;
    // store song `id`'s entries at `index`.
    void InitConfigList(int length);
    void ConvertConfigData(int index, int id, std::vector<SongConfig> arr);

    // The asset's JSON form: {"columns": ["id","time","type","pos_x","other"],
    // "songConfigArr": [{"songID": 1004, "songConfigArr": [[1, 0.5, "c1", 0.0, 0], ...]}, ...]}.
    std::string ToJsonText() const;
    // Replaces the maps with those of `text`; false (and `error` set) when malformed.
    bool FromJsonText(const std::string& text, std::string& error);

private:
    void InitSongConfigDic();

    static inline std::unique_ptr<SongConfigScriptableObject> instance;
    std::vector<SongCSVConfig> songConfigArr;
    std::unordered_map<int, const std::vector<SongConfig>*> songConfigDic;
    std::unordered_map<int, std::vector<SongConfig>> importedMaps_;
};
