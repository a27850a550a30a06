/*
 * Holds the beat maps of the built-in asset and of imported songs, and converts the former to and
 * from JSON. songConfigArr owns the asset's maps, while songConfigDic only points into it, so each
 * change to the array has to be followed by a rebuild of the index. Lookups try the asset first
 * and the imported maps second. For authoring, InitConfigList has to size the array before
 * ConvertConfigData can fill its slots.
 */
#include "data/SongConfigScriptableObject.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Number.h"
#include "engine/resources/Resources.h"

using engine::Log;

namespace {
// The double that prints as the float's shortest text: 1.2f is written "1.2", not
// "1.2000000476837158", and reads back to the same float.
double Shortest(float v) { return engine::Number::ParseDouble(engine::Number::Format(v)).value_or(v); }
}  // namespace

SongConfigScriptableObject& SongConfigScriptableObject::Instance() {
    if (!instance) {
        // The object is stored before loading, so a missing or unreadable asset is logged once and
        // later calls return the same object without maps.
        instance = std::make_unique<SongConfigScriptableObject>();
        auto text = engine::Resources::LoadText(kAssetPath);
        std::string error;
        if (!text) {
            Log::Error(std::string("the path obj is null, check the path") + kAssetPath);
        } else if (!instance->FromJsonText(*text, error)) {
            Log::Error(std::string("the beat maps of ") + kAssetPath + " are unreadable: " + error);
        }
    }
    return *instance;
}

const std::vector<SongConfig>* SongConfigScriptableObject::GetSongConfigByID(int songID) const {
    auto it = songConfigDic.find(songID);
    if (it == songConfigDic.end()) {
        // The returned pointer refers to storage owned by this object; for an imported song it
        // ends with RemoveImportedMap.
        if (auto imp = importedMaps_.find(songID); imp != importedMaps_.end()) return &imp->second;
        Log::Error("the id is not in the dic" + std::to_string(songID));
        return nullptr;
    }
    return it->second;
}

bool SongConfigScriptableObject::SetImportedMap(int songID, std::vector<SongConfig> entries) {
    // Refusing the asset's ids matters because lookup would find the asset's map first and the
    // imported one would stay hidden.
    if (songConfigDic.count(songID)) return false;
    importedMaps_[songID] = std::move(entries);
    return true;
}

void SongConfigScriptableObject::RemoveImportedMap(int songID) { importedMaps_.erase(songID); }

void SongConfigScriptableObject::InitConfigList(int length) {
    // The index goes first because its pointers would dangle once the array is emptied.
    songConfigDic.clear();
    songConfigArr.clear();
    songConfigArr.resize(static_cast<std::size_t>(std::max(0, length)));
}

void SongConfigScriptableObject::ConvertConfigData(int index, int id, std::vector<SongConfig> arr) {
    // An index outside the size set by InitConfigList is ignored; the array never grows here.
    if (index < 0 || static_cast<std::size_t>(index) >= songConfigArr.size()) return;
    songConfigArr[static_cast<std::size_t>(index)] = SongCSVConfig(id, std::move(arr));
    InitSongConfigDic();
}

void SongConfigScriptableObject::InitSongConfigDic() {
    songConfigDic.clear();
    // The first map of an id wins; the tool never writes an id twice.
    for (const SongCSVConfig& song : songConfigArr) songConfigDic.emplace(song.songID, &song.songConfigArr);
}

std::string SongConfigScriptableObject::ToJsonText() const {
    // One song per line keeps the asset diffable; each entry is a row in column order,
    // which halves the text against one object per entry.
    std::string out = "{\"columns\": [\"id\", \"time\", \"type\", \"pos_x\", \"other\"],\n\"songConfigArr\": [\n";
    for (std::size_t s = 0; s < songConfigArr.size(); ++s) {
        const SongCSVConfig& song = songConfigArr[s];
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        // The order of the five values must match the positions FromJsonText reads; the "columns"
        // line is not consulted when reading.
        for (const SongConfig& e : song.songConfigArr)
            entries.push_back({e.id, Shortest(e.time), e.type, Shortest(e.pos_x), e.other});
        nlohmann::ordered_json obj = {{"songID", song.songID}, {"songConfigArr", std::move(entries)}};
        out += obj.dump();
        out += s + 1 < songConfigArr.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    return out;
}

bool SongConfigScriptableObject::FromJsonText(const std::string& text, std::string& error) {
    std::string parseError;
    auto json = engine::JsonText::Parse(text, &parseError);
    if (json.is_discarded() || !json.is_object()) {
        error = json.is_discarded() ? parseError : "not a JSON object";
        return false;
    }
    auto arr = json.find("songConfigArr");
    if (arr == json.end() || !arr->is_array()) {
        error = "no songConfigArr array";
        return false;
    }
    // Songs are collected in a local array, so malformed text leaves the current maps and their
    // index untouched.
    std::vector<SongCSVConfig> songs;
    songs.reserve(arr->size());
    try {
        for (const auto& song : *arr) {
            SongCSVConfig map;
            // at() throws on a missing key and get() on a wrong type; the handler below turns both
            // into the error text.
            map.songID = song.at("songID").get<int>();
            const auto& entries = song.at("songConfigArr");
            map.songConfigArr.reserve(entries.size());
            for (const auto& e : entries) {
                if (!e.is_array() || e.size() != 5)
                    throw std::invalid_argument("an entry is not [id, time, type, pos_x, other]");
                SongConfig c;
                c.id = e[0].get<int>();
                c.time = e[1].get<float>();
                c.type = e[2].get<std::string>();
                c.pos_x = e[3].get<float>();
                c.other = e[4].get<int>();
                map.songConfigArr.push_back(std::move(c));
            }
            songs.push_back(std::move(map));
        }
    } catch (const std::exception& ex) {
        error = ex.what();
        return false;
    }
    // The move frees the old maps that songConfigDic still points to, so the index must be rebuilt
    // before any lookup. Imported maps are kept.
    songConfigArr = std::move(songs);
    InitSongConfigDic();
    return true;
}
