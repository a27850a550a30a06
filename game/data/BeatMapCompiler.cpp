/*
 * Turns beat-map tables into tile lists and back, and can compose a map from a tempo and a length.
 * Collect reads two folders through ReadFolder, which passes each file's text to ParseMap and
 * keeps just the maps that parse without errors; Fill then hands the merged result to the asset.
 * ParseMap and ReadFolder judge success by whether the caller's error list grew during the call,
 * so earlier errors in it do no harm.
 */
#include "data/BeatMapCompiler.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "data/CsvDataTools.h"
#include "data/SongConfigScriptableObject.h"
#include "engine/core/Number.h"

namespace fs = std::filesystem;
using engine::Number::FormatFixed;
using engine::Number::ParseFloat;
using engine::Number::ParseInt;

namespace {
std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

bool ReadFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}
}  // namespace

// Checks every row even after an error, so one run reports all the problems. On failure `out`
// still holds the rows that passed, so callers must look at the result before using it.
bool BeatMapCompiler::ParseMap(std::string_view text, const std::string& file, std::vector<SongConfig>& out,
                               std::vector<std::string>& errors) {
    const std::size_t errorsBefore = errors.size();
    out.clear();
    bool headerSeen = false;
    int lineNo = 0;
    int prevLine = 0;
    std::size_t start = 0;
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first header name
    // and fail the comparison.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
    // The last line needs no newline. Text that does end in one yields a final empty line, which
    // is skipped below.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        // Blank lines are skipped after counting, so reported line numbers match the file.
        if (CsvDataTools::Trim(line).empty()) continue;
        const auto pieces = CsvDataTools::SplitValues(line);
        if (!headerSeen) {
            headerSeen = true;
            std::string header;
            for (std::size_t i = 0; i < pieces.size(); ++i) header += (i ? "," : "") + CsvDataTools::Trim(pieces[i]);
            // A wrong header is reported, yet the rows below are still read in the expected column
            // order.
            if (header != kHeader)
                errors.push_back(Where(file, lineNo) + "the header is \"" + header + "\", expected \"" + kHeader +
                                 "\"");
            continue;
        }
        const std::string at = Where(file, lineNo);
        if (pieces.size() != 5) {
            errors.push_back(at + "expected 5 values (" + kHeader + "), found " + std::to_string(pieces.size()));
            continue;
        }
        SongConfig e;
        bool ok = true;
        // Each column clears `ok` instead of leaving the loop, so a row with several bad values
        // reports each of them.
        if (auto v = ParseInt(pieces[0]); v && *v >= 0 && *v <= kMaxEntryId)
            e.id = *v;
        else {
            errors.push_back(at + "id \"" + CsvDataTools::Trim(pieces[0]) + "\" is not an integer within 0.." +
                             std::to_string(kMaxEntryId));
            ok = false;
        }
        if (auto v = ParseFloat(pieces[1]); v && std::isfinite(*v) && *v >= 0 && *v <= kMaxTime)
            e.time = *v;
        else {
            errors.push_back(at + "time \"" + CsvDataTools::Trim(pieces[1]) +
                             "\" is not a number of seconds within 0..3600");
            ok = false;
        }
        e.type = CsvDataTools::Trim(pieces[2]);
        if (!IsTileKind(e.type)) {
            errors.push_back(at + "type \"" + e.type + "\" is not a tile kind (c1 to c8)");
            ok = false;
        }
        if (auto v = ParseFloat(pieces[3]); v && std::isfinite(*v) && std::fabs(*v) <= kMaxLateral)
            e.pos_x = *v;
        else {
            errors.push_back(at + "pos_x \"" + CsvDataTools::Trim(pieces[3]) + "\" is not a number within -3..3");
            ok = false;
        }
        if (auto v = ParseInt(pieces[4]); v && *v >= 0 && *v <= kMaxDiamonds)
            e.other = *v;
        else {
            errors.push_back(at + "other \"" + CsvDataTools::Trim(pieces[4]) + "\" is not an integer within 0.." +
                             std::to_string(kMaxDiamonds) + " (1: the fast marker, 2 or more: diamonds)");
            ok = false;
        }
        if (!ok) continue;
        // Compares with the last accepted row, and equal times fail too. With times 1.0, 0.9 and
        // 0.95, both later rows are reported against 1.0, because a rejected row never becomes the
        // reference.
        if (!out.empty() && !(e.time > out.back().time)) {
            errors.push_back(at + "time " + FormatFixed(e.time, 4) + " is not after the time " +
                             FormatFixed(out.back().time, 4) + " of line " + std::to_string(prevLine) +
                             ": times must increase");
            continue;
        }
        out.push_back(std::move(e));
        prevLine = lineNo;
    }
    // An empty tile list gets its own message only when no earlier error already explains it.
    if (!headerSeen)
        errors.push_back(file + ": the map is empty (no header " + kHeader + ")");
    else if (out.empty() && errors.size() == errorsBefore)
        errors.push_back(file + ": the map has no tiles");
    return errors.size() == errorsBefore;
}

bool BeatMapCompiler::IsTileKind(std::string_view type) {
    return type.size() == 2 && type[0] == 'c' && type[1] >= '1' && type[1] <= '8';
}

// "12.csv" and "12_slow.csv" give 12, while "12slow.csv" gives nothing. The limit of nine digits
// keeps the id within a 32-bit int.
std::optional<int> BeatMapCompiler::SongIdFromFileName(std::string_view name) {
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9) return std::nullopt;
    const std::string_view rest = name.substr(digits);
    if (rest != ".csv" && !(rest.size() > 4 && rest.front() == '_' && rest.substr(rest.size() - 4) == ".csv"))
        return std::nullopt;
    return ParseInt(name.substr(0, digits));
}

bool BeatMapCompiler::ReadFolder(const fs::path& folder, std::map<int, BeatMapFile>& maps,
                                 std::vector<std::string>& errors) {
    const std::size_t errorsBefore = errors.size();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return true;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".csv") files.push_back(entry.path());
    // Directory order is unspecified; sorting fixes which of two files with the same id is kept
    // and the order of the errors.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        const std::string file = p.string();
        const auto id = SongIdFromFileName(p.filename().string());
        if (!id) {
            errors.push_back(file + ": the file name does not start with a song id (<id>.csv or <id>_<note>.csv)");
            continue;
        }
        // The check covers whatever `maps` held before the call as well. A file that failed to
        // parse was not stored, so a second file with its id is still read.
        if (auto it = maps.find(*id); it != maps.end()) {
            errors.push_back(file + ":1: song id " + std::to_string(*id) + " repeats: it already has the map " +
                             it->second.path);
            continue;
        }
        std::string text;
        if (!ReadFile(p, text)) {
            errors.push_back(file + ": cannot be read");
            continue;
        }
        BeatMapFile map{*id, file, {}};
        if (ParseMap(text, file, map.entries, errors)) maps.emplace(*id, std::move(map));
    }
    return errors.size() == errorsBefore;
}

bool BeatMapCompiler::Collect(const fs::path& base, const fs::path& overrides, std::map<int, BeatMapFile>& maps,
                              std::vector<int>& replaced, std::vector<std::string>& errors) {
    bool ok = ReadFolder(base, maps, errors);
    if (overrides.empty()) return ok;
    // The overrides go into a map of their own, since reading them into `maps` would report each
    // replacement as a repeated id.
    std::map<int, BeatMapFile> generated;
    // ReadFolder stands left of && so that the second folder is read and its errors gathered even
    // when the first one failed.
    ok = ReadFolder(overrides, generated, errors) && ok;
    for (auto& [id, map] : generated) {
        // Lists every id found in the overrides, including ids the base folder does not have.
        replaced.push_back(id);
        maps[id] = std::move(map);
    }
    return ok;
}

void BeatMapCompiler::Fill(const std::map<int, BeatMapFile>& maps, SongConfigScriptableObject& asset) {
    asset.InitConfigList(static_cast<int>(maps.size()));
    int index = 0;
    // std::map iterates by ascending key, which gives the asset its song-id order.
    for (const auto& [id, map] : maps) asset.ConvertConfigData(index++, id, map.entries);
}

// Works in two passes: first the landing times, then a kind, a sideways position and an extra for
// each tile. Both passes draw from one generator, so adding, removing or reordering a `chance`
// call changes everything after it for the same seed.
std::vector<SongConfig> BeatMapCompiler::PlaceholderMap(int bpm, float lengthSeconds, std::string_view level,
                                                        std::uint32_t seed) {
    std::string lv(level);
    std::transform(lv.begin(), lv.end(), lv.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool easy = lv == "easy";
    const bool hard = lv == "hard";
    // Keeps the beat between 0.25 and 1.5 seconds; a tempo of 0 would otherwise divide by zero.
    bpm = std::clamp(bpm, 40, 240);
    const double beat = 60.0 / bpm;
    // Easy maps at a fast tempo land every other beat so the jumps stay long.
    const double step = (easy && bpm > 120) ? 2 * beat : beat;
    const double firstTime = 2 * beat;
    // Tiles stop one second before the end, but never before the first time. At 120 bpm a 1.5
    // second song has both at 1.0 and gets a single tile.
    const double lastTime = std::max(firstTime, static_cast<double>(lengthSeconds) - 1.0);

    std::mt19937 rng(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

    std::vector<double> times;
    // The small tolerance keeps a last tile that accumulated rounding would push just past the
    // limit.
    for (double t = firstTime; t <= lastTime + 1e-9;) {
        times.push_back(t);
        // Hard maps double up on the last beat of some bars.
        const int beatIndex = static_cast<int>(std::lround((t - firstTime) / beat));
        // The extra tile falls half a beat later, and only if the next full beat still fits, so
        // times keep increasing and the map does not end on a half beat.
        if (hard && beatIndex % 4 == 3 && chance(0.35) && t + beat <= lastTime) times.push_back(t + beat / 2);
        t += step;
    }

    // Both limits stay inside kMaxLateral, so ParseMap accepts the positions.
    const double maxX = easy ? 2.0 : 2.6;
    const double reach = easy ? 1.0 : (hard ? 1.8 : 1.4);
    // A one-based tile number: 100 tiles give 55, which marks index 54. A single tile rounds down
    // to 0 and gets no marker.
    const std::size_t fastAt = easy ? 0 : times.size() * 55 / 100;  // 0: never
    std::vector<SongConfig> out;
    out.reserve(times.size());
    double x = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        SongConfig e;
        e.id = static_cast<int>(i) + 1;
        // Rounded to the four decimals MapToCsv writes.
        e.time = static_cast<float>(std::round(times[i] * 10000.0) / 10000.0);
        const double gapNext = i + 1 < times.size() ? times[i + 1] - times[i] : beat;
        const int beatIndex = static_cast<int>(std::lround((times[i] - firstTime) / beat));
        // False for the half-beat extras of hard maps, so these cannot open a section.
        const bool onBeat = std::fabs((times[i] - firstTime) / beat - beatIndex) < 1e-6;
        // The first match wins, so a map of one tile gets "c1" and not the closing "c8".
        if (i == 0) {
            e.type = "c1";
        } else if (i + 1 == times.size()) {
            e.type = "c8";
        } else if (onBeat && beatIndex % 16 == 0 && i >= 8) {
            e.type = "c3";  // a long tile opens each 16-beat section and turns the scenery
        } else if (!easy && chance(hard ? 0.10 : 0.06)) {
            e.type = "c2";
        } else if (!easy && i > 8 && gapNext >= beat * 0.99 && chance(hard ? 0.05 : 0.03)) {
            e.type = "c4";
        } else if (!easy && i > 8 && chance(hard ? 0.08 : 0.04)) {
            // On hard, "c7" takes 30% of these cases and "c5" and "c6" 35% each; otherwise the
            // last two share them evenly.
            e.type = hard && chance(0.3) ? "c7" : (chance(0.5) ? "c5" : "c6");
        } else {
            e.type = "c1";
        }
        if (i > 0) {
            const double gap = times[i] - times[i - 1];
            // The sideways step shrinks with the time since the last tile. On hard, a full beat
            // allows min(1.8, 2.0) = 1.8 and a half beat 0.9 + 0.2 = 1.1.
            const double move = std::min(reach, 2.0 * gap / beat * reach / 2.0 + 0.2);
            x += std::uniform_real_distribution<double>(-move, move)(rng);
            // Lean back towards the middle so the path does not hug one edge.
            x *= 0.85;
            // Still needed after the pull to the middle: on hard, 0.85 * (2.6 + 1.8) = 3.74 would
            // leave the track limit.
            x = std::clamp(x, -maxX, maxX);
        }
        e.pos_x = static_cast<float>(std::round(x * 100.0) / 100.0);
        // `other` holds either the fast marker or a diamond count, so the marked tile gets no
        // diamonds.
        if (i + 1 == fastAt) {
            e.other = 1;
        } else if (i > 4 && i + 1 < times.size() && gapNext >= beat * 0.99 && e.type != "c4" && chance(0.12)) {
            e.other = chance(0.5) ? 2 : 3;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// The text has the layout ParseMap reads, with the entry ids written as they are.
std::string BeatMapCompiler::MapToCsv(const std::vector<SongConfig>& entries) {
    std::string out = std::string(kHeader) + "\n";
    for (const SongConfig& e : entries) {
        const float x = std::fabs(e.pos_x) < 0.005f ? 0.0f : e.pos_x;  // no "-0.00"
        out += std::to_string(e.id) + "," + FormatFixed(e.time, 4) + "," + e.type + "," + FormatFixed(x, 2) + "," +
               std::to_string(e.other) + "\n";
    }
    return out;
}
