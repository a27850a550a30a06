#pragma once
// The authoring side of the beat maps, used by the songconfig tool and the content tests,
// never during play. A map is one table per song, "<id>.csv" (or "<id>_<note>.csv") with
// the header "id,time,type,pos_x,other" and one tile per row in increasing time. The
// compiler reads a folder of maps, lets a second folder replace maps of the same id, and
// fills the one asset. Every problem is reported as "file:line: what is wrong".
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/SongConfig.h"

class SongConfigScriptableObject;

struct BeatMapFile {
    int songId = 0;
    std::string path;
    std::vector<SongConfig> entries;
};

class BeatMapCompiler {
public:
    static constexpr const char* kHeader = "id,time,type,pos_x,other";
    // The ball's reach: tiles must lie within it.
    static constexpr float kMaxLateral = 3.0f;
    // The bounds of the other columns: entry numbers, a song of at most an hour, and at
    // most this many diamonds hung after one tile.
    static constexpr int kMaxEntryId = 1000000;
    static constexpr float kMaxTime = 3600.0f;
    static constexpr int kMaxDiamonds = 16;
    // Whether `type` is one of the tile kinds the track builder knows (c1 … c8).
    static bool IsTileKind(std::string_view type);

    // Parses one map; false with errors appended when anything is wrong.
    static bool ParseMap(std::string_view text, const std::string& file, std::vector<SongConfig>& out,
                         std::vector<std::string>& errors);
    // The song id of a map file name: its leading digits, followed by ".csv" or "_".
    static std::optional<int> SongIdFromFileName(std::string_view fileName);
    // Every map of `folder` (a missing folder has none); a song id given by two files is an
    // error naming both.
    static bool ReadFolder(const std::filesystem::path& folder, std::map<int, BeatMapFile>& maps,
                           std::vector<std::string>& errors);
    // The maps of `base`, each replaced by the map of the same id in `overrides` when that
    // folder has one; `replaced` lists the ids taken from `overrides`.
    static bool Collect(const std::filesystem::path& base, const std::filesystem::path& overrides,
                        std::map<int, BeatMapFile>& maps, std::vector<int>& replaced, std::vector<std::string>& errors);
    // Fills the asset with the maps in song-id order.
    static void Fill(const std::map<int, BeatMapFile>& maps, SongConfigScriptableObject& asset);

    // A playable stand-in map from the song's tempo and length, until its real map exists.
    // Deterministic for the same arguments.
    static std::vector<SongConfig> PlaceholderMap(int bpm, float lengthSeconds, std::string_view level,
                                                  std::uint32_t seed);
    // A map as table text (header and rows).
    static std::string MapToCsv(const std::vector<SongConfig>& entries);
};
