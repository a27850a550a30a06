#pragma once
// Turns a song's musical facts (beat grid, sections, note cues) into a beat map: the
// tiles the ball lands on, their kinds, lateral line, fast marker and diamonds.
// Shared by songgen (which knows the exact notes it composed) and beatmap (which
// estimates the same facts from an MP3), so both tools make maps of the same shape.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mapdesign {

enum class SectionKind : int { Intro = 0, Verse = 1, Build = 2, Drop = 3, Break = 4, Outro = 5 };
enum class Difficulty : int { Easy = 0, Normal = 1, Hard = 2 };

struct Beat {
    double time = 0;    // seconds from the start of the audio
    int bar = 0;        // bar number from 0
    int beatInBar = 0;  // 0 is the downbeat
};

struct Section {
    double start = 0, end = 0;
    SectionKind kind = SectionKind::Verse;
    float energy = 0.5f;  // 0 quiet .. 1 loudest part of the song
};

// One musical event a tile may stand on: a melody note, a drum accent, a held chord.
struct Cue {
    double time = 0;
    float strength = 0.5f;  // 0..1, loudness / importance
    double hold = 0;        // seconds the note sustains (0: short)
    int pitch = -1;         // MIDI pitch of a melody note, -1 if none
    bool accent = false;    // crash, hit or the strongest onsets
};

struct Music {
    double bpm = 120;
    double length = 0;  // seconds of audio
    std::vector<Beat> beats;
    std::vector<Section> sections;
    std::vector<Cue> cues;  // sorted by time
};

struct Entry {
    int id = 0;
    double time = 0;
    std::string type = "c1";
    double posX = 0;
    int other = 0;
};

struct DesignOptions {
    Difficulty difficulty = Difficulty::Normal;
    uint64_t seed = 1;
    double firstTileMin = 0.8;  // earliest first tile: the first jump must have room
};

std::vector<Entry> Design(const Music& music, const DesignOptions& options);

// Checks what the run expects of a map; returns an empty string when it is fine,
// otherwise the first problem found.
std::string Validate(const std::vector<Entry>& entries);

std::string ToCsv(const std::vector<Entry>& entries);
bool WriteCsv(const std::string& path, const std::vector<Entry>& entries, std::string* error);

bool ParseDifficulty(std::string_view text, Difficulty* out);
const char* DifficultyName(Difficulty d);

// Small deterministic generator (splitmix64) so maps do not depend on the standard
// library's distributions, which differ between implementations.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return (Next() >> 11) * (1.0 / 9007199254740992.0); }
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
    bool Chance(double p) { return Uniform() < p; }

private:
    uint64_t state_;
};

}  // namespace mapdesign
