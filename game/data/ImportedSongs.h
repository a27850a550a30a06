#pragma once
// The player's own songs: MP3s imported into the game, each with the beat map made for
// it. Their record is "json/importedSongs.json" in the data folder (replaced atomically
// on every change, like the save), their music "mp3/<id>.mp3" beside downloaded songs
// (so a run loads it the way it loads any song on the device), the analyses "mapcache/".
// Loaded on first use (the save's first id check asks, CatalogueTables, so its checks know
// the songs), each song is added to the catalogue (SongListManager's imported rows) and
// its map to the beat maps. Ids come from SongListManager's imported range. Main thread.
#include <string>
#include <vector>

#include "data/SongImport.h"
#include "frame/Singleton.h"

struct SongList;

struct ImportedSong {
    int id = 0;
    std::string title, artist;
    double seconds = 0;
    double bpm = 0;
    std::string level;
    std::string hash;
    std::string source;  // the file name it was imported from
};

class ImportedSongs : public Singleton<ImportedSongs> {
public:
    static constexpr const char* kRecordFile = "json/importedSongs.json";
    static constexpr const char* kCacheFolder = "mapcache";
    static constexpr const char* kBadge = "mine";        // row badge sprite in the atlas "Game"
    static constexpr const char* kCover = "cover_mine";  // cover in the atlas "Song"

    const std::vector<ImportedSong>& Songs() const { return songs_; }
    const ImportedSong* Find(int id) const;
    // The imported song made from a file of this content hash, or nullptr.
    const ImportedSong* FindByHash(const std::string& hash) const;

    // Makes a finished analysis a song: stores its music, adds it to the catalogue and
    // the beat maps and writes the record. The new id, or 0 (with `error`) when nothing
    // could be stored; then nothing is kept. A file already imported gives its song's id.
    int Add(const SongAnalysis& analysis, const std::string& sourcePath, std::string* error);
    // Removes the song: its music, catalogue row, map, record entry and its results in
    // the save. False when `id` is not an imported song.
    bool Remove(int id);

    // Adds every song to a catalogue made afresh (the catalogue calls it from its start).
    void RegisterAgain();

    // <data folder>/mapcache
    static std::string CacheDir();
    // The catalogue row of an imported song.
    static SongList RowFor(const ImportedSong& song);

    void Dispose() override {}

protected:
    void Init() override;

private:
    friend class Singleton<ImportedSongs>;
    ImportedSongs() = default;
    bool Register(const ImportedSong& song, const std::vector<SongConfig>& entries);
    bool WriteRecord(std::string* error) const;
    std::string RecordPath() const;

    std::vector<ImportedSong> songs_;
    int nextId_ = 0;  // the id the next import gets (never one given before)
};
