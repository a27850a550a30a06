// songgen: composes an original song from a seed and a style, renders it with fluidsynth,
// encodes it as MP3 and writes its beat map from the same note events.
//
//   songgen --seed N --style edm|piano|pop --bpm B --length SECONDS --out DIR
//           [--id NAME] [--difficulty easy|normal|hard] [--map FILE] [--beats FILE]
//           [--spectrogram FILE.png] [--swing R] [--humanize MS] [--soundfont FILE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Composer.h"
#include "MapDesigner.h"
#include "Render.h"
#include "FrequencyImage.h"

namespace {

int Usage(const char* msg) {
    std::fprintf(stderr, "songgen: %s\n", msg);
    std::fprintf(stderr,
                 "usage: songgen --seed N --style edm|piano|pop --bpm B --length SECONDS --out DIR\n"
                 "               [--id NAME] [--difficulty easy|normal|hard] [--map FILE] [--beats FILE]\n"
                 "               [--spectrogram FILE.png] [--swing R] [--humanize MS] [--soundfont FILE]\n");
    return 2;
}

bool ParseNumber(const char* s, double* out) {
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (!end || *end != '\0' || end == s) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    songgen::ComposeOptions opt;
    std::string outDir, id = "song", mapPath, beatsPath, pngPath;
    std::string soundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    mapdesign::Difficulty difficulty = mapdesign::Difficulty::Normal;
    bool haveSeed = false, haveStyle = false, haveBpm = false, haveLength = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
        } else if (a == "--out") outDir = v;
        else if (a == "--id") id = v;
        else if (a == "--map") mapPath = v;
        else if (a == "--beats") beatsPath = v;
        else if (a == "--spectrogram") pngPath = v;
        else if (a == "--soundfont") soundfont = v;
        else if (a == "--difficulty") {
            if (!mapdesign::ParseDifficulty(v, &difficulty)) return Usage("--difficulty takes easy, normal or hard");
        } else if (a == "--swing") {
            if (!ParseNumber(v, &num) || num < 0 || num > 0.34) return Usage("--swing takes 0..0.34");
            opt.swing = num;
        } else if (a == "--humanize") {
            if (!ParseNumber(v, &num) || num < 0 || num > 60) return Usage("--humanize takes 0..60 ms");
            opt.humanizeMs = num;
        } else return Usage(("unknown option " + a).c_str());
    }
    if (!haveSeed || !haveStyle || !haveBpm || !haveLength || outDir.empty())
        return Usage("--seed, --style, --bpm, --length and --out are required");
    if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos)
        return Usage("--id must be a plain file name");

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    const std::string mp3Path = outDir + "/" + id + ".mp3";
    if (mapPath.empty()) mapPath = outDir + "/" + id + ".csv";
    if (!std::filesystem::path(mapPath).parent_path().empty())
        std::filesystem::create_directories(std::filesystem::path(mapPath).parent_path(), ec);

    const auto t0 = std::chrono::steady_clock::now();
    const songgen::Song song = songgen::Compose(opt);
    songgen::StereoAudio audio;
    std::string error;
    if (!songgen::RenderSong(song, soundfont, &audio, &error)) {
        std::fprintf(stderr, "songgen: %s\n", error.c_str());
        return 1;
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (!songgen::WriteMp3(audio, mp3Path, &error)) {
        std::fprintf(stderr, "songgen: %s\n", error.c_str());
        return 1;
    }
    const auto t2 = std::chrono::steady_clock::now();

    mapdesign::DesignOptions dopt;
    dopt.difficulty = difficulty;
    dopt.seed = opt.seed;
    const auto entries = mapdesign::Design(song.music, dopt);
    const std::string problem = mapdesign::Validate(entries);
    if (!problem.empty()) {
        std::fprintf(stderr, "songgen: the beat map is not playable: %s\n", problem.c_str());
        return 1;
    }
    if (!mapdesign::WriteCsv(mapPath, entries, &error)) {
        std::fprintf(stderr, "songgen: %s\n", error.c_str());
        return 1;
    }
    if (!beatsPath.empty()) {
        std::ofstream f(beatsPath, std::ios::trunc);
        f << "beat,time\n";
        char line[64];
        for (size_t i = 0; i < song.music.beats.size(); ++i) {
            std::snprintf(line, sizeof line, "%zu,%.5f\n", i, song.music.beats[i].time);
            f << line;
        }
        if (!f.good()) {
            std::fprintf(stderr, "songgen: cannot write %s\n", beatsPath.c_str());
            return 1;
        }
    }
    if (!pngPath.empty()) {
        std::vector<float> mono(audio.Frames());
        for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (audio.left[i] + audio.right[i]);
        if (!mapdesign::WriteSpectrogramPng(mono, audio.sampleRate, entries, pngPath, &error)) {
            std::fprintf(stderr, "songgen: %s\n", error.c_str());
            return 1;
        }
    }
    const double renderS = std::chrono::duration<double>(t1 - t0).count();
    const double encodeS = std::chrono::duration<double>(t2 - t1).count();
    std::printf("%s: %s; %.2f s audio, %zu tiles (%s); render %.2f s, encode %.2f s\n", id.c_str(), song.summary.c_str(),
                static_cast<double>(audio.Frames()) / audio.sampleRate, entries.size(), mapdesign::DifficultyName(difficulty),
                renderS, encodeS);
    return 0;
}
