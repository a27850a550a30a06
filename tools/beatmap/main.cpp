// beatmap: makes a beat map from any MP3 — beats from aubio onsets fitted to a tempo
// grid, then the same pattern designer songgen uses.
//
//   beatmap IN.mp3 --out MAP.csv [--difficulty easy|normal|hard] [--seed N]
//           [--beats FILE] [--spectrogram FILE.png]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FrequencyImage.h"
#include "data/mapdesign/AudioDecode.h"
#include "data/mapdesign/BeatTracker.h"
#include "data/mapdesign/MapDesigner.h"

namespace {

// Returns 2 for a bad command line, while failures in the work itself return 1, so a calling
// script can tell them apart.
int Usage(const char* msg) {
    std::fprintf(stderr, "beatmap: %s\n", msg);
    std::fprintf(stderr,
                 "usage: beatmap IN.mp3 --out MAP.csv [--difficulty easy|normal|hard] [--seed N]\n"
                 "               [--beats FILE] [--spectrogram FILE.png]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string in, outPath, beatsPath, pngPath;
    mapdesign::DesignOptions dopt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Just a leading "--" marks an option, so an argument such as "-x" is taken as the input
        // file.
        if (a.rfind("--", 0) != 0) {
            if (!in.empty()) return Usage(("more than one input: " + a).c_str());
            in = a;
            continue;
        }
        // Each option takes a value, and the next argument is used as it stands even if it starts
        // with "--". This check comes before the name is looked up, so an unknown option in last
        // place is reported as missing its value.
        if (i + 1 >= argc) return Usage(("missing value for " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--out")
            outPath = v;
        else if (a == "--beats")
            beatsPath = v;
        else if (a == "--spectrogram")
            pngPath = v;
        else if (a == "--difficulty") {
            if (!mapdesign::ParseDifficulty(v, &dopt.difficulty))
                return Usage("--difficulty takes easy, normal or hard");
        } else if (a == "--seed") {
            // strtoull would take "-5" (and wrap it) or " 5": digits only.
            char* end = nullptr;
            // `strtoull` sets errno on overflow but doesn't clear it on success, so a stale ERANGE
            // would reject a good seed. The largest seed accepted is 18446744073709551615.
            errno = 0;
            const unsigned long long s = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || !end || *end || errno == ERANGE)
                return Usage("--seed takes a non-negative integer");
            dopt.seed = s;
        } else
            return Usage(("unknown option " + a).c_str());
    }
    if (in.empty() || outPath.empty()) return Usage("an input MP3 and --out are required");
    // Folder names are caught here, before the slow decoding and analysis. With the error-code
    // overload, a path that doesn't exist yet simply gives false instead of throwing.
    for (const std::string* p : {&outPath, &beatsPath, &pngPath}) {
        std::error_code ec;
        if (!p->empty() && std::filesystem::is_directory(*p, ec))
            return Usage(("the output " + *p + " is a folder; name a file").c_str());
    }

    mapdesign::MonoAudio audio;
    std::string error;
    if (!mapdesign::DecodeMp3(in, &audio, &error)) {
        std::fprintf(stderr, "beatmap: %s\n", error.c_str());
        return 1;
    }
    mapdesign::BeatAnalysis analysis;
    if (!mapdesign::AnalyseBeats(audio, mapdesign::TrackerOptions{}, &analysis, &error)) {
        std::fprintf(stderr, "beatmap: %s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    const auto entries = mapdesign::Design(analysis.music, dopt);
    // An empty string means the map passed. No output file is written before this point, so a
    // rejected map leaves an existing CSV untouched.
    const std::string problem = mapdesign::Validate(entries);
    if (!problem.empty()) {
        std::fprintf(stderr, "beatmap: %s: the map would not be playable: %s\n", in.c_str(), problem.c_str());
        return 1;
    }
    if (!mapdesign::WriteCsv(outPath, entries, &error)) {
        std::fprintf(stderr, "beatmap: %s\n", error.c_str());
        return 1;
    }
    if (!beatsPath.empty()) {
        std::ofstream f(beatsPath, std::ios::trunc);
        f << "beat,time\n";
        char line[64];
        for (size_t i = 0; i < analysis.beats.size(); ++i) {
            // `snprintf` never writes past the 64 bytes; five decimals keep the times to a
            // hundredth of a millisecond.
            std::snprintf(line, sizeof line, "%zu,%.5f\n", i, analysis.beats[i]);
            f << line;
        }
        // The stream's error state sticks, so this one test after the loop also catches a file
        // that could not be opened.
        if (!f.good()) {
            std::fprintf(stderr, "beatmap: cannot write %s\n", beatsPath.c_str());
            return 1;
        }
    }
    // The map, and the beats file if asked for, are already written here. A failed image still
    // makes the exit code 1 but doesn't remove them.
    if (!pngPath.empty() &&
        !mapdesign::WriteSpectrogramPng(audio.samples, audio.sampleRate, entries, pngPath, &error)) {
        std::fprintf(stderr, "beatmap: %s\n", error.c_str());
        return 1;
    }
    // On success standard output carries just the tempo and entry count, one per line. The
    // readable summary goes to standard error, so a script can parse the first without filtering.
    std::printf("tempo %.2f\n", analysis.bpm);
    std::printf("entries %zu\n", entries.size());
    std::fprintf(stderr, "beatmap: %.3f s of audio, %zu beats, %zu onsets, grid residual %.1f ms%s\n", audio.Seconds(),
                 analysis.beats.size(), analysis.onsets.size(), analysis.fitResidualMs,
                 analysis.bent ? " (following a drifting tempo)" : "");
    return 0;
}
