// songconfig: the content build step for tables and beat maps.
//   songconfig tables --in content/CSV --out <assets>/CSV
//       checks every game table with the game's own reader (any error line fails) and
//       copies it into the built-in resources.
//   songconfig compile --maps content/beatmaps [--override <build>/content-gen/beatmaps]
//                      [--songs content/CSV/song_list.csv] --out <assets>/Config/SongConfig.json
//       compiles one map per song into the beat-map asset; a map whose times do not
//       increase, a bad value or a song id given twice fails with file and line.
//   songconfig placeholders --songs content/CSV/song_list.csv --audio content/songs_audio.csv
//                           --out content/beatmaps [--only-missing]
//       writes a stand-in map for every song from its tempo and length.
// Outputs are rewritten only when their content changes, so the build stays incremental.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/BeatMapCompiler.h"
#include "data/Chest.h"
#include "data/ColorList.h"
#include "data/CsvDataTools.h"
#include "data/LanguageConifg.h"
#include "data/LanguageList.h"
#include "data/PassItemList.h"
#include "data/PassSeason.h"
#include "data/PlayerInfo.h"
#include "data/SceneInfo.h"
#include "data/SongConfigScriptableObject.h"
#include "data/SongList.h"
#include "engine/core/Log.h"
#include "engine/core/Number.h"
#include "engine/storage/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

struct Args {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::string Get(const std::string& k) const {
        auto it = values.find(k);
        return it == values.end() ? std::string() : it->second;
    }
};

Args ParseArgs(int argc, char** argv, int first) {
    Args a;
    for (int i = first; i < argc; ++i) {
        std::string k = argv[i];
        if (k.rfind("--", 0) != 0) continue;
        k = k.substr(2);
        if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
            a.values[k] = argv[++i];
        else
            a.flags.insert(k);
    }
    return a;
}

bool ReadFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Writes only when the content differs; false on failure.
bool WriteIfChanged(const fs::path& p, const std::string& text) {
    std::string old;
    if (ReadFile(p, old) && old == text) return true;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    return engine::AtomicFile::Write(p.string(), text);
}

// Reads a table with the game's reader and counts its error lines.
template <class T>
int CheckTable(const std::string& text, const std::string& name, std::size_t* rows) {
    engine::LogCapture capture;
    auto table = CsvDataTools::ReadCsvText<T>(text, "CSV/" + name);
    if (rows) *rows = table.size();
    return capture.Count(engine::LogLevel::Error);
}

// The season table also needs a current season whose end is a date.
int CheckSeasons(const std::string& text, const std::string& name, std::size_t* rows) {
    engine::LogCapture capture;
    auto table = CsvDataTools::ReadCsvText<PassSeason>(text, "CSV/" + name);
    if (rows) *rows = table.size();
    if (!table.empty()) PassSeason::CurrentEnd(table);
    return capture.Count(engine::LogLevel::Error);
}

const std::map<std::string, std::function<int(const std::string&, const std::string&, std::size_t*)>>& Checkers() {
    static const std::map<std::string, std::function<int(const std::string&, const std::string&, std::size_t*)>> m = {
        {"player_list", CheckTable<PlayerInfo>},  {"scene_list", CheckTable<SceneInfo>},
        {"color", CheckTable<ColorList>},         {"chest_list", CheckTable<Chest>},
        {"pass_list", CheckTable<PassItemList>},  {"pass_season", CheckSeasons},
        {"song_list", CheckTable<SongList>},      {"language_list", CheckTable<LanguageList>},
        {"language", CheckTable<LanguageConifg>},
    };
    return m;
}

int Tables(const Args& a) {
    const fs::path in = a.Get("in"), out = a.Get("out");
    if (in.empty() || out.empty()) {
        std::fprintf(stderr, "songconfig tables: --in and --out are required\n");
        return 2;
    }
    int failures = 0;
    for (const auto& [name, check] : Checkers()) {
        const fs::path src = in / (name + ".csv");
        std::string text;
        if (!ReadFile(src, text)) {
            std::fprintf(stderr, "%s: the table is missing\n", src.string().c_str());
            ++failures;
            continue;
        }
        std::size_t rows = 0;
        if (int errors = check(text, name, &rows); errors > 0) {
            std::fprintf(stderr, "%s: %d error line(s) above\n", src.string().c_str(), errors);
            ++failures;
            continue;
        }
        // Every game table needs rows: an empty one leaves a screen or a catalogue empty.
        if (rows == 0) {
            std::fprintf(stderr, "%s: the table has no rows\n", src.string().c_str());
            ++failures;
            continue;
        }
        if (!WriteIfChanged(out / (name + ".csv"), text)) {
            std::fprintf(stderr, "%s: cannot write\n", (out / (name + ".csv")).string().c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

int Compile(const Args& a) {
    const fs::path maps = a.Get("maps"), overrides = a.Get("override"), out = a.Get("out");
    if (maps.empty() || out.empty()) {
        std::fprintf(stderr, "songconfig compile: --maps and --out are required\n");
        return 2;
    }
    std::map<int, BeatMapFile> all;
    std::vector<int> replaced;
    std::vector<std::string> errors;
    const bool ok = BeatMapCompiler::Collect(maps, overrides, all, replaced, errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!ok) {
        std::fprintf(stderr, "songconfig: %zu problem(s) in the beat maps; %s not written\n", errors.size(),
                     out.string().c_str());
        return 1;
    }
    if (const std::string songs = a.Get("songs"); !songs.empty()) {
        // The catalogue is read with the game's reader; its error lines are printed and fail
        // the step like a broken map would.
        std::string text;
        if (!ReadFile(songs, text)) {
            std::fprintf(stderr, "songconfig: cannot read the song list %s; %s not written\n", songs.c_str(),
                         out.string().c_str());
            return 1;
        }
        std::size_t rows = 0;
        const int listErrors = CheckTable<SongList>(text, "song_list", &rows);
        if (listErrors > 0 || rows == 0) {
            std::fprintf(stderr, "songconfig: %s: %s; %s not written\n", songs.c_str(),
                         listErrors > 0 ? (std::to_string(listErrors) + " error line(s) above").c_str() : "no songs",
                         out.string().c_str());
            return 1;
        }
        engine::LogCapture quiet;
        const auto catalogue = CsvDataTools::ReadCsvText<SongList>(text, songs);
        for (const SongList& s : catalogue.Rows())
            if (!all.count(s.id)) std::fprintf(stderr, "songconfig: warning: song %d has no beat map\n", s.id);
    }
    SongConfigScriptableObject asset;
    BeatMapCompiler::Fill(all, asset);
    if (!WriteIfChanged(out, asset.ToJsonText())) {
        std::fprintf(stderr, "songconfig: cannot write %s\n", out.string().c_str());
        return 1;
    }
    std::printf("songconfig: %zu beat maps (%zu from %s)\n", all.size(), replaced.size(),
                overrides.empty() ? "-" : overrides.string().c_str());
    return 0;
}

struct AudioRow {
    std::string style;
    int bpm = 0;
    float length = 0;
    unsigned seed = 0;
};

int Placeholders(const Args& a) {
    const std::string songsPath = a.Get("songs"), audioPath = a.Get("audio");
    const fs::path out = a.Get("out");
    std::string songsText, audioText;
    if (!ReadFile(songsPath, songsText) || !ReadFile(audioPath, audioText) || out.empty()) {
        std::fprintf(stderr, "songconfig placeholders: --songs, --audio and --out must name readable files\n");
        return 2;
    }
    std::map<int, AudioRow> audio;
    {
        std::istringstream lines(audioText);
        std::string line;
        std::getline(lines, line);  // header id,style,bpm,length_s,seed
        while (std::getline(lines, line)) {
            if (CsvDataTools::Trim(line).empty()) continue;
            auto p = CsvDataTools::SplitValues(line);
            if (p.size() < 5) continue;
            AudioRow r;
            r.style = CsvDataTools::Trim(p[1]);
            r.bpm = engine::Number::ParseInt(p[2]).value_or(0);
            r.length = engine::Number::ParseFloat(p[3]).value_or(0);
            r.seed = static_cast<unsigned>(engine::Number::ParseInt64(p[4]).value_or(0));
            if (auto id = engine::Number::ParseInt(p[0])) audio[*id] = r;
        }
    }
    int written = 0;
    const auto catalogue = CsvDataTools::ReadCsvText<SongList>(songsText, songsPath);
    for (const SongList& s : catalogue.Rows()) {
        const fs::path file = out / (std::to_string(s.id) + ".csv");
        if (a.flags.count("only-missing") && fs::exists(file)) continue;
        auto it = audio.find(s.id);
        if (it == audio.end()) {
            std::fprintf(stderr, "%s: song %d has no row, no map written\n", audioPath.c_str(), s.id);
            continue;
        }
        const auto map = BeatMapCompiler::PlaceholderMap(it->second.bpm, it->second.length, s.level, it->second.seed);
        if (!WriteIfChanged(file, BeatMapCompiler::MapToCsv(map))) return 1;
        ++written;
    }
    std::printf("songconfig: %d placeholder maps in %s\n", written, out.string().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(true);
    const std::string cmd = argc > 1 ? argv[1] : "";
    const Args args = ParseArgs(argc, argv, 2);
    if (cmd == "tables") return Tables(args);
    if (cmd == "compile") return Compile(args);
    if (cmd == "placeholders") return Placeholders(args);
    std::fprintf(stderr, "usage: songconfig tables|compile|placeholders ... (see the top of main.cpp)\n");
    return 2;
}
