/*
 * Turns an MP3 file into a playable beat map with its title, tempo and difficulty level. Analyse
 * reads the bytes, hashes them and looks for a cached result under that hash; on a miss it decodes
 * the audio, tracks the beats, designs a map and writes the cache. LoadCached reaches the same
 * stored result from the hash alone. Failures come back as an ImportError with a detail text in
 * the returned SongAnalysis, and the progress callback can cancel the work between and during the
 * long stages.
 */
#include "data/SongImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "data/BeatMapCompiler.h"
#include "data/mapdesign/AudioDecode.h"
#include "data/mapdesign/BeatTracker.h"
#include "data/mapdesign/MapDesigner.h"
#include "engine/core/JsonText.h"
#include "engine/core/Utf8.h"
#include "engine/storage/AtomicFile.h"

namespace fs = std::filesystem;

const char* ImportErrorName(ImportError e) {
    switch (e) {
        case ImportError::None:
            return "none";
        case ImportError::Unreadable:
            return "unreadable";
        case ImportError::NotMp3:
            return "not-mp3";
        case ImportError::Corrupt:
            return "corrupt";
        case ImportError::Truncated:
            return "truncated";
        case ImportError::TooShort:
            return "too-short";
        case ImportError::TooLong:
            return "too-long";
        case ImportError::NoSteadyBeat:
            return "no-steady-beat";
        case ImportError::Cancelled:
            return "cancelled";
        case ImportError::Failed:
            return "failed";
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return "failed";
}

namespace {
std::string CleanTag(std::string s);
}  // namespace

std::string SongImport::ContentHash(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // An FNV-1a hash over unsigned bytes, so values from 0x80 up are not sign-extended. The byte
    // count is appended to the 16 hex digits, and Analyse relies on those digits coming first.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char out[48];
    std::snprintf(out, sizeof out, "%016llx-%zu", static_cast<unsigned long long>(h), bytes.size());
    return out;
}

std::string SongImport::LevelForDensity(const std::vector<SongConfig>& entries) {
    // One tile spans no time, so no density can be computed.
    if (entries.size() < 2) return "Easy";
    const double span = entries.back().time - entries.front().time;
    // Counts the gaps between tiles: 101 tiles over 50 seconds give 100 / 50 = 2.0, which is
    // "Normal". A span of zero counts as density 0 and gives "Easy".
    const double perSecond = span > 0 ? static_cast<double>(entries.size() - 1) / span : 0;
    // The shipped catalogue's maps: easy songs up to about 1.7 tiles a second, hard ones
    // from about 2.4.
    if (perSecond < 1.7) return "Easy";
    if (perSecond < 2.35) return "Normal";
    return "Hard";
}

std::string SongImport::CleanText(std::string text) { return CleanTag(std::move(text)); }

std::string SongImport::FileName(const std::string& path) {
    return engine::Utf8::Valid(fs::path(path).filename().string());
}

std::string SongImport::TitleFromFileName(const std::string& path) {
    // Only the last extension is dropped and underscores become blanks, so "My_Song.mp3" gives "My
    // Song".
    std::string stem = engine::Utf8::Valid(fs::path(path).stem().string());
    for (char& c : stem)
        if (c == '_') c = ' ';
    return stem.empty() ? std::string("MP3") : stem;
}

namespace {

// A tag text as a song row shows it: valid UTF-8 on one line without control characters
// or blanks at its ends, at most 80 bytes cut on a character boundary.
std::string CleanTag(std::string s) {
    // Validation comes first because the cut below relies on well-formed UTF-8 sequences.
    s = engine::Utf8::Valid(s);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    if (s.size() > 80) {
        // Steps back over continuation bytes (binary 10xxxxxx), so a character that straddles byte
        // 80 is dropped whole. If a three-byte character starts at byte 79, the text ends at 79
        // bytes.
        size_t cut = 80;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s.resize(cut);
    }
    return s;
}

bool ReadFile(const std::string& path, std::string* bytes, std::string* error) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        *error = "not a file";
        return false;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        *error = ec.message();
        return false;
    }
    // The limit is checked before the buffer is sized, so an oversized file never costs its
    // memory.
    if (size > SongImport::kMaxFileBytes) {
        *error = "larger than " + std::to_string(SongImport::kMaxFileBytes >> 20) + " MB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes->resize(static_cast<size_t>(size));
    in.read(bytes->data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken gives a short read and is refused.
    if (!in || static_cast<std::uintmax_t>(in.gcount()) != size) {
        *error = "cannot be read";
        return false;
    }
    return true;
}

std::string CachePath(const std::string& cacheDir, const std::string& hash) {
    return (fs::path(cacheDir) / (hash + ".json")).string();
}

// The cached analysis of a file: its facts and its map in the beat-map table form.
bool ReadCache(const std::string& file, SongAnalysis* a) {
    bool missing = false;
    auto text = engine::AtomicFile::Read(file, nullptr, &missing);
    // Any failure in here is a plain miss, which sends Analyse down the full path.
    if (!text) return false;
    const auto j = engine::JsonText::Parse(*text, nullptr);
    if (j.is_discarded() || !j.is_object()) return false;
    try {
        std::vector<SongConfig> entries;
        std::vector<std::string> errors;
        // The map is parsed before any field is set, so a bad or empty map leaves the result as it
        // was.
        if (!BeatMapCompiler::ParseMap(j.at("map").get<std::string>(), file, entries, errors) || entries.empty())
            return false;
        // A missing key further down can leave some of these fields filled; Analyse sets them all
        // again when it carries on after a miss.
        a->title = CleanTag(j.at("title").get<std::string>());
        a->artist = CleanTag(j.at("artist").get<std::string>());
        a->seconds = j.at("seconds").get<double>();
        a->bpm = j.at("bpm").get<double>();
        a->beats = j.at("beats").get<std::vector<double>>();
        a->entries = std::move(entries);
    } catch (const std::exception&) {
        return false;
    }
    // The level is derived from the entries and not stored, so changed density limits also apply
    // to maps already cached.
    a->level = SongImport::LevelForDensity(a->entries);
    return true;
}

void WriteCache(const std::string& cacheDir, const SongAnalysis& a, const std::string& mapCsv) {
    std::error_code ec;
    fs::create_directories(cacheDir, ec);
    // The map is stored as its CSV text, the form ReadCache hands to ParseMap.
    nlohmann::ordered_json j = {{"title", a.title}, {"artist", a.artist}, {"seconds", a.seconds},
                                {"bpm", a.bpm},     {"beats", a.beats},   {"map", mapCsv}};
    // A cache that cannot be written only costs the next import its speed.
    engine::AtomicFile::Write(CachePath(cacheDir, a.hash), j.dump());
}

}  // namespace

bool SongImport::LoadCached(const std::string& cacheDir, const std::string& hash, SongAnalysis* out) {
    // The hash is set even on a miss. The audio file is not opened, so this path fills no bytes.
    out->hash = hash;
    return ReadCache(CachePath(cacheDir, hash), out);
}

namespace {

// An MP3 file starts with an ID3v2 tag or with an MPEG audio frame header (eleven set
// bits). Other formats (WAV, pictures, text) can hold bytes that pass for a frame somewhere
// inside; they are refused before the decoder sees them.
bool LooksLikeMp3(std::string_view b) {
    if (b.size() >= 3 && b.substr(0, 3) == "ID3") return true;
    // The second byte needs its top three bits set: 0xFB passes, since 0xFB & 0xE0 is 0xE0.
    return b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF &&
           (static_cast<unsigned char>(b[1]) & 0xE0) == 0xE0;
}

ImportError FromDecode(mapdesign::DecodeProblem p) {
    switch (p) {
        case mapdesign::DecodeProblem::None:
            return ImportError::None;
        case mapdesign::DecodeProblem::Unreadable:
            return ImportError::Unreadable;
        case mapdesign::DecodeProblem::NotMp3:
            return ImportError::NotMp3;
        case mapdesign::DecodeProblem::Corrupt:
            return ImportError::Corrupt;
        case mapdesign::DecodeProblem::Truncated:
            return ImportError::Truncated;
        case mapdesign::DecodeProblem::Cancelled:
            return ImportError::Cancelled;
    }
    // Catches a value outside the enumerators.
    return ImportError::Failed;
}

}  // namespace

SongAnalysis SongImport::Analyse(const std::string& path, const std::string& cacheDir, const Progress& progress) {
    SongAnalysis a;
    // Drops the entries, beats and file bytes so a failed result carries no partial map; hash,
    // title and length stay if already known.
    auto fail = [&a](ImportError e, std::string detail) {
        a.error = e;
        a.detail = std::move(detail);
        a.entries.clear();
        a.beats.clear();
        a.bytes.clear();
        return a;
    };
    // Shares never go back, even where two stages meet.
    double shown = 0;
    auto report = [&progress, &shown](double share) {
        shown = std::max(shown, std::clamp(share, 0.0, 1.0));
        // Without a callback the work always goes on; a callback that returns false cancels it.
        return !progress || progress(shown);
    };
    std::string error;
    if (!ReadFile(path, &a.bytes, &error)) return fail(ImportError::Unreadable, error);
    if (!LooksLikeMp3(a.bytes)) return fail(ImportError::NotMp3, "no ID3 tag or MPEG frame at the start");
    a.hash = ContentHash(a.bytes);
    // The key comes from the content, so a renamed or moved copy of the file still hits the cache,
    // along with the title stored then.
    if (ReadCache(CachePath(cacheDir, a.hash), &a)) {
        a.fromCache = true;
        if (!report(1.0)) return fail(ImportError::Cancelled, "cancelled");
        return a;
    }
    if (!report(0.02)) return fail(ImportError::Cancelled, "cancelled");

    // Decoding is about a third of the work, the beat analysis the rest.
    mapdesign::MonoAudio audio;
    mapdesign::Mp3Facts facts;
    mapdesign::DecodeProblem problem = mapdesign::DecodeProblem::None;
    // Maps the decoder's own 0 to 1 onto 0.02 to 0.35, so half decoded reports 0.185. The
    // callback's result also tells the decoder whether to go on.
    if (!mapdesign::DecodeMp3Checked(
            path, &audio, &facts, [&](double s) { return report(0.02 + 0.33 * s); }, &problem, &error))
        return fail(FromDecode(problem), error);
    a.seconds = audio.Seconds();
    // The length is known only after decoding, and checking it here spares the longer beat
    // analysis.
    if (a.seconds < kMinSeconds) return fail(ImportError::TooShort, std::to_string(a.seconds) + " s");
    if (a.seconds > kMaxSeconds) return fail(ImportError::TooLong, std::to_string(a.seconds) + " s");
    a.title = CleanTag(facts.title);
    a.artist = CleanTag(facts.artist);
    // Runs after cleaning, so a tag made only of blanks also falls back to the file name.
    if (a.title.empty()) a.title = CleanTag(TitleFromFileName(path));

    mapdesign::TrackerOptions topt;
    // Continues where decoding ended, covering 0.35 to 0.95.
    topt.progress = [&](double s) { return report(0.35 + 0.6 * s); };
    mapdesign::BeatAnalysis analysis;
    // Cancelling is told apart only by the text "cancelled", so this comparison depends on the
    // tracker's exact wording.
    if (!mapdesign::AnalyseBeats(audio, topt, &analysis, &error))
        return fail(error == "cancelled" ? ImportError::Cancelled : ImportError::NoSteadyBeat, error);
    const mapdesign::BeatSteadiness steady = mapdesign::MeasureSteadiness(analysis);
    if (!steady.Steady()) {
        char d[96];
        std::snprintf(d, sizeof d, "%.0f%% of the beats sound, %.1f ms off the grid", steady.coverage * 100,
                      steady.residualMs);
        return fail(ImportError::NoSteadyBeat, d);
    }
    if (!report(0.96)) return fail(ImportError::Cancelled, "cancelled");

    mapdesign::DesignOptions dopt;
    dopt.difficulty = mapdesign::Difficulty::Normal;
    // The first 16 characters of the hash are its hex digits, so the seed depends only on the
    // file's content and equal files start the design from the same seed.
    dopt.seed = std::strtoull(a.hash.substr(0, 16).c_str(), nullptr, 16);
    const auto designed = mapdesign::Design(analysis.music, dopt);
    if (const std::string problemText = mapdesign::Validate(designed); !problemText.empty())
        return fail(ImportError::NoSteadyBeat, "the map would not be playable: " + problemText);
    // The map goes through the same reader as the shipped maps, so a cached and a fresh
    // import give the same entries.
    const std::string csv = mapdesign::ToCsv(designed);
    std::vector<std::string> errors;
    // Fills a.entries directly; on failure the first parse error becomes the detail and fail
    // empties the entries again.
    if (!BeatMapCompiler::ParseMap(csv, path, a.entries, errors) || a.entries.empty())
        return fail(ImportError::NoSteadyBeat, errors.empty() ? "empty map" : errors.front());
    a.bpm = analysis.bpm;
    a.beats = analysis.beats;
    a.level = LevelForDensity(a.entries);
    // Written before the last report, so cancelling at that point still leaves the finished map
    // for the next import.
    WriteCache(cacheDir, a, csv);
    if (!report(1.0)) return fail(ImportError::Cancelled, "cancelled");
    return a;
}
