#include "data/ImportedSongs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "data/SongCommonData.h"
#include "data/SongConfigScriptableObject.h"
#include "data/SongList.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/storage/AtomicFile.h"

namespace fs = std::filesystem;
using engine::Log;

namespace {

nlohmann::ordered_json ToJson(const ImportedSong& s) {
    return {{"id", s.id},   {"title", s.title}, {"artist", s.artist}, {"seconds", s.seconds},
            {"bpm", s.bpm}, {"level", s.level}, {"hash", s.hash},     {"source", s.source}};
}

bool FromJson(const nlohmann::json& j, ImportedSong* s) {
    try {
        s->id = j.at("id").get<int>();
        s->title = j.at("title").get<std::string>();
        s->artist = j.value("artist", std::string());
        s->seconds = j.at("seconds").get<double>();
        s->bpm = j.at("bpm").get<double>();
        s->level = j.at("level").get<std::string>();
        s->hash = j.at("hash").get<std::string>();
        s->source = j.value("source", std::string());
    } catch (const std::exception&) {
        return false;
    }
    // The record is outside data like the tags it was made from: its texts are cleaned the
    // same way (a damaged or edited record must not put a page of text in a row).
    s->title = SongImport::CleanText(s->title);
    s->artist = SongImport::CleanText(s->artist);
    s->source = SongImport::CleanText(s->source);
    if (s->title.empty()) s->title = SongImport::TitleFromFileName(s->source);
    // The hash names a cache file: only its own alphabet.
    const bool hashOk = !s->hash.empty() && s->hash.find_first_not_of("0123456789abcdef-") == std::string::npos;
    return SongListManager::IsImportedId(s->id) && hashOk && !s->title.empty();
}

int LevelTextId(const std::string& level) {
    if (level == "Easy") return 63;
    if (level == "Hard") return 65;
    return 64;
}

}  // namespace

std::string ImportedSongs::CacheDir() { return engine::Device::persistentDataPath() + "/" + kCacheFolder; }

std::string ImportedSongs::RecordPath() const { return engine::Device::persistentDataPath() + "/" + kRecordFile; }

SongList ImportedSongs::RowFor(const ImportedSong& song) {
    SongList row;
    row.id = song.id;
    row.name = song.title;
    row.author = song.artist;
    row.goldNum = 0;
    row.lockState = 0;  // free: owned without a record
    row.icon = kCover;
    row.bpm = static_cast<int>(std::lround(song.bpm));
    row.level = song.level;
    row.levelId = LevelTextId(song.level);
    row.isDownload = 1;  // its music lives in the data folder's mp3/
    row.label = kBadge;
    row.sceneId = "1|2|3|4|5|6|7";
    return row;
}

void ImportedSongs::Init() {
    bool missing = false;
    std::string error;
    const std::string path = RecordPath();
    auto text = engine::AtomicFile::Read(path, &error, &missing);
    if (!text) {
        if (!missing) Log::Error("importedSongs: cannot read " + path + ": " + error);
        return;
    }
    const auto j = engine::JsonText::Parse(*text, &error);
    if (j.is_discarded() || !j.is_object() || !j.contains("songs") || !j["songs"].is_array()) {
        const std::string aside = engine::AtomicFile::KeepAside(path);
        Log::Error("importedSongs: the record is unreadable, kept as " + aside);
        return;
    }
    // The next id is kept within the range of imported ids: a damaged one past it would
    // leave no id for any later import.
    if (auto n = j.find("nextId"); n != j.end() && n->is_number_integer()) {
        const auto next = n->get<long long>();
        if (next >= SongListManager::kFirstImportedId && next <= SongListManager::kLastImportedId + 1LL)
            nextId_ = std::max(nextId_, static_cast<int>(next));
        else
            Log::Error("importedSongs: the next id " + std::to_string(next) + " in " + path +
                       " is out of range, ignoring it");
    }
    for (const auto& item : j["songs"]) {
        ImportedSong song;
        if (!FromJson(item, &song)) {
            Log::Error("importedSongs: skipping a malformed entry: " + item.dump());
            continue;
        }
        // Even a song left out below keeps its id from being given again: results saved
        // under it must never pass to another song.
        nextId_ = std::max(nextId_, song.id + 1);
        // The map comes from the cache the import wrote; without it or the music the song
        // cannot be played and is left out (and dropped at the next change).
        SongAnalysis cached;
        std::error_code ec;
        if (!fs::is_regular_file(SongCommonData::LocalPath(song.id), ec) ||
            !SongImport::LoadCached(CacheDir(), song.hash, &cached)) {
            Log::Error("importedSongs: song " + std::to_string(song.id) + " (" + song.title +
                       ") has lost its music or map, leaving it out");
            continue;
        }
        if (Register(song, cached.entries)) songs_.push_back(std::move(song));
    }
    Log::Info("importedSongs: " + std::to_string(songs_.size()) + " imported songs");
}

void ImportedSongs::RegisterAgain() {
    std::vector<ImportedSong> kept;
    for (const auto& song : songs_) {
        SongAnalysis cached;
        if (SongImport::LoadCached(CacheDir(), song.hash, &cached) && Register(song, cached.entries))
            kept.push_back(song);
    }
    songs_ = std::move(kept);
}

bool ImportedSongs::Register(const ImportedSong& song, const std::vector<SongConfig>& entries) {
    if (!SongListManager::Instance().AddImported(RowFor(song))) {
        Log::Error("importedSongs: the id " + std::to_string(song.id) + " is taken");
        return false;
    }
    if (!SongConfigScriptableObject::Instance().SetImportedMap(song.id, entries)) {
        SongListManager::Instance().RemoveImported(song.id);
        Log::Error("importedSongs: the id " + std::to_string(song.id) + " has a built-in map");
        return false;
    }
    return true;
}

const ImportedSong* ImportedSongs::Find(int id) const {
    for (const auto& s : songs_)
        if (s.id == id) return &s;
    return nullptr;
}

const ImportedSong* ImportedSongs::FindByHash(const std::string& hash) const {
    for (const auto& s : songs_)
        if (s.hash == hash) return &s;
    return nullptr;
}

bool ImportedSongs::WriteRecord(std::string* error) const {
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (const auto& s : songs_) arr.push_back(ToJson(s));
    const nlohmann::ordered_json j = {{"version", 1}, {"nextId", nextId_}, {"songs", std::move(arr)}};
    std::error_code ec;
    fs::create_directories(fs::path(RecordPath()).parent_path(), ec);
    return engine::AtomicFile::Write(RecordPath(), j.dump(1), error);
}

int ImportedSongs::Add(const SongAnalysis& a, const std::string& sourcePath, std::string* error) {
    if (!a.ok() || a.entries.empty()) {
        *error = "nothing to add";
        return 0;
    }
    if (const ImportedSong* same = FindByHash(a.hash)) return same->id;
    // Ids are never given twice (the record keeps the next one), so nothing left of a
    // removed or lost song, results in a save copy for one, can reach a new song.
    int id = std::max(nextId_, SongListManager::kFirstImportedId);
    for (const auto& s : songs_) id = std::max(id, s.id + 1);
    const SongListManager& catalogue = SongListManager::Instance();
    while (id <= SongListManager::kLastImportedId && catalogue.Find(id)) ++id;
    if (id > SongListManager::kLastImportedId) {
        *error = "no free song id";
        return 0;
    }
    ImportedSong song;
    song.id = id;
    song.title = a.title;
    song.artist = a.artist;
    song.seconds = a.seconds;
    song.bpm = a.bpm;
    song.level = a.level;
    song.hash = a.hash;
    song.source = SongImport::FileName(sourcePath);

    const std::string music = SongCommonData::LocalPath(id);
    std::error_code ec;
    fs::create_directories(fs::path(music).parent_path(), ec);
    if (!engine::AtomicFile::Write(music, a.bytes, error)) return 0;
    if (!Register(song, a.entries)) {
        fs::remove(music, ec);
        *error = "the id is taken";
        return 0;
    }
    songs_.push_back(song);
    const int nextBefore = nextId_;
    nextId_ = id + 1;
    if (!WriteRecord(error)) {
        nextId_ = nextBefore;
        songs_.pop_back();
        SongListManager::Instance().RemoveImported(id);
        SongConfigScriptableObject::Instance().RemoveImportedMap(id);
        fs::remove(music, ec);
        return 0;
    }
    Log::Info("importedSongs: added " + std::to_string(id) + " \"" + song.title + "\" from " + song.source);
    return id;
}

bool ImportedSongs::Remove(int id) {
    auto it = std::find_if(songs_.begin(), songs_.end(), [id](const ImportedSong& s) { return s.id == id; });
    if (it == songs_.end()) return false;
    const ImportedSong gone = *it;
    const auto index = it - songs_.begin();
    songs_.erase(it);
    std::string error;
    if (!WriteRecord(&error)) {
        // The record still lists it: keep the song whole rather than half removed.
        songs_.insert(songs_.begin() + index, gone);
        Log::Error("importedSongs: cannot remove " + std::to_string(id) + ": " + error);
        return false;
    }
    SongListManager::Instance().RemoveImported(id);
    SongConfigScriptableObject::Instance().RemoveImportedMap(id);
    std::error_code ec;
    fs::remove(SongCommonData::LocalPath(id), ec);
    UserDataCtrl::Instance().ForgetSong(id);
    Log::Info("importedSongs: removed " + std::to_string(id) + " \"" + gone.title + "\"");
    return true;
}
