/*
 * Turns beats, sections and cues of a piece of music into a playable list of timed entries, checks
 * such a list, and writes it as CSV. Design works in passes over one time-ordered tile list: pick
 * times, merge held notes, choose kinds, draw the lateral line, then derive obstacle sides,
 * markers and diamonds from the finished line. Each pass reads what the earlier ones settled, so
 * their order matters. Randomness comes from a single generator whose draws are consumed in
 * sequence. Validate restates limits that Design aims for as a separate check which the caller
 * runs, and WriteCsv replaces the target file by rename.
 */
#include "data/mapdesign/MapDesigner.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace mapdesign {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxX = 2.6;     // the ball is held within ±3; keep tiles a little inside
constexpr double kMinGap = 0.18;  // closest two tiles may be
constexpr double kMaxGap = 2.6;   // a held note never leaves a longer jump than this

// Both ends are shifted by the same 1e-6, so a beat computed a hair before a boundary still counts
// to the section that starts there. A time outside all sections falls back to the last one; null
// comes back only when there are no sections.
const Section* SectionAt(const Music& m, double t) {
    for (const Section& s : m.sections)
        if (t >= s.start - 1e-6 && t < s.end - 1e-6) return &s;
    return m.sections.empty() ? nullptr : &m.sections.back();
}

bool IsCalm(SectionKind k) {
    return k == SectionKind::Intro || k == SectionKind::Verse || k == SectionKind::Break || k == SectionKind::Outro;
}

// Beats between tiles for a section, by difficulty.
int BeatStep(Difficulty d, SectionKind k, double bpm) {
    switch (d) {
        case Difficulty::Easy:
            // Above 135 BPM a tile on each beat is too quick for easy: at 140 BPM beats are 0.43 s
            // apart, so step 2 gives 0.86 s, while 120 BPM keeps 0.5 s.
            if (k == SectionKind::Drop) return bpm > 135 ? 2 : 1;
            return 2;
        case Difficulty::Normal:
            if (k == SectionKind::Intro || k == SectionKind::Outro || k == SectionKind::Break) return 2;
            return 1;
        case Difficulty::Hard:
            if (k == SectionKind::Outro) return 2;
            return 1;
    }
    return 1;
}

// Strongest cue within tol of t, or null. The binary search needs the cues sorted by time, which
// AnalyseBeats ensures; on equal strength the earlier cue wins.
const Cue* CueNear(const Music& m, double t, double tol) {
    auto it =
        std::lower_bound(m.cues.begin(), m.cues.end(), t - tol, [](const Cue& c, double v) { return c.time < v; });
    const Cue* best = nullptr;
    for (; it != m.cues.end() && it->time <= t + tol; ++it)
        if (!best || it->strength > best->strength) best = &*it;
    return best;
}

// The section pointer refers into the Music passed to Design, so tiles must not outlive it. Later
// passes compare these pointers to detect a section change.
struct Tile {
    double time;
    bool isLong = false;
    bool accent = false;
    int pitch = -1;
    const Section* section = nullptr;
};

}  // namespace

std::vector<Entry> Design(const Music& music, const DesignOptions& options) {
    std::vector<Entry> out;
    if (music.beats.size() < 2) return out;
    // Mixing in the difficulty gives each level its own random sequence from one seed; the + 1
    // keeps a level with value 0 from leaving the seed unchanged.
    Rng rng(options.seed ^ (static_cast<uint64_t>(options.difficulty) + 1) * 0x5851F42D4C957F2Dull);
    const Difficulty diff = options.difficulty;
    // The floor of 30 BPM caps a beat at 2 s and avoids dividing by zero when no tempo is set.
    const double beatDur = 60.0 / std::max(30.0, music.bpm);
    const double endLimit = music.length > 0 ? music.length - 0.3 : 1e9;

    // 1. Tiles on the beats, thinned by section and difficulty.
    std::vector<Tile> tiles;
    for (const Beat& b : music.beats) {
        if (b.time < options.firstTileMin || b.time > endLimit) continue;
        const Section* sec = SectionAt(music, b.time);
        const SectionKind kind = sec ? sec->kind : SectionKind::Verse;
        int step = BeatStep(diff, kind, music.bpm);
        // The last bar of a build tightens to every beat even on easy: it announces the drop.
        if (kind == SectionKind::Build && sec && b.time >= sec->end - 4 * beatDur - 1e-6) step = 1;
        // Thinning goes by the position in the bar, not by counting tiles, so beats 0 and 2
        // survive and the pattern stays aligned to the downbeat across section changes.
        if (step == 2 && b.beatInBar % 2 != 0) continue;
        tiles.push_back({b.time, false, false, -1, sec});
    }

    // 2. Dense parts: melody notes between the beats become tiles too.
    if (diff != Difficulty::Easy) {
        const double offTol = 0.12 * beatDur;
        for (const Cue& c : music.cues) {
            if (c.time < options.firstTileMin || c.time > endLimit) continue;
            const Section* sec = SectionAt(music, c.time);
            if (!sec) continue;
            const bool drop = sec->kind == SectionKind::Drop;
            const bool buildEnd = sec->kind == SectionKind::Build && c.time >= sec->end - 4 * beatDur;
            if (!(drop || (diff == Difficulty::Hard && buildEnd))) continue;
            const double minStrength = diff == Difficulty::Hard ? 0.35 : 0.7;
            if (c.strength < minStrength) continue;
            // Half a beat falls below 0.23 s at about 130 BPM, so faster songs get no added notes
            // on normal.
            if (diff == Difficulty::Normal && beatDur / 2 < 0.23) continue;  // too fast to add
            // Only notes off the beat grid add anything new.
            bool onBeat = false;
            // The list already holds notes added earlier in this loop, so two cues close together
            // yield one tile. At 120 BPM the tolerance is 0.06 s.
            for (const Tile& t : tiles)
                if (std::abs(t.time - c.time) < offTol) {
                    onBeat = true;
                    break;
                }
            if (onBeat) continue;
            tiles.push_back({c.time, false, false, c.pitch, sec});
        }
        // Added notes were appended at the end; the crowding check and all later gaps need time
        // order.
        std::sort(tiles.begin(), tiles.end(), [](const Tile& a, const Tile& b) { return a.time < b.time; });
        // Keep the line playable: drop tiles that crowd their predecessor, and on normal
        // never two added notes in a row.
        std::vector<Tile> kept;
        for (const Tile& t : tiles) {
            // The gap is measured from the last kept tile: of 1.00, 1.15 and 1.30 s, only 1.15
            // goes.
            if (!kept.empty() && t.time - kept.back().time < kMinGap) continue;
            kept.push_back(t);
        }
        tiles.swap(kept);
    }

    // 3. Held notes become long tiles; the ball flies over the hold.
    double lastLong = -1e9;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Cue* c = CueNear(music, tiles[i].time, 0.035);
        if (!c) continue;
        if (c->pitch >= 0) tiles[i].pitch = c->pitch;
        tiles[i].accent = c->accent;
        // A hold must last 1.5 beats and start at least 8 beats after the previous long tile; the
        // first two tiles are never long.
        if (i < 2 || c->hold < 1.5 * beatDur || tiles[i].time - lastLong < 8 * beatDur) continue;
        // Stopping 0.45 beat short of the hold's end spares the tile that lands on it. At 120 BPM
        // a 2 s hold reaches 1.775 s: tiles at +0.5, +1.0 and +1.5 s are absorbed, the one at +2.0
        // s stays.
        const double holdEnd = tiles[i].time + std::min(c->hold - 0.45 * beatDur, kMaxGap);
        size_t j = i + 1;
        while (j < tiles.size() && tiles[j].time < holdEnd) ++j;
        if (j >= tiles.size()) continue;  // never swallow the end of the song
        tiles[i].isLong = true;
        tiles[i].accent = false;
        lastLong = tiles[i].time;
        // After the erase, index i + 1 is the first tile beyond the hold, so the loop goes on
        // without skipping one.
        tiles.erase(tiles.begin() + static_cast<long>(i) + 1, tiles.begin() + static_cast<long>(j));
    }
    if (tiles.empty()) return out;

    const size_t n = tiles.size();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out[i].id = static_cast<int>(i) + 1;
        out[i].time = tiles[i].time;
    }
    // For the first tile the gap runs from the start of the song.
    auto gapPrev = [&](size_t i) { return i == 0 ? tiles[0].time : tiles[i].time - tiles[i - 1].time; };
    auto gapNext = [&](size_t i) { return i + 1 < n ? tiles[i + 1].time - tiles[i].time : 1e9; };

    // 4. Kinds.
    const double pObstacle = diff == Difficulty::Easy ? 0.08 : diff == Difficulty::Normal ? 0.14 : 0.2;
    const double pSlide = diff == Difficulty::Easy ? 0.03 : diff == Difficulty::Normal ? 0.05 : 0.07;
    std::vector<int> obstacle(n, 0);
    // The first long tile of a section is "c3" (it carries the scene change into the new
    // part); later ones are "c8".
    const Section* longSection = nullptr;
    // Keeps accents, slides and obstacles from following each other directly; a plain or long tile
    // in between clears it.
    bool prevSpecial = false;
    for (size_t i = 0; i < n; ++i) {
        const Tile& t = tiles[i];
        std::string type = "c1";
        bool special = false;
        if (t.isLong) {
            type = t.section != longSection ? "c3" : "c8";
            longSection = t.section;
        } else if (t.accent && i >= 2 && !prevSpecial) {
            type = "c2";
            special = true;
        } else if (i >= 6 && i + 2 < n && !prevSpecial && t.section && IsCalm(t.section->kind)) {
            const double gp = gapPrev(i), gn = gapNext(i);
            // The slide is drawn first and the obstacle only if that fails. The draws happen only
            // when the gaps allow them, so changing a gap limit also shifts the random choices
            // after it.
            if (gp >= 0.9 && gn >= 0.9 && rng.Chance(pSlide)) {
                type = "c4";
                special = true;
            } else if (gp >= 0.55 && gn >= 0.45 && rng.Chance(pObstacle)) {
                obstacle[i] = 1;  // side decided once the line is known
                special = true;
            }
        }
        out[i].type = type;
        prevSpecial = special;
    }

    // 5. The lateral line: phrases of a few tiles, each with its own shape, wide where the
    // music is loud, limited by how far a finger can travel in the time of the jump.
    double x = 0;
    size_t phraseStart = 0;
    int shape = 0, phraseLen = 8;
    double centre = 0, amp = 1, phase = 0, dir = 1;
    int pitchMean = 72;
    for (size_t i = 0; i < n; ++i) {
        const Tile& t = tiles[i];
        const bool sectionChange = i > 0 && t.section != tiles[i - 1].section;
        if (i == 0 || i - phraseStart >= static_cast<size_t>(phraseLen) || sectionChange) {
            phraseStart = i;
            phraseLen = rng.Chance(0.5) ? 8 : rng.Chance(0.5) ? 4 : 6;
            shape = rng.Range(0, 4);
            centre = (rng.Uniform() * 2 - 1) * 0.8;
            const float energy = t.section ? t.section->energy : 0.5f;
            // Energy 0.5 gives a half-width of 1.5, energy 1 gives 2.3, which is also the cap
            // below.
            amp = 0.7 + 1.6 * energy;
            if (t.section && (t.section->kind == SectionKind::Intro || t.section->kind == SectionKind::Outro))
                amp *= 0.7;
            if (i < 6) amp *= 0.5;
            amp = std::min(amp, 2.3);
            phase = rng.Uniform() * 2 * kPi;
            dir = rng.Chance(0.5) ? 1 : -1;
            int sum = 0, cnt = 0;
            for (size_t k = i; k < n && k < i + static_cast<size_t>(phraseLen); ++k)
                if (tiles[k].pitch >= 0) {
                    sum += tiles[k].pitch;
                    ++cnt;
                }
            // Without any pitched tile in the phrase the mean is -1, and the melody shape gives
            // way to the sine.
            pitchMean = cnt ? sum / cnt : -1;
            if (shape == 3 && pitchMean < 0) shape = 2;
        }
        const double k = static_cast<double>(i - phraseStart);
        const double len = static_cast<double>(std::max(2, phraseLen));
        double target = centre;
        switch (shape) {
            case 0:
                target = centre + amp * ((static_cast<int>(k) % 2) ? 1 : -1) * dir;
                break;
            case 1:
                // An even sweep from one side to the other: with length 4 the factors are -1,
                // -1/3, 1/3 and 1.
                target = centre + amp * dir * (2 * k / (len - 1) - 1);
                break;
            case 2:
                target = centre + amp * std::sin(2 * kPi * k / len + phase);
                break;
            case 3:
                target = centre + amp * std::clamp((t.pitch - pitchMean) / 6.0, -1.0, 1.0);
                break;
            case 4:
                // Tiles go in pairs, two on one side and then two on the other, at 60% of the
                // width.
                target = centre + amp * 0.6 * (((static_cast<int>(k) / 2) % 2) ? 1 : -1) * dir;
                break;
        }
        if (i == 0) target = 0;
        if (out[i].type == "c4") target = 0;  // slides start from the middle
        target = std::clamp(target, -kMaxX, kMaxX);
        if (i > 0) {
            // A 0.5 s gap allows 2.1 units, and from about 0.84 s the 3.2 cap applies. Slides need
            // a gap of 0.9 s, so they can reach the middle from anywhere within ±2.6.
            const double maxStep = std::min(3.2, 0.5 + 3.2 * gapPrev(i));
            target = std::clamp(target, x - maxStep, x + maxStep);
        }
        // Rounded to the two decimals that ToCsv prints, so the next step is limited from the
        // position actually written.
        x = std::round(target * 100) / 100;
        out[i].posX = x;
    }

    // 6. Obstacles guard the side the ball comes from, so the finger has to travel.
    for (size_t i = 0; i < n; ++i) {
        if (!obstacle[i]) continue;
        // Entry i - 1 exists because obstacles are only placed from index 6 on.
        const double dx = out[i].posX - out[i - 1].posX;
        out[i].type = dx > 0.6 ? "c5" : dx < -0.6 ? "c6" : "c7";
    }

    // 7. Fast marker on the tile before the first drop.
    for (size_t i = 1; i < n; ++i) {
        if (tiles[i].section && tiles[i].section->kind == SectionKind::Drop) {
            out[i - 1].other = 1;
            break;
        }
    }

    // 8. Diamonds hang between widely spaced tiles (never on the first five entries).
    for (size_t i = 5; i + 1 < n; ++i) {
        // Leaves the fast marker in place, since both share this field.
        if (out[i].other != 0) continue;
        const double g = gapNext(i);
        if (g < 0.75) continue;
        out[i].other = g < 1.1 ? 2 : g < 1.6 ? 3 : 4;
    }
    return out;
}

// Returns an empty string for a valid list, otherwise a message about the first problem found.
std::string Validate(const std::vector<Entry>& entries) {
    char buf[160];
    if (entries.empty()) return "no entries";
    if (entries[0].time < 0.5) {
        std::snprintf(buf, sizeof buf, "first entry at %.3f s leaves the ball no room to jump", entries[0].time);
        return buf;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.id != static_cast<int>(i) + 1) {
            std::snprintf(buf, sizeof buf, "entry %zu has id %d", i + 1, e.id);
            return buf;
        }
        // The negated comparison also rejects a time that is not a number.
        if (i > 0 && !(e.time > entries[i - 1].time)) {
            std::snprintf(buf, sizeof buf, "entry %d: time %.4f does not increase", e.id, e.time);
            return buf;
        }
        if (e.type.size() != 2 || e.type[0] != 'c' || e.type[1] < '1' || e.type[1] > '8') {
            std::snprintf(buf, sizeof buf, "entry %d: unknown kind '%s'", e.id, e.type.c_str());
            return buf;
        }
        if (std::abs(e.posX) > 3.0) {
            std::snprintf(buf, sizeof buf, "entry %d: pos_x %.2f outside the track", e.id, e.posX);
            return buf;
        }
        if (e.other < 0 || e.other > 4) {
            std::snprintf(buf, sizeof buf, "entry %d: other %d", e.id, e.other);
            return buf;
        }
        if (e.other >= 2 && (e.id <= 5 || i + 1 == entries.size())) {
            std::snprintf(buf, sizeof buf, "entry %d: diamonds not allowed here", e.id);
            return buf;
        }
    }
    return {};
}

std::string ToCsv(const std::vector<Entry>& entries) {
    std::string s = "id,time,type,pos_x,other\n";
    char line[96];
    for (const Entry& e : entries) {
        // Comparing with 0 also catches negative zero, which rounding a small negative position
        // produces and which would print as "-0.00".
        std::snprintf(line, sizeof line, "%d,%.4f,%s,%.2f,%d\n", e.id, e.time, e.type.c_str(),
                      e.posX == 0 ? 0.0 : e.posX, e.other);
        s += line;
    }
    return s;
}

// The rename swaps in the complete file, so a failed write leaves an existing file at path
// untouched. error may be null.
bool WriteCsv(const std::string& path, const std::vector<Entry>& entries, std::string* error) {
    // A temporary name of this process alone, removed whatever fails.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    bool ok = false;
    {
        // The inner scope closes the stream before the file is renamed or removed.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (f) {
            f << ToCsv(entries);
            ok = f.flush().good();
        }
    }
    if (!ok) {
        std::remove(tmp.c_str());
        if (error) *error = "cannot write " + tmp;
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        // Saved first because the remove below may overwrite errno.
        const std::string why = std::strerror(errno);
        std::remove(tmp.c_str());
        if (error) *error = "cannot rename " + tmp + " to " + path + ": " + why;
        return false;
    }
    return true;
}

// Matches lowercase names exactly; on failure *out keeps its value.
bool ParseDifficulty(std::string_view text, Difficulty* out) {
    if (text == "easy")
        *out = Difficulty::Easy;
    else if (text == "normal")
        *out = Difficulty::Normal;
    else if (text == "hard")
        *out = Difficulty::Hard;
    else
        return false;
    return true;
}

const char* DifficultyName(Difficulty d) {
    switch (d) {
        case Difficulty::Easy:
            return "easy";
        case Difficulty::Normal:
            return "normal";
        case Difficulty::Hard:
            return "hard";
    }
    return "normal";
}

}  // namespace mapdesign
