/*
 * Answers questions about songs from two stores: the rows of the CSV table in dic and the players'
 * imported rows in imported_. Find looks in the table first and then among the imports, and the
 * lookups of icon, cost, download state and scene build on it through GetSongByID, which logs a
 * miss. The lists, recommendations and random picks walk ReadData, so they choose among table rows
 * only. Ownership, stars and the daily list are asked of UserDataCtrl during the call and not kept
 * here. The returned row pointers lead into the two stores and own nothing.
 */
#include "data/SongListManager.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "data/ImportedSongs.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"
#include "engine/core/Number.h"
#include "engine/core/Random.h"
#include "frame/GameTools.h"

using engine::Log;

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower needs a value in the unsigned char range, so each byte is taken as unsigned char; a
    // negative char would be undefined.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}
}  // namespace

void SongListManager::Init() {
    dic = CsvDataTools::ReadCsvData<SongList>(songListPath);
    // A catalogue made afresh gets the imported songs already loaded (they load on the
    // save's first id check, CatalogueTables).
    if (ImportedSongs::HasInstance()) ImportedSongs::Instance().RegisterAgain();
}

const SongList* SongListManager::Find(int id) const {
    if (const SongList* row = dic.Find(id)) return row;
    auto it = imported_.find(id);
    return it == imported_.end() ? nullptr : it->second.get();
}

bool SongListManager::AddImported(SongList row) {
    const int id = row.id;
    if (!IsImportedId(id) || dic.Contains(id) || imported_.count(id)) return false;
    imported_.emplace(id, std::make_unique<SongList>(std::move(row)));
    importedOrder_.push_back(id);
    return true;
}

void SongListManager::RemoveImported(int id) {
    // The order list changes only when a row was really erased. Imported calls at() for each id in
    // it, which would throw for an id without a row.
    if (imported_.erase(id)) std::erase(importedOrder_, id);
}

std::vector<const SongList*> SongListManager::Imported() const {
    std::vector<const SongList*> out;
    for (int id : importedOrder_) out.push_back(imported_.at(id).get());
    return out;
}

std::vector<const SongList*> SongListManager::GetSongList() const {
    std::vector<const SongList*> list;
    UserDataCtrl& user = UserDataCtrl::Instance();
    for (const SongList& row : ReadData()) {
        if (row.expired == 1 && !user.HasSong(row.id)) {
            Log::Info("expired song " + row.name);
            continue;
        }
        list.push_back(&row);
    }
    return list;
}

const SongList* SongListManager::GetSongByID(int id) const {
    const SongList* row = Find(id);
    if (!row) Log::Error("the id not in the dic" + std::to_string(id));
    return row;
}

std::string SongListManager::GetSongIcon(int id) const {
    const SongList* row = GetSongByID(id);
    return row ? row->icon : std::string();
}

int SongListManager::GetSongCost(int id) const {
    const SongList* row = GetSongByID(id);
    return row ? row->goldNum : 0;
}

const SongList* SongListManager::GetSongByIndex(int index) const {
    const auto& rows = ReadData();
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return nullptr;
    return &rows[static_cast<std::size_t>(index)];
}

int SongListManager::GetSongIndexByID(int id) const {
    // Only the table's keys are searched, so an imported song gives 0 like an unknown one. The key
    // at index 0 gives 1, which leaves 0 free to mean absent.
    const auto& keys = dic.Keys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == id) return static_cast<int>(i) + 1;
    return 0;
}

const SongList* SongListManager::GetNextSongByID(int id) const {
    std::vector<const SongList*> playable;
    for (const SongList& row : ReadData())
        if (row.lockState != 4) playable.push_back(&row);
    if (playable.empty()) return nullptr;
    for (std::size_t p = 0; p < playable.size(); ++p) {
        // With playable ids 3, 5 and 8, id 5 gives 8 and id 8 wraps to 3.
        if (playable[p]->id == id) return p + 1 < playable.size() ? playable[p + 1] : playable[0];
    }
    // Not a non-event song (an event song finished from the pass): start again at the top.
    return playable[0];
}

const SongList* SongListManager::GetRecommendSong() const {
    UserDataCtrl& user = UserDataCtrl::Instance();
    const SongList* chosen = nullptr;
    const SongList* firstOther = nullptr;
    int best = std::numeric_limits<int>::max();
    for (const SongList& row : ReadData()) {
        if (row.lockState == 0 || row.lockState == 4 || user.HasSong(row.id)) continue;
        // Take ranks 0, 5 and 3 on three unowned buyable rows: the first becomes firstOther, the
        // second is chosen, then the third replaces it and is returned. Equal ranks keep the
        // earlier row, because the comparison is strict.
        if (row.recommendVal != 0 && row.recommendVal < best) {
            chosen = &row;
            best = row.recommendVal;
        } else if (!firstOther) {
            firstOther = &row;
        }
    }
    if (chosen) return chosen;
    if (firstOther) return firstOther;
    // Reached when nothing is left to buy; GetSongByID also finds an imported song here.
    return GetSongByID(user.LastSongID());
}

std::vector<const SongList*> SongListManager::GetDailySongArr() const {
    const auto& rows = ReadData();
    UserDataCtrl& user = UserDataCtrl::Instance();
    std::vector<const SongList*> picked;
    for (int index : GameTools::GetRandomArr(0, static_cast<int>(rows.size()))) {
        const SongList& row = rows[static_cast<std::size_t>(index)];
        if (user.IsExistDailyID(row.id)) continue;
        picked.push_back(&row);
        if (picked.size() == 3) break;
    }
    return picked;
}

int SongListManager::GetLevelSongID() const {
    const auto& rows = ReadData();
    UserDataCtrl& user = UserDataCtrl::Instance();
    const long long n = static_cast<long long>(rows.size());
    long long bestScore = std::numeric_limits<long long>::min();
    int bestId = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!user.HasSong(rows[i].id)) continue;
        long long score = 0;
        if (Lower(rows[i].level) == "hard") score += 100000;
        if (Lower(rows[i].label) == "hot") score += 10000;
        // The position term only breaks ties within a class while the table has fewer than 10000
        // rows. With 50 rows, a hard song at index 10 scores 100040 and a hot one at index 0
        // scores 10050, so the hard one wins.
        score += n - static_cast<long long>(i);
        if (score > bestScore) {
            bestScore = score;
            bestId = rows[i].id;
        }
    }
    return bestId;
}

int SongListManager::GetStarSongID() const {
    const auto& rows = ReadData();
    UserDataCtrl& user = UserDataCtrl::Instance();
    const long long n = static_cast<long long>(rows.size());
    long long bestScore = std::numeric_limits<long long>::min();
    int bestId = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!user.HasSong(rows[i].id)) continue;
        // A star costs more than the position can make up: with 50 rows, no stars at index 5 gives
        // 300045 and one star at index 0 gives 200050. Of two equal star counts the earlier row
        // scores higher.
        const long long score = 300000 - 100000LL * user.GetSongStar(rows[i].id) + (n - static_cast<long long>(i));
        if (score > bestScore) {
            bestScore = score;
            bestId = rows[i].id;
        }
    }
    return bestId;
}

int SongListManager::GetRandomUnlockSong() const {
    const auto& rows = ReadData();
    UserDataCtrl& user = UserDataCtrl::Instance();
    for (int index : GameTools::GetRandomArr(0, static_cast<int>(rows.size()))) {
        const SongList& row = rows[static_cast<std::size_t>(index)];
        if (row.lockState != 0 && row.lockState != 4 && !user.HasSong(row.id)) return row.id;
    }
    return -1;
}

int SongListManager::GetUnlockSong() const {
    UserDataCtrl& user = UserDataCtrl::Instance();
    for (const SongList& row : ReadData())
        if (row.lockState == 0 || user.HasSong(row.id)) return row.id;
    return -1;
}

int SongListManager::GetRandomActivitySongId() const {
    std::vector<int> ids;
    for (const SongList& row : ReadData())
        if (!row.activityId.empty()) ids.push_back(row.id);
    if (ids.empty()) return -1;
    // Range's upper bound has to be exclusive here, since the list's size is not a valid index.
    return ids[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(ids.size())))];
}

bool SongListManager::GetDownLoadState(int id) const {
    const SongList* row = GetSongByID(id);
    return row && row->isDownload == 0;
}

int SongListManager::getSceneId(int id) const {
    const SongList* row = GetSongByID(id);
    if (!row) return -1;
    std::vector<std::string_view> pieces;
    std::string_view rest = row->sceneId;
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        // The test on bar skips empty pieces, so 2||5| gives 2 and 5. An id written twice stands
        // in pieces twice and so has two chances.
        if (bar != 0) pieces.push_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    if (pieces.empty()) return -1;
    const auto piece = pieces[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(pieces.size())))];
    // A piece that is not a number gives -1, the same answer as no theme at all.
    return engine::Number::ParseInt(piece).value_or(-1);
}
