// songgen: composes an original song from a seed and a style, renders it with fluidsynth,
// encodes it as MP3 and writes its beat map from the same note events.
//
//   songgen --seed N --style edm|piano|pop --bpm B --length SECONDS --out DIR
//           [--id NAME] [--difficulty easy|normal|hard] [--map FILE] [--beats FILE]
//           [--spectrogram FILE.png] [--swing R] [--humanize MS] [--soundfont FILE]
//   songgen --analyse FILE.mp3 [FILE.mp3 ...]
//
// --analyse prints the measures of each MP3 (loudness, peaks, stereo correlation, mono
// loss) and, for several files, how alike each pair is in loudness curve and spectrum.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Composer.h"
#include "FrequencyImage.h"
#include "Master.h"
#include "Measure.h"
#include "Render.h"
#include "data/mapdesign/AudioDecode.h"
#include "data/mapdesign/MapDesigner.h"

namespace {

// Returns the exit status for a bad command line, so callers can write return Usage(...). Failures
// while working exit with 1 instead.
int Usage(const char* msg) {
    std::fprintf(stderr, "songgen: %s\n", msg);
    std::fprintf(stderr,
                 "usage: songgen --seed N --style edm|piano|pop --bpm B --length SECONDS --out DIR\n"
                 "               [--id NAME] [--difficulty easy|normal|hard] [--map FILE] [--beats FILE]\n"
                 "               [--spectrogram FILE.png] [--swing R] [--humanize MS] [--soundfont FILE]\n"
                 "       songgen --analyse FILE.mp3 [FILE.mp3 ...]\n");
    return 2;
}

// Accepts the text only if strtod consumes all of it: "1e2" gives 100, while "120bpm" and an empty
// string are refused. *out is left alone on failure.
bool ParseNumber(const char* s, double* out) {
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (!end || *end != '\0' || end == s) return false;
    *out = v;
    return true;
}

// Prints each file's measures as soon as they are known, so when a later file does not decode the
// earlier lines are already out. The measures are kept because the comparison needs them in pairs.
int Analyse(int argc, char** argv) {
    if (argc < 3) return Usage("--analyse takes one or more MP3 files");
    struct Item {
        std::string name;
        songgen::SongMeasures m;
    };
    std::vector<Item> items;
    for (int i = 2; i < argc; ++i) {
        mapdesign::StereoSamples audio;
        std::string error;
        if (!mapdesign::DecodeMp3Stereo(argv[i], &audio, &error)) {
            std::fprintf(stderr, "songgen: %s\n", error.c_str());
            return 1;
        }
        items.push_back({argv[i], songgen::Measure(audio.left, audio.right, audio.sampleRate)});
        std::printf("%s\n", songgen::FormatMeasures(argv[i], items.back().m).c_str());
    }
    // A single file has no pairs, and the means below would divide by zero.
    if (items.size() < 2) return 0;
    // The maxima start at -1, the lowest value a Pearson correlation can take.
    double sumCurve = 0, sumSpec = 0, maxCurve = -1, maxSpec = -1;
    int pairs = 0;
    // Starting b after a visits each pair once and skips a file against itself: four files give
    // six pairs.
    for (size_t a = 0; a < items.size(); ++a)
        for (size_t b = a + 1; b < items.size(); ++b) {
            const double c = songgen::Similarity(items[a].m.loudnessCurve, items[b].m.loudnessCurve);
            const double s = songgen::Similarity(items[a].m.spectrum, items[b].m.spectrum);
            std::printf("pair %s %s: loudness_curve=%.3f spectrum=%.3f\n", items[a].name.c_str(), items[b].name.c_str(),
                        c, s);
            sumCurve += c, sumSpec += s, ++pairs;
            maxCurve = std::max(maxCurve, c), maxSpec = std::max(maxSpec, s);
        }
    std::printf("similarity over %d pairs: loudness_curve mean=%.3f max=%.3f spectrum mean=%.3f max=%.3f\n", pairs,
                sumCurve / pairs, maxCurve, sumSpec / pairs, maxSpec);
    return 0;
}

}  // namespace

// Runs the stages in order: options, composing, rendering, mastering with encoding, the beat map,
// then the optional beat list and image. It exits with 0 on success, 1 when a stage fails and 2
// for bad usage. Outputs are written as their stage succeeds, so a late failure can leave earlier
// files in place.
int main(int argc, char** argv) {
    // Recognised only as the first argument; anywhere else it is treated as an unknown option.
    if (argc >= 2 && std::string(argv[1]) == "--analyse") return Analyse(argc, argv);
    songgen::ComposeOptions opt;
    std::string outDir, id = "song", mapPath, beatsPath, pngPath;
    std::string soundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    mapdesign::Difficulty difficulty = mapdesign::Difficulty::Normal;
    // Track which required options were given, since a value in opt cannot be told from its
    // default.
    bool haveSeed = false, haveStyle = false, haveBpm = false, haveLength = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i past the value, so each option takes exactly one. The value is fetched before
        // the name is checked, so an unknown option at the very end is reported as missing its
        // value.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = value();
        if (!v) return Usage(("missing value for " + a).c_str());
        double num = 0;
        if (a == "--seed") {
            if (!ParseNumber(v, &num) || num < 0) return Usage("--seed takes a non-negative integer");
            opt.seed = static_cast<uint64_t>(num);
            haveSeed = true;
        } else if (a == "--style") {
            if (!songgen::ParseStyle(v, &opt.style)) return Usage("--style takes edm, piano or pop");
            haveStyle = true;
        } else if (a == "--bpm") {
            if (!ParseNumber(v, &num) || num < 60 || num > 220) return Usage("--bpm takes 60..220 (songs use 90..160)");
            opt.bpm = num;
            haveBpm = true;
        } else if (a == "--length") {
            if (!ParseNumber(v, &num) || num < 8 || num > 600) return Usage("--length takes 8..600 seconds");
            opt.length = num;
            haveLength = true;
        } else if (a == "--out")
            outDir = v;
        else if (a == "--id")
            id = v;
        else if (a == "--map")
            mapPath = v;
        else if (a == "--beats")
            beatsPath = v;
        else if (a == "--spectrogram")
            pngPath = v;
        else if (a == "--soundfont")
            soundfont = v;
        else if (a == "--difficulty") {
            if (!mapdesign::ParseDifficulty(v, &difficulty)) return Usage("--difficulty takes easy, normal or hard");
        } else if (a == "--swing") {
            if (!ParseNumber(v, &num) || num < 0 || num > 0.34) return Usage("--swing takes 0..0.34");
            opt.swing = num;
        } else if (a == "--humanize") {
            if (!ParseNumber(v, &num) || num < 0 || num > 60) return Usage("--humanize takes 0..60 ms");
            opt.humanizeMs = num;
        } else
            return Usage(("unknown option " + a).c_str());
    }
    // Checked after the loop so that options may come in any order.
    if (!haveSeed || !haveStyle || !haveBpm || !haveLength || outDir.empty())
        return Usage("--seed, --style, --bpm, --length and --out are required");
    // The id becomes part of file names under outDir; a slash or ".." could point outside it.
    if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos)
        return Usage("--id must be a plain file name");

    std::error_code ec;
    // An error is not reported here; if the directory is missing, WriteMp3 fails to open its file
    // and says so.
    std::filesystem::create_directories(outDir, ec);
    const std::string mp3Path = outDir + "/" + id + ".mp3";
    if (mapPath.empty()) mapPath = outDir + "/" + id + ".csv";
    // A bare name such as "map.csv" has no parent directory to create.
    if (!std::filesystem::path(mapPath).parent_path().empty())
        std::filesystem::create_directories(std::filesystem::path(mapPath).parent_path(), ec);

    const auto t0 = std::chrono::steady_clock::now();
    const songgen::Song song = songgen::Compose(opt);
    // mix holds the rendered song and audio the mastered one. Each attempt below masters from mix
    // again, so limiting is not stacked on already limited sound.
    songgen::StereoAudio mix, audio;
    std::string error, stemNotes;
    if (!songgen::RenderSong(song, soundfont, &mix, &error, &stemNotes)) {
        std::fprintf(stderr, "songgen: %s\n", error.c_str());
        return 1;
    }
    const auto t1 = std::chrono::steady_clock::now();
    // Master, encode, and check the decoded file: the encoder may push peaks a little
    // over the ceiling, in which case the song is mastered again under a lower one.
    songgen::MasterOptions mopt;
    songgen::MasterReport report;
    songgen::SongMeasures decoded;
    // The target the decoded file must stay under. mopt.ceilingDbtp is the limiter's own setting,
    // which starts 0.8 dB lower and may drop further.
    const double ceiling = mopt.ceilingDbtp;
    mopt.ceilingDbtp = ceiling - 0.8;  // room for the encoder's overshoot
    // At most four attempts, numbered 0 to 3; each one overwrites the same MP3.
    for (int attempt = 0;; ++attempt) {
        songgen::MasterSong(mix, mopt, &audio, &report);
        if (!songgen::WriteMp3(audio, mp3Path, &error)) {
            std::fprintf(stderr, "songgen: %s\n", error.c_str());
            return 1;
        }
        mapdesign::StereoSamples back;
        // Reads the file back from disk, which also proves that it decodes.
        if (!mapdesign::DecodeMp3Stereo(mp3Path, &back, &error)) {
            std::fprintf(stderr, "songgen: the encoded song does not decode: %s\n", error.c_str());
            return 1;
        }
        decoded = songgen::Measure(back.left, back.right, back.sampleRate);
        const double over = decoded.truePeakDb - ceiling;
        // The peak has to be strictly below the target. The last attempt leaves the loop whatever
        // its result, and the check after the loop decides.
        if (over < 0 || attempt == 3) break;
        // Lowers the limiter by the overshoot plus 0.2 dB of margin. If the first decode is 0.3 dB
        // over, the setting goes from 0.8 to 1.3 dB below the target.
        mopt.ceilingDbtp -= over + 0.2;
    }
    const auto t2 = std::chrono::steady_clock::now();
    if (decoded.truePeakDb >= ceiling) {
        std::fprintf(stderr, "songgen: the encoded song peaks at %.2f dBTP, over the %.1f dBTP ceiling\n",
                     decoded.truePeakDb, ceiling);
        return 1;
    }

    mapdesign::DesignOptions dopt;
    dopt.difficulty = difficulty;
    dopt.seed = opt.seed;
    // The map is built from the composer's own music data rather than from analysing the audio, so
    // encoding does not shift its timing.
    const auto entries = mapdesign::Design(song.music, dopt);
    const std::string problem = mapdesign::Validate(entries);
    // An empty string means the map passed. This runs before WriteCsv, so a rejected map is not
    // written.
    if (!problem.empty()) {
        std::fprintf(stderr, "songgen: the beat map is not playable: %s\n", problem.c_str());
        return 1;
    }
    if (!mapdesign::WriteCsv(mapPath, entries, &error)) {
        std::fprintf(stderr, "songgen: %s\n", error.c_str());
        return 1;
    }
    // Lists the beats as a zero-based index and a time with five decimals.
    if (!beatsPath.empty()) {
        std::ofstream f(beatsPath, std::ios::trunc);
        f << "beat,time\n";
        char line[64];
        for (size_t i = 0; i < song.music.beats.size(); ++i) {
            std::snprintf(line, sizeof line, "%zu,%.5f\n", i, song.music.beats[i].time);
            f << line;
        }
        // One check covers both cases: a failed open sets the stream's fail state, later writes
        // then do nothing, and good() is false here.
        if (!f.good()) {
            std::fprintf(stderr, "songgen: cannot write %s\n", beatsPath.c_str());
            return 1;
        }
    }
    if (!pngPath.empty()) {
        std::vector<float> mono(audio.Frames());
        // Averages the two sides, so the mono signal cannot exceed the louder one. It uses the
        // mastered audio from before encoding.
        for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (audio.left[i] + audio.right[i]);
        if (!mapdesign::WriteSpectrogramPng(mono, audio.sampleRate, entries, pngPath, &error)) {
            std::fprintf(stderr, "songgen: %s\n", error.c_str());
            return 1;
        }
    }
    const double renderS = std::chrono::duration<double>(t1 - t0).count();
    const double encodeS = std::chrono::duration<double>(t2 - t1).count();
    std::printf("%s: %s; %.2f s audio, %zu tiles (%s); render %.2f s, master and encode %.2f s\n", id.c_str(),
                song.summary.c_str(), static_cast<double>(audio.Frames()) / audio.sampleRate, entries.size(),
                mapdesign::DifficultyName(difficulty), renderS, encodeS);
    // The ceiling printed is the limiter's final setting, so it lies below the target and shows
    // whether further attempts were needed.
    std::printf("%s: %s; %s (limiter ceiling %.1f dBTP)\n", id.c_str(), stemNotes.c_str(), report.Summary().c_str(),
                mopt.ceilingDbtp);
    // These measures come from the last decoded MP3, so they describe what a listener gets and not
    // the audio in memory.
    std::printf("%s\n", songgen::FormatMeasures(id + ".mp3", decoded).c_str());
    return 0;
}
