#pragma once
// The song catalogue of "CSV/song_list": which songs to list, recommend, offer as daily
// songs or rewards, which comes next, and which scenery theme a song is played in. Read on
// first use and kept for the whole run; ownership and saved stars come from the save
// controller at each question.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/CsvDataTools.h"
#include "data/SongList.h"
#include "frame/Singleton.h"

class SongListManager : public Singleton<SongListManager> {
public:
    static inline const std::string songListPath = "CSV/song_list";

    // Every row in table order.
    const std::vector<SongList>& ReadData() const { return dic.Rows(); }
    // The map by id, for lookups that must not log a miss.
    const CsvTable<SongList>& Dic() const { return dic; }

    // A catalogue row or an imported song by id; nullptr (without a log line) for neither.
    const SongList* Find(int id) const;
    // Players' own songs (ImportedSongs keeps their record): rows of their own beside the
    // table, so the table's order, recommendations and daily picks never include them. A
    // row stays at the same address until it is removed. Add refuses an id of the table
    // or one already present.
    bool AddImported(SongList row);
    void RemoveImported(int id);
    // Imported rows in the order they were added.
    std::vector<const SongList*> Imported() const;
    static bool IsImportedId(int id) { return id >= kFirstImportedId && id <= kLastImportedId; }
    // The id range of imported songs: the shipped catalogue never uses it.
    static constexpr int kFirstImportedId = 900001, kLastImportedId = 999999;

    // The rows to list: all, except withdrawn songs the player does not own (each left out
    // is logged at information level).
    std::vector<const SongList*> GetSongList() const;
    // The row (catalogue or imported), or nullptr with "the id not in the dic" + id.
    const SongList* GetSongByID(int id) const;
    std::string GetSongIcon(int id) const;
    int GetSongCost(int id) const;
    // ReadData()[index], nullptr outside the table.
    const SongList* GetSongByIndex(int index) const;
    // Position in table order counted from 1; 0 if absent.
    int GetSongIndexByID(int id) const;
    // The non-event song after `id`, wrapping to the first; an id that is not a listed
    // non-event song gives the first non-event song. nullptr without any.
    const SongList* GetNextSongByID(int id) const;
    // The unowned, ranked song with the smallest rank, else the first unowned buyable song,
    // else the last played song.
    const SongList* GetRecommendSong() const;
    // Up to three random songs not in the saved daily list.
    std::vector<const SongList*> GetDailySongArr() const;
    // The owned song of the highest class (hard, then hot), earliest first; 0 if none.
    int GetLevelSongID() const;
    // The owned song with the fewest saved stars, earliest first; 0 if none.
    int GetStarSongID() const;
    // A random unowned song of lock state 1-3, or -1.
    int GetRandomUnlockSong() const;
    // The first song that is owned or free, or -1.
    int GetUnlockSong() const;
    // A random song of the artist event; -1 when the table has none.
    int GetRandomActivitySongId() const;
    // True when the song's music ships with the app.
    bool GetDownLoadState(int id) const;
    // A random theme among the song's sceneId pieces; -1 without any.
    int getSceneId(int id) const;

    void Dispose() override {}

protected:
    void Init() override;

private:
    friend class Singleton<SongListManager>;
    SongListManager() = default;

    CsvTable<SongList> dic;
    std::map<int, std::unique_ptr<SongList>> imported_;
    std::vector<int> importedOrder_;
};
