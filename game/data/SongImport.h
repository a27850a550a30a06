#pragma once
// Turns a player's MP3 into a playable song: reads the file, checks it, finds its beat
// grid and designs its beat map with the same library as the beatmap tool, in-process.
// Pure work on files (no game state), so it runs on a worker thread; the result is kept
// in a cache folder under the file's content hash, so importing the same file again is
// instant. ImportedSongs turns a finished analysis into a song of the catalogue.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/SongConfig.h"

// Why a file was refused; each has its own notice.
enum class ImportError : int {
    None = 0,
    Unreadable = 1,    // missing, a folder, or cannot be read
    NotMp3 = 2,        // not an MP3 stream
    Corrupt = 3,       // damaged midway
    Truncated = 4,     // ends before its header says
    TooShort = 5,      // under kMinSeconds
    TooLong = 6,       // over kMaxSeconds
    NoSteadyBeat = 7,  // no beat grid a player can hop to
    Cancelled = 8,     // the player stopped it
    Failed = 9,        // could not be stored (disk full, no free id)
};
const char* ImportErrorName(ImportError e);

struct SongAnalysis {
    ImportError error = ImportError::None;
    std::string detail;  // for the log: what exactly was wrong
    std::string hash;    // content hash of the file (the cache key)
    std::string title, artist;
    double seconds = 0;
    double bpm = 0;
    std::string level;  // "Easy", "Normal" or "Hard" from the map's density
    std::vector<double> beats;
    std::vector<SongConfig> entries;
    std::string bytes;  // the file itself, stored beside the other songs' music
    bool fromCache = false;
    bool ok() const { return error == ImportError::None; }
};

class SongImport {
public:
    static constexpr double kMinSeconds = 30, kMaxSeconds = 600;
    // Larger files are refused unread: ten minutes at 320 kbit/s is 24 MB.
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

    // Called with the share done (0..1); returning false cancels.
    using Progress = std::function<bool(double)>;

    // Analyses `path`, looking in and writing to `cacheDir` (created when missing).
    static SongAnalysis Analyse(const std::string& path, const std::string& cacheDir, const Progress& progress);

    // The cached analysis of the file with this content hash: facts, beats and map (no
    // bytes). False when the cache has none or it is damaged.
    static bool LoadCached(const std::string& cacheDir, const std::string& hash, SongAnalysis* out);
    // The hash the cache is keyed by: 64-bit FNV-1a of the bytes and their count.
    static std::string ContentHash(std::string_view bytes);
    // The difficulty word for a map: tiles per second of music.
    static std::string LevelForDensity(const std::vector<SongConfig>& entries);
    // The title for a file without one in its tags: its name without folder and extension.
    static std::string TitleFromFileName(const std::string& path);
    // A title or artist as a song row shows it: valid UTF-8 on one line, without control
    // characters or blanks at its ends, at most 80 bytes.
    static std::string CleanText(std::string text);
    // The file's name as text: valid UTF-8 whatever bytes the name holds.
    static std::string FileName(const std::string& path);
};
