/*
 * Turns a seed, style, tempo, length and feel settings into a complete song: timed notes and
 * controller moves for seven channels, plus the beats, sections and cues a map designer works
 * from. Random draws first fix key, chords, sounds and patterns, then a bar plan fitted to the
 * wanted length, then short motifs that the melodies reuse. Sections are arranged bar by bar in
 * beat positions, and one function converts those to seconds. Nearly all choices come from a
 * single random stream, so adding, removing or reordering a draw changes what comes after it. A
 * last step adds the timing grid and sorts the events.
 */
#include "Composer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace songgen {
namespace {

using mapdesign::Rng;
using mapdesign::SectionKind;

// Channel numbers on the notes and controls. Drums use 9, the General MIDI percussion channel
// counted from zero, so channel numbers and positions in song_.channels agree only up to kInner.
constexpr int kLead = 0, kPad = 1, kBass = 2, kChords = 3, kCounter = 4, kInner = 5, kDrums = 9;
constexpr double kStartOffset = 0.25;  // silence before the first beat
constexpr double kTail = 2.5;          // reverb and the last chord ring out

// General MIDI drum keys.
constexpr int kKick = 36, kRim = 37, kSnare = 38, kClap = 39, kHatClosed = 42, kTomLow = 45, kHatOpen = 46,
              kTomMid = 47, kCrash = 49, kTomHigh = 50, kRide = 51, kTambourine = 54, kShaker = 70;

// Semitones above the tonic for each scale step. Minor is the natural form, with 10 for the
// seventh step; ChordPitch and PlayMotif raise that step to 11 over the fifth chord.
const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
// Indexed by pitch class with C as 0, the same value ChooseKeyAndSound adds to 60 to get the
// tonic.
const char* kPitchNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

// One stretch of the song in whole bars, counted from the first beat. PlanSections lays the plans
// end to end, so each startBar is the sum of the bars before it.
struct SectionPlan {
    SectionKind kind;
    int startBar = 0;
    int bars = 4;
    float energy = 0.5f;
    int occurrence = 0;  // 0 for the first drop, 1 for the second, ...
};

// One note of a motif: position and length in eighths, pitch as a scale step from the
// motif's first note.
struct MotifNote {
    // For example {12, 4, 2} starts six beats into the motif, lasts two beats and sits two scale
    // steps above the first note. Notes are stored in order of pos, which lets MakeMotifs cut an
    // ending by popping from the back.
    int pos, len, step;
};
using Motif = std::vector<MotifNote>;  // spans two bars = 16 eighths

// Draws one entry with equal chance per slot, so a value listed twice comes up twice as often. The
// list must not be empty, as the upper bound would then be -1.
template <typename T>
T Pick(Rng& rng, const std::vector<T>& v) {
    return v[static_cast<size_t>(rng.Range(0, static_cast<int>(v.size()) - 1))];
}

class Composer {
public:
    // The style is added to the scaled seed so that one seed gives each style its own stream. The
    // large multiplier keeps neighbouring seeds far apart, so seed 1 with a later style does not
    // land on seed 2 with the first.
    explicit Composer(const ComposeOptions& o)
        : opt_(o), rng_(o.seed * 2654435761ull + static_cast<uint64_t>(o.style)) {
        // Seconds per beat, so bpm must be above zero. At 120 bpm a beat is 0.5 s and a bar, fixed
        // at four beats, is 2 s.
        beat_ = 60.0 / opt_.bpm;
        bar_ = 4 * beat_;
    }

    // The order matters. The motifs need density_ from the first step, the arranging needs the
    // chords, plan and motifs, and the final chord needs the settled totalBars_. The result is
    // moved out of song_, so an object can run only once.
    Song Run() {
        ChooseKeyAndSound();
        PlanSections();
        MakeMotifs();
        for (const SectionPlan& s : sections_) ArrangeSection(s);
        FinalChord();
        Finish();
        return std::move(song_);
    }

private:
    // ---- time ----
    // Beat position (in beats from the first beat) to seconds, with swing on off-beat eighths.
    double T(double beatPos) const {
        const double whole = std::floor(beatPos);
        double frac = beatPos - whole;
        // Swing moves the middle of the beat from 0.5 to 0.5 + s and stretches the two halves to
        // match, leaving whole beats in place. With swing 0.2, s is 0.1: position 0.5 becomes 0.6,
        // 0.25 becomes 0.3 and 0.75 becomes 0.8.
        const double s = opt_.swing * 0.5;
        if (s > 0) frac = frac < 0.5 ? frac * (0.5 + s) / 0.5 : 0.5 + s + (frac - 0.5) * (0.5 - s) / 0.5;
        return kStartOffset + (whole + frac) * beat_;
    }
    // Two uniform draws added and centred make small shifts likelier than large ones, up to
    // humanizeMs either way. When humanizing is off nothing is drawn, so switching it also shifts
    // the random choices made after the first note.
    double Jitter() {
        if (opt_.humanizeMs <= 0) return 0;
        return (rng_.Uniform() + rng_.Uniform() - 1.0) * opt_.humanizeMs / 1000.0;
    }
    // Every note goes through here. A key outside 0 to 127 is dropped before any draw, so callers
    // may compute pitches freely.
    void Note(int ch, double beatPos, double beats, int key, int vel) {
        if (key < 0 || key > 127) return;
        NoteEvent n;
        n.time = std::max(0.0, T(beatPos) + Jitter());
        // The length is measured on the swung grid, without the jitter. Taking off 10 ms leaves a
        // gap before a repeat of the same key, and the 30 ms floor keeps very short notes audible:
        // 0.4 beats at 120 bpm without swing gives 0.19 s.
        n.duration = std::max(0.03, T(beatPos + beats) - T(beatPos) - 0.01);
        n.channel = ch;
        n.key = key;
        // The floor is 1 because in MIDI a note-on with velocity 0 means note off.
        n.velocity = std::clamp(vel + rng_.Range(-5, 5), 1, 127);
        song_.notes.push_back(n);
    }
    // The short fixed length suits one-shot drum sounds. Going through Note gives hits the same
    // jitter and velocity spread as pitched notes.
    void Drum(double beatPos, int key, int vel) { Note(kDrums, beatPos, 0.25, key, vel); }
    // Controller moves get swing but no jitter, so two written for the same beat carry exactly the
    // same time. Finish relies on that when it sorts.
    void Control(int ch, double beatPos, int cc, int value) {
        song_.controls.push_back({T(beatPos), ch, cc, std::clamp(value, 0, 127)});
    }

    // ---- harmony ----
    int ScalePc(int degree) const {
        const int* sc = minor_ ? kMinor : kMajor;
        // Division in C++ rounds toward zero, so negative steps need their own formula to round
        // down. In major, step 9 is octave 1, index 2, giving 16 semitones; step -1 is octave -1,
        // index 6, giving -1; step -7 gives exactly -12.
        const int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
        return sc[degree - oct * 7] + 12 * oct;
    }
    // Pitch of scale step `step` counted from the tonic at `tonicMidi`.
    int StepPitch(int step) const { return tonic_ + ScalePc(step); }
    // Chord tones (as scale steps from the tonic, root position) of chord `degree`.
    std::vector<int> ChordSteps(int degree) const { return {degree, degree + 2, degree + 4}; }
    // Stacks scale thirds on the chord's root, then folds the result into the twelve keys from
    // base upward. Folding can put the fifth below the root: with tonic 60, chord 3 and base 60
    // the tones come out as 65, 69 and 60.
    int ChordPitch(int degree, int which, int base) const {
        // which: 0 root, 1 third, 2 fifth, 3 seventh; raised third on V in minor.
        int p = tonic_ + ScalePc(degree + 2 * which);
        // Makes the fifth chord major in a minor key: its third is scale step 6, 10 semitones
        // above the tonic, raised here to 11.
        if (minor_ && (degree % 7) == 4 && which == 1) p += 1;
        while (p < base) p += 12;
        while (p >= base + 12) p -= 12;
        return p;
    }
    // The progression is indexed by the bar within the whole song, not within the section. A
    // section starting at bar 6 therefore opens on the third chord of a four-chord progression.
    int ChordAt(int bar, bool chorus) const {
        const std::vector<int>& prog = chorus ? progB_ : progA_;
        return prog[static_cast<size_t>(bar % static_cast<int>(prog.size()))];
    }

    // Draws everything that stays fixed for the song. Later code uses several of these numbers
    // directly as table indexes, so their ranges must match the tables.
    void ChooseKeyAndSound() {
        const int keyPc = rng_.Range(0, 11);
        minor_ = opt_.style == Style::Edm     ? rng_.Chance(0.7)
                 : opt_.style == Style::Piano ? rng_.Chance(0.5)
                                              : rng_.Chance(0.35);
        // Keeps the tonic in a singable register by shifting it an octave up, then back down if
        // that went too far. The result is 60 to 71 for pop and 63 to 74 for the other styles:
        // with leadLow 65, 62 moves to 74, while 63 goes to 75 and back to 63.
        const int leadLow = opt_.style == Style::Pop ? 62 : 65;
        tonic_ = 60 + keyPc;
        if (tonic_ < leadLow) tonic_ += 12;
        if (tonic_ > leadLow + 9) tonic_ -= 12;
        song_.keyName = std::string(kPitchNames[keyPc]) + (minor_ ? " minor" : " major");

        // Entries are scale steps counted from zero, so {0, 4, 5, 3} is the familiar I V vi IV.
        // All progressions have four chords, one per bar.
        const std::vector<std::vector<int>> majorProgs = {{0, 4, 5, 3}, {5, 3, 0, 4}, {0, 5, 3, 4},
                                                          {3, 0, 4, 5}, {0, 3, 5, 4}, {0, 2, 3, 4}};
        const std::vector<std::vector<int>> minorProgs = {{0, 5, 2, 6}, {0, 3, 6, 5}, {0, 6, 5, 4},
                                                          {5, 6, 0, 0}, {0, 5, 3, 4}, {0, 2, 6, 3}};
        const auto& progs = minor_ ? minorProgs : majorProgs;
        progA_ = Pick(rng_, progs);
        // Half the songs keep one progression throughout. In the other half the second draw may
        // still hit the same one, so A and B can be equal there too.
        progB_ = rng_.Chance(0.5) ? progA_ : Pick(rng_, progs);

        // Sounds, register, voicing, groove and accompaniment are drawn per song, so two
        // songs of one style differ in timbre and feel as well as in melody.
        int lead = 81, pad = 89, bass = 38, chords = 98, counter = 81, inner = 0, kit = 25;
        // Each case sets all seven programs, so the values above are only placeholders. A repeated
        // number in a list is a weight: program 0 is two of the six piano leads.
        switch (opt_.style) {
            case Style::Edm:
                lead = Pick(rng_, std::vector<int>{81, 80, 87, 62, 84, 82, 63, 85});
                pad = Pick(rng_, std::vector<int>{89, 90, 91, 95, 50, 51, 94, 88});
                bass = Pick(rng_, std::vector<int>{38, 39, 87, 81, 34});
                chords = Pick(rng_, std::vector<int>{98, 80, 5, 11, 88, 4, 99, 46});
                counter = Pick(rng_, std::vector<int>{81, 50, 62, 85, 11, 8, 98});
                // EDM gives the inner voice the counter's program instead of drawing one.
                inner = counter;
                kit = Pick(rng_, std::vector<int>{25, 24, 16, 8, 0});
                break;
            case Style::Piano:
                // Two piano voices: the melody's and the accompaniment's (often not the same
                // instrument), and an inner voice on a third.
                lead = Pick(rng_, std::vector<int>{0, 0, 1, 2, 4, 5});
                chords = Pick(rng_, std::vector<int>{0, 1, 4, 5, 2, 0});
                inner = Pick(rng_, std::vector<int>{4, 5, 0, 1, 11, 8});
                pad = Pick(rng_, std::vector<int>{48, 49, 89, 52, 50, 44, 92});
                bass = Pick(rng_, std::vector<int>{32, 33, 42, 43, 35});
                counter = Pick(rng_, std::vector<int>{48, 49, 73, 71, 40, 11, 68, 42});
                kit = Pick(rng_, std::vector<int>{40, 32, 0, 48});
                break;
            case Style::Pop:
                lead = Pick(rng_, std::vector<int>{53, 54, 85, 73, 80, 65, 22, 56, 4});
                pad = Pick(rng_, std::vector<int>{48, 89, 50, 61, 19, 91});
                bass = Pick(rng_, std::vector<int>{33, 34, 38, 35, 36});
                chords = Pick(rng_, std::vector<int>{25, 27, 24, 4, 0, 26, 2, 16});
                counter = Pick(rng_, std::vector<int>{0, 4, 48, 27, 11, 61});
                inner = Pick(rng_, std::vector<int>{0, 4, 11, 48});
                kit = Pick(rng_, std::vector<int>{0, 16, 8, 24, 25});
                break;
        }
        leadProgram_ = lead;
        // Must stay within 0 to 3, as the pop kick table has exactly four rows.
        groove_ = rng_.Range(0, 3);
        accompVerse_ = rng_.Range(0, 5);
        // Adding 1 to 5 and wrapping at 6 can never give back the same number, so the drop gets
        // another pattern than the verse: 4 + 3 wraps to 1.
        accompDrop_ = (accompVerse_ + rng_.Range(1, 5)) % 6;
        voicing_ = rng_.Range(0, 3);
        padBase_ = Pick(rng_, std::vector<int>{48, 50, 53, 55});
        // Values 0 to 3 pick a row of the arpeggio table in ChordPart; 4 selects off-beat stabs
        // instead.
        arp_ = rng_.Range(0, 4);
        // Gives 0.35 to 0.65. RandomMotif adds 0.15 and compares with 0.85, so even the densest
        // song keeps some quarter notes.
        density_ = 0.35 + 0.3 * rng_.Uniform();
        song_.reverbRoom = 0.35 + 0.45 * rng_.Uniform();
        const int chordPan = rng_.Range(36, 92);
        // Mirrors the chords around the centre value 64, so the two parts sit on opposite sides:
        // 40 for one gives 88 for the other.
        const int counterPan = 128 - chordPan;
        // Finish reads programs from this list by position, with drums at index 6, so the order of
        // the rows matters. Draws inside the braces run left to right, as C++ guarantees for
        // braced lists, which keeps the random stream in a fixed order.
        song_.channels = {
            {kLead, 0, lead, 104, 64, 30 + rng_.Range(0, 30), 10, "lead"},
            {kPad, 0, pad, 64 + rng_.Range(0, 14), 64, 60 + rng_.Range(0, 30), 30, "pad"},
            {kBass, 0, bass, 100, 64, 10, 0, "bass"},
            {kChords, 0, chords, opt_.style == Style::Piano ? 92 : 74, opt_.style == Style::Piano ? 60 : chordPan, 50,
             20, "chords"},
            {kCounter, 0, counter, 70, counterPan, 60, 20, "counter"},
            {kInner, 0, inner, opt_.style == Style::Piano ? 74 : 62, opt_.style == Style::Piano ? 72 : chordPan, 50, 10,
             "inner"},
            {kDrums, 128, kit, 92, 64, 25, 0, "drums"},
        };
    }

    // Picks a form, varies it, scales it to the wanted number of bars, corrects the difference in
    // whole steps and then numbers the bars. The vectors tpl and bars run in parallel, so both
    // must change together.
    void PlanSections() {
        struct T0 {
            SectionKind k;
            int bars;
            float e;
        };
        using K = SectionKind;
        std::vector<std::vector<T0>> forms;
        switch (opt_.style) {
            case Style::Edm:
                // Each form starts with an intro, ends with an outro and has at least one drop.
                // The fitting below depends on this: it never removes the first or last section or
                // the first drop, and it puts leftovers in the last one.
                forms = {
                    {{K::Intro, 8, .3f},
                     {K::Verse, 8, .5f},
                     {K::Build, 8, .65f},
                     {K::Drop, 16, 1.f},
                     {K::Break, 8, .35f},
                     {K::Build, 4, .7f},
                     {K::Drop, 16, 1.f},
                     {K::Outro, 8, .3f}},
                    {{K::Intro, 8, .35f},
                     {K::Build, 8, .6f},
                     {K::Drop, 16, .95f},
                     {K::Break, 16, .3f},
                     {K::Build, 8, .7f},
                     {K::Drop, 16, 1.f},
                     {K::Outro, 8, .3f}},
                    {{K::Intro, 4, .3f},
                     {K::Verse, 8, .45f},
                     {K::Build, 4, .6f},
                     {K::Drop, 8, .9f},
                     {K::Verse, 8, .5f},
                     {K::Build, 4, .7f},
                     {K::Drop, 16, 1.f},
                     {K::Break, 8, .35f},
                     {K::Drop, 8, 1.f},
                     {K::Outro, 4, .3f}},
                    {{K::Intro, 8, .4f},
                     {K::Drop, 8, .85f},
                     {K::Break, 8, .3f},
                     {K::Verse, 8, .5f},
                     {K::Build, 8, .7f},
                     {K::Drop, 16, 1.f},
                     {K::Outro, 8, .35f}},
                };
                break;
            case Style::Pop:
                forms = {
                    {{K::Intro, 4, .3f},
                     {K::Verse, 8, .5f},
                     {K::Build, 4, .6f},
                     {K::Drop, 8, .9f},
                     {K::Verse, 8, .5f},
                     {K::Build, 4, .65f},
                     {K::Drop, 8, .95f},
                     {K::Break, 8, .4f},
                     {K::Drop, 8, 1.f},
                     {K::Outro, 4, .3f}},
                    {{K::Intro, 4, .3f},
                     {K::Verse, 8, .45f},
                     {K::Verse, 8, .55f},
                     {K::Build, 4, .65f},
                     {K::Drop, 8, .9f},
                     {K::Break, 4, .4f},
                     {K::Verse, 8, .5f},
                     {K::Build, 4, .7f},
                     {K::Drop, 8, .95f},
                     {K::Drop, 8, 1.f},
                     {K::Outro, 4, .3f}},
                    {{K::Intro, 8, .35f},
                     {K::Drop, 8, .85f},
                     {K::Verse, 8, .5f},
                     {K::Build, 4, .65f},
                     {K::Drop, 8, .95f},
                     {K::Break, 8, .4f},
                     {K::Build, 4, .7f},
                     {K::Drop, 8, 1.f},
                     {K::Outro, 8, .3f}},
                    {{K::Intro, 4, .3f},
                     {K::Verse, 12, .5f},
                     {K::Build, 4, .6f},
                     {K::Drop, 12, .9f},
                     {K::Break, 8, .35f},
                     {K::Verse, 8, .5f},
                     {K::Drop, 12, 1.f},
                     {K::Outro, 4, .25f}},
                };
                break;
            case Style::Piano:
                forms = {
                    {{K::Intro, 4, .2f},
                     {K::Verse, 8, .4f},
                     {K::Build, 4, .55f},
                     {K::Drop, 8, .8f},
                     {K::Break, 8, .3f},
                     {K::Build, 4, .6f},
                     {K::Drop, 8, .9f},
                     {K::Outro, 4, .25f}},
                    {{K::Intro, 4, .2f},
                     {K::Verse, 8, .35f},
                     {K::Verse, 8, .45f},
                     {K::Drop, 8, .75f},
                     {K::Break, 8, .3f},
                     {K::Drop, 8, .85f},
                     {K::Outro, 8, .2f}},
                    {{K::Intro, 8, .25f},
                     {K::Verse, 8, .4f},
                     {K::Build, 4, .55f},
                     {K::Drop, 8, .8f},
                     {K::Verse, 8, .45f},
                     {K::Build, 4, .6f},
                     {K::Drop, 12, .9f},
                     {K::Outro, 4, .2f}},
                    {{K::Intro, 4, .2f},
                     {K::Break, 8, .3f},
                     {K::Verse, 8, .45f},
                     {K::Build, 4, .6f},
                     {K::Drop, 12, .85f},
                     {K::Break, 4, .3f},
                     {K::Drop, 8, .9f},
                     {K::Outro, 8, .2f}},
                };
                break;
        }
        form_ = rng_.Range(0, static_cast<int>(forms.size()) - 1);
        std::vector<T0> tpl = forms[static_cast<size_t>(form_)];
        // Section lengths and levels vary around the form's.
        for (T0& t : tpl) {
            // Inner sections move by four bars or stay, but never go under four: 16 may become 12
            // or 20, while 4 stays 4 or becomes 8.
            if (t.k != K::Intro && t.k != K::Outro) t.bars = std::max(4, t.bars + 4 * rng_.Range(-1, 1));
            t.e = std::clamp(t.e + static_cast<float>(rng_.Uniform() * 0.12 - 0.06), 0.1f, 1.f);
        }
        // Converts the time between the first beat and the tail to whole bars, with at least six.
        // At 120 bpm a length of 90 s leaves 87.25 s, which is 43.6 bars and rounds to 44.
        const int total = std::max(6, static_cast<int>(std::lround((opt_.length - kStartOffset - kTail) / bar_)));
        totalBars_ = total;
        int sum = 0;
        for (const T0& t : tpl) sum += t.bars;
        // Long enough for every section at its template length or shorter: scale, in
        // steps of two bars; a short song drops breaks and repeats until it fits.
        std::vector<int> bars;
        // Rounds to even lengths because the motifs span two bars. Fitting a 76-bar form into 44
        // bars turns 16 into 10, 8 into 4 and 4 into 2; rounding can miss the total, 42 here, and
        // the loops below settle it.
        for (const T0& t : tpl)
            bars.push_back(std::max(2, 2 * static_cast<int>(std::lround(t.bars * total / (2.0 * sum)))));
        auto cur = [&] {
            int s = 0;
            for (int b : bars) s += b;
            return s;
        };
        // Every pass takes off two bars, removes a section or breaks out, so the loop ends. With
        // an odd total it may stop one bar short, which the growing loop gives to the outro.
        while (cur() > total) {
            // Shorten the longest section, or drop a middle section when all are minimal.
            size_t longest = 0;
            // The strict comparison makes the earlier of two equally long sections shrink first.
            for (size_t i = 0; i < bars.size(); ++i)
                if (bars[i] > bars[longest]) longest = i;
            if (bars[longest] > 2) {
                bars[longest] -= 2;
                continue;
            }
            // A later build and drop go first (together), then breaks, then verses.
            bool removed = false;
            size_t firstDrop = tpl.size();
            for (size_t i = 0; i < tpl.size(); ++i)
                if (tpl[i].k == SectionKind::Drop) {
                    firstDrop = i;
                    break;
                }
            // Walks back from the end and stops before the first drop, so that one always
            // survives. One removal per pass is enough, since the loop above measures the total
            // again.
            for (size_t i = tpl.size(); i-- > firstDrop + 1 && !removed;) {
                if (tpl[i].k != SectionKind::Drop) continue;
                // A build directly before the drop goes with it, as it would otherwise lead
                // nowhere.
                const size_t from = tpl[i - 1].k == SectionKind::Build ? i - 1 : i;
                tpl.erase(tpl.begin() + static_cast<long>(from), tpl.begin() + static_cast<long>(i) + 1);
                bars.erase(bars.begin() + static_cast<long>(from), bars.begin() + static_cast<long>(i) + 1);
                removed = true;
            }
            for (SectionKind k : {SectionKind::Break, SectionKind::Verse}) {
                for (size_t i = tpl.size(); i-- > 1 && !removed;) {
                    // Together with the loop bound this protects the first and last sections from
                    // removal.
                    if (tpl[i].k != k || i + 1 == tpl.size()) continue;
                    tpl.erase(tpl.begin() + static_cast<long>(i));
                    bars.erase(bars.begin() + static_cast<long>(i));
                    removed = true;
                }
            }
            if (!removed) {
                // Nothing is left to drop, so the outro gives way but keeps one bar. Four sections
                // of two bars with a target of six become seven bars, one more than asked.
                bars.back() = std::max(1, bars.back() - (cur() - total));
                break;
            }
        }
        // Where the next search starts, just past the section that grew last. Extra bars are thus
        // spread over the drops and verses in turn instead of piling up on one.
        size_t grow = 0;
        while (cur() < total) {
            // Lengthen drops first, two bars at a time; the outro takes an odd remainder.
            const int need = total - cur();
            // Only the outro may become odd. Verses and drops stay even, so that whole two-bar
            // motifs fill them.
            if (need == 1) {
                bars.back() += 1;
                break;
            }
            bool grown = false;
            for (size_t k = 0; k < bars.size() && !grown; ++k) {
                const size_t i = (grow + k) % bars.size();
                if (tpl[i].k == SectionKind::Drop || tpl[i].k == SectionKind::Verse) {
                    bars[i] += 2;
                    grow = i + 1;
                    grown = true;
                }
            }
            // With no drop or verse to lengthen, the outro takes the whole difference and the loop
            // ends.
            if (!grown) bars.back() += need;
        }
        // Drops, builds and verses are counted separately. ArrangeSection uses the drop count to
        // treat the first drop differently from later ones.
        int start = 0, drops = 0, builds = 0, verses = 0;
        for (size_t i = 0; i < tpl.size(); ++i) {
            SectionPlan p{tpl[i].k, start, bars[i], tpl[i].e, 0};
            if (p.kind == SectionKind::Drop) p.occurrence = drops++;
            if (p.kind == SectionKind::Build) p.occurrence = builds++;
            if (p.kind == SectionKind::Verse) p.occurrence = verses++;
            sections_.push_back(p);
            start += bars[i];
        }
        // Replaces the target with the real sum, since the fitting may end above it. The final
        // chord and the beat grid are placed from this number.
        totalBars_ = start;
    }

    // Builds the phrase note by note up to endAt, then adds a closing note that fills the 16
    // eighths. Steps are relative to the first note, which is always 0.
    Motif RandomMotif(bool endLong) {
        Motif m;
        int pos = 0;
        int step = 0;
        const int endAt = endLong ? 12 : 14;
        while (pos < endAt) {
            // Every fourth eighth, that is beats one and three of a bar. Rests are kept off these,
            // and PlayMotif later fits the notes here to the chord.
            const bool strongBeat = pos % 4 == 0;
            const double r = rng_.Uniform();
            int len;
            bool rest = false;
            // The first position always sounds, so a motif is never empty. Elsewhere r picks the
            // length: on a weak eighth with density_ 0.5, about 12% are rests, 53% eighths, 20%
            // quarters and 15% dotted quarters.
            if (pos == 0)
                len = rng_.Chance(0.5) ? 2 : 1;
            else if (r < 0.12 && !strongBeat)
                rest = true, len = 1;
            else if (r < 0.15 + density_)
                len = 1;
            else if (r < 0.85)
                len = 2;
            else
                len = 3;
            // Trims the last note or rest so that the closing note starts exactly at endAt: at
            // position 13 of 14, a length of 3 becomes 1.
            len = std::min(len, endAt - pos);
            if (!rest) {
                if (!m.empty()) {
                    const double s = rng_.Uniform();
                    // Rises and falls are equally likely: 28% each for one step, 12% for two and
                    // 6% for three, with 8% for a repeated note. This keeps the line mostly
                    // stepwise and without drift.
                    int d = s < 0.28   ? 1
                            : s < 0.56 ? -1
                            : s < 0.68 ? 2
                            : s < 0.8  ? -2
                            : s < 0.88 ? 0
                            : s < 0.94 ? 3
                                       : -3;
                    // A move that would leave the range -4 to 6 is turned around instead of cut,
                    // so the line bounces off the edge: from step 5, a jump of +3 becomes -3.
                    if (step + d > 6) d = -std::abs(d);
                    if (step + d < -4) d = std::abs(d);
                    step += d;
                }
                m.push_back({pos, len, step});
            }
            pos += len;
        }
        // The phrase ends on a long note (held into the next bar) or a short one and a rest.
        if (endLong)
            m.push_back({12, 4, rng_.Chance(0.5) ? 0 : 2});
        else
            m.push_back({14, 2, step > 2 ? step - 1 : step + 1});
        return m;
    }

    // Only A and B are drawn; the other two are A with a new ending, which makes the phrases of a
    // song sound related.
    void MakeMotifs() {
        motifA_ = RandomMotif(false);
        motifB_ = RandomMotif(false);
        motifCad_ = motifA_;
        // The cadence repeats the motif's start and lands on the tonic, held.
        while (!motifCad_.empty() && motifCad_.back().pos >= 8) motifCad_.pop_back();
        // Fills the whole second bar. Step 0 means the root of the chord under the motif's first
        // bar, and as this is a strong beat PlayMotif moves it to the nearest tone of the second
        // bar's chord.
        motifCad_.push_back({8, 8, 0});
        motifA2_ = motifA_;
        while (!motifA2_.empty() && motifA2_.back().pos >= 12) motifA2_.pop_back();
        // The varied ending starts at beat 6 and holds for two beats. The first note of a motif is
        // step 0, so this lands two steps higher, a third.
        motifA2_.push_back({12, 4, motifA_.empty() ? 0 : motifA_.front().step + 2});
    }

    // Plays a two-bar motif starting at `bar`, fitting each strong note to the chord.
    void PlayMotif(const Motif& m, int bar, bool chorus, int ch, int octave, int vel, double lenScale, bool ornament,
                   bool cue, int harmonyCh) {
        // The motif's steps count from the root of the first bar's chord, so the same motif moves
        // with the harmony.
        const int chord0 = ChordAt(bar, chorus);
        // Start on the chord tone nearest the middle of the lead register.
        int base = chord0;
        while (base < 0) base += 7;
        for (const MotifNote& n : m) {
            const double beatPos = bar * 4 + n.pos * 0.5 * lenScale;
            // With lenScale 2 the two-bar motif covers four bars, so the bar must come from the
            // stretched position: position 10 is then beat 10, two bars on.
            const int barHere = bar + static_cast<int>(std::floor(n.pos * 0.5 * lenScale / 4));
            const int chordHere = ChordAt(barHere, chorus);
            int step = base + n.step;
            if (n.pos % 4 == 0) {
                // Strong beat: nearest chord tone.
                int best = step, bestDist = 99;
                // Tries each chord tone over five octaves. Because only a smaller distance
                // replaces the best, ties go to the tone tried first: over chord 0, step 3 is one
                // away from both 2 and 4 and becomes 2.
                for (int cs : ChordSteps(chordHere))
                    for (int o = -14; o <= 14; o += 7) {
                        const int d = std::abs(cs + o - step);
                        if (d < bestDist) {
                            bestDist = d;
                            best = cs + o;
                        }
                    }
                step = best;
            }
            int pitch = StepPitch(step) + 12 * octave;
            // Matches the raised third that ChordPitch gives the fifth chord in minor, so the
            // melody does not rub against it. Adding 7 before the second remainder makes the test
            // work for negative steps as well.
            if (minor_ && (chordHere % 7) == 4 && ((step % 7) + 7) % 7 == 6) pitch += 1;  // leading tone
            const double beats = n.len * 0.5 * lenScale;
            const int v = vel + (n.pos % 4 == 0 ? 8 : 0);
            // Splits a note of at least one beat into itself and its upper neighbour, so a quarter
            // becomes two eighths, the second 10 softer. Position 12 and later are left whole to
            // keep the phrase ending calm.
            if (ornament && n.len >= 2 && beats >= 1.0 && n.pos < 12) {
                Note(ch, beatPos, beats / 2, pitch, v);
                const int p2 = StepPitch(step + 1) + 12 * octave;
                Note(ch, beatPos + beats / 2, beats / 2, p2, v - 10);
                if (cue) AddCue(beatPos, beats / 2, pitch, v), AddCue(beatPos + beats / 2, beats / 2, p2, v - 10);
            } else {
                Note(ch, beatPos, beats, pitch, v);
                if (cue) AddCue(beatPos, beats, pitch, v);
            }
            // The second voice runs two scale steps below the melody, a third in the key, and 25
            // softer. A negative channel turns it off.
            if (harmonyCh >= 0) Note(harmonyCh, beatPos, beats, StepPitch(step - 2) + 12 * octave, v - 25);
        }
    }

    // Records a melody note for the map designer, with swing but without the jitter and random
    // velocity that Note adds. Velocity 100 gives a strength of about 0.79.
    void AddCue(double beatPos, double beats, int pitch, int vel) {
        mapdesign::Cue c;
        c.time = T(beatPos);
        c.hold = beats * beat_;
        c.pitch = pitch;
        c.strength = std::clamp(vel / 127.0f, 0.f, 1.f);
        song_.music.cues.push_back(c);
    }
    // Marks a crash hit as a cue of full strength with no pitch or hold of its own. Drums calls
    // this wherever it places a crash, but the final chord's crash gets none.
    void AddAccent(double beatPos) {
        mapdesign::Cue c;
        c.time = T(beatPos);
        c.strength = 1.f;
        c.accent = true;
        song_.music.cues.push_back(c);
    }

    // One 8-bar melody phrase (or shorter) in the form A A' B cadence.
    void Melody(int startBar, int bars, bool chorus, int ch, int octave, int vel, bool ornament, bool cue,
                int harmonyCh = -1) {
        // Works in two-bar steps, so an odd last bar gets no melody.
        for (int b = 0; b + 1 < bars; b += 2) {
            const int slot = (b / 2) % 4;
            const bool last = b + 2 >= bars;
            // The last pair always takes the cadence, whatever its slot. Eight bars play A, A2, B,
            // cadence; six play A, A2, cadence; four play A, cadence.
            const Motif& m = last        ? motifCad_
                             : slot == 0 ? motifA_
                             : slot == 1 ? motifA2_
                             : slot == 2 ? motifB_
                                         : motifCad_;
            // In ornamented EDM and piano phrases the second half moves up an octave. The limit of
            // 96 bounds the register by the tonic: 72 would move to 84, which is allowed.
            const int oct =
                octave +
                ((ornament && b >= bars / 2 && StepPitch(0) + 12 * (octave + 1) < 96 && opt_.style != Style::Pop) ? 1
                                                                                                                  : 0);
            PlayMotif(m, startBar + b, chorus, ch, oct, vel, 1.0, ornament && slot != 3 && !last, cue, harmonyCh);
        }
    }

    // Pad chord in the song's voicing: close triad, open (root, fifth, tenth), added
    // ninth or seventh, from the song's pad register.
    void Pad(int bar, bool chorus, int vel, int beats = 4) {
        const int chord = ChordAt(bar, chorus);
        const int base = padBase_;
        std::vector<int> keys;
        switch (voicing_) {
            case 0:
                keys = {ChordPitch(chord, 0, base), ChordPitch(chord, 1, base), ChordPitch(chord, 2, base)};
                break;
            case 1: {
                // Starting from base - 5 leaves room for the wide spacing above. For a C major
                // chord with base 48 the keys are 48, 55 and 64.
                const int root = ChordPitch(chord, 0, base - 5);
                keys = {root, ChordPitch(chord, 2, root + 1), ChordPitch(chord, 1, root + 12)};
                break;
            }
            case 2:
                // The third and the ninth are folded from base + 7 so that they sit above the low
                // root and fifth more often than among them.
                keys = {ChordPitch(chord, 0, base), ChordPitch(chord, 2, base), ChordPitch(chord, 1, base + 7),
                        NinthAbove(chord, base + 7)};
                break;
            default:
                keys = {ChordPitch(chord, 0, base), ChordPitch(chord, 1, base), ChordPitch(chord, 2, base),
                        ChordPitch(chord, 3, base)};
                break;
        }
        int prevTop = lastPadTop_;
        // Pulls in notes that the open voicing pushes too high. With base 48 and a root of 54, a
        // major tenth lands on 70, above the limit of 67, and drops to 58.
        for (int p : keys) {
            while (p > base + 19) p -= 12;
            Note(kPad, bar * 4, beats, p, vel);
            prevTop = std::max(prevTop, p);
        }
        lastPadTop_ = prevTop;
        // Pop and piano pads double the root in the octave above base, slightly softer.
        if (opt_.style != Style::Edm) Note(kPad, bar * 4, beats, ChordPitch(chord, 0, base + 12), vel - 10);
    }

    // One scale step above the root is the ninth once it is moved up an octave. The result is
    // folded into the twelve keys from low, as in ChordPitch.
    int NinthAbove(int chord, int low) const {
        int p = StepPitch(chord + 1);
        while (p < low) p += 12;
        while (p >= low + 12) p -= 12;
        return p;
    }

    // A slow inner line of chord tones, two per bar, each the nearest to the last.
    void InnerVoice(int bar, bool chorus, int vel) {
        // lastInner_ carries over between bars and sections, so each call continues the line from
        // where the previous one stopped.
        const int chord = ChordAt(bar, chorus);
        for (int half = 0; half < 2; ++half) {
            int best = lastInner_, bestDist = 99;
            for (int w = 0; w < 3; ++w) {
                const int p = ChordPitch(chord, w, 60);
                for (int o : {-12, 0, 12}) {
                    const int q = p + o;
                    if (q < 57 || q > 72) continue;
                    // In the second half of a bar, staying put costs as much as moving three
                    // semitones, which pushes the line to move when a tone is near. From 63 in a C
                    // minor chord the root 60 also costs 3 and is tried first, so the voice moves
                    // there.
                    const int d = std::abs(q - lastInner_) + (q == lastInner_ && half == 1 ? 3 : 0);
                    if (d < bestDist) bestDist = d, best = q;
                }
            }
            lastInner_ = best;
            Note(kInner, bar * 4 + half * 2, 2, best, vel - half * 6);
        }
    }

    // Callers pass Verse for breaks and outros too, which selects the calmer branch of each style.
    void Bass(int bar, bool chorus, SectionKind kind, int vel, int patternSeed) {
        const int chord = ChordAt(bar, chorus);
        // The root lies between 33 and 44. Folding the fifth from the root up keeps it above the
        // root, within the same octave.
        const int root = ChordPitch(chord, 0, 33);
        const int fifth = ChordPitch(chord, 2, root);
        const double b0 = bar * 4;
        switch (opt_.style) {
            case Style::Edm:
                if (kind == SectionKind::Drop) {
                    // patternSeed is drawn once per section, so a drop keeps one bass figure from
                    // start to end. This one plays between the beats and leaves them to the kick,
                    // apart from a softer note on the downbeat.
                    if (patternSeed % 2 == 0) {
                        for (int i = 0; i < 4; ++i) Note(kBass, b0 + i + 0.5, 0.45, root, vel);
                        // Uses the lower octave only down to key 24: root 36 becomes 24, while 35
                        // stays as it is.
                        Note(kBass, b0, 0.4, root - 12 >= 24 ? root - 12 : root, vel - 10);
                    } else {
                        for (int i = 0; i < 8; ++i)
                            Note(kBass, b0 + i * 0.5, 0.4, i % 2 ? root + 12 : root, vel - (i % 2) * 10);
                    }
                } else if (kind == SectionKind::Build) {
                    for (int i = 0; i < 8; ++i) Note(kBass, b0 + i * 0.5, 0.4, root, vel - 10);
                } else {
                    for (int i = 0; i < 4; ++i) Note(kBass, b0 + i, 0.8, root, vel - 10);
                }
                break;
            case Style::Pop:
                if (kind == SectionKind::Drop) {
                    for (int i = 0; i < 8; ++i)
                        Note(kBass, b0 + i * 0.5, 0.45, i == 6 ? fifth : root, vel - (i % 2) * 8);
                } else {
                    Note(kBass, b0, 1.4, root, vel);
                    Note(kBass, b0 + 1.5, 0.5, root, vel - 15);
                    Note(kBass, b0 + 2, 1.4, fifth, vel - 5);
                    Note(kBass, b0 + 3.5, 0.5, root + 12, vel - 20);
                }
                break;
            case Style::Piano:
                if (kind == SectionKind::Drop) {
                    Note(kBass, b0, 1.5, root, vel);
                    Note(kBass, b0 + 1.5, 0.5, fifth, vel - 15);
                    Note(kBass, b0 + 2, 2, root, vel - 5);
                } else {
                    Note(kBass, b0, 2, root, vel - 10);
                    Note(kBass, b0 + 2, 2, fifth, vel - 15);
                }
                break;
        }
    }

    void ChordPart(int bar, bool chorus, SectionKind kind, int vel) {
        const int chord = ChordAt(bar, chorus);
        const double b0 = bar * 4;
        switch (opt_.style) {
            case Style::Edm: {
                // Arpeggio over two octaves in the song's order (or off-beat stabs): sixteenths
                // in the drop, eighths elsewhere.
                const bool fast = kind == SectionKind::Drop || kind == SectionKind::Build;
                if (arp_ == 4) {
                    for (int i = 0; i < 4; ++i)
                        for (int w = 0; w < 3; ++w)
                            Note(kChords, b0 + i + 0.5, fast ? 0.3 : 0.45, ChordPitch(chord, w, 60),
                                 vel - (i % 2 ? 8 : 0));
                    break;
                }
                // Numbers 0 to 2 are chord tones; 3 and 4 are the root and third an octave higher.
                // The row is arp_, which can only be 0 to 3 here because 4 left the case above.
                static const int orders[4][8] = {{0, 1, 2, 3, 4, 3, 2, 1},
                                                 {0, 2, 1, 3, 2, 4, 3, 1},
                                                 {0, 1, 2, 0, 1, 2, 0, 1},
                                                 {4, 3, 2, 1, 0, 1, 2, 3}};
                // In drops and builds the eight-note order is played twice per bar as sixteenths,
                // otherwise once as eighths.
                const int n = fast ? 16 : 8;
                const double len = 4.0 / n;
                for (int i = 0; i < n; ++i) {
                    const int w = orders[arp_][i % 8];
                    const int p = ChordPitch(chord, w % 3, 60) + (w >= 3 ? 12 : 0);
                    Note(kChords, b0 + i * len, len * 0.9, p, vel - (i % 4 ? 12 : 0));
                }
                break;
            }
            case Style::Pop: {
                // Strummed guitar (or stabbed keys) in the song's rhythm: down strokes on beats,
                // up strokes on off-beats.
                static const std::vector<std::vector<double>> rhythms = {{0, 1, 1.5, 2.5, 3, 3.5},
                                                                         {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5},
                                                                         {0, 0.75, 1.5, 2, 2.75, 3.5},
                                                                         {0.5, 1.5, 2.5, 3.5}};
                // accompVerse_ runs from 0 to 5, so 4 and 5 wrap round and the first two rhythms
                // are twice as likely. Verses and drops share the rhythm.
                const auto& strum = rhythms[static_cast<size_t>(accompVerse_ % 4)];
                const int voices[4] = {ChordPitch(chord, 0, 48), ChordPitch(chord, 2, 52), ChordPitch(chord, 0, 57),
                                       ChordPitch(chord, 1, 60)};
                for (double st : strum) {
                    // Strokes on whole beats have fraction 0 and go down; those at 0.5 or 0.75 go
                    // up, with the strings in reverse order and softer.
                    const bool up = st - std::floor(st) > 0.25;
                    for (int v = 0; v < 4; ++v) {
                        const int idx = up ? 3 - v : v;
                        // Spreads the four strings by 0.025 beats each, 12.5 ms at 120 bpm before
                        // swing, so that the chord sounds strummed instead of struck.
                        Note(kChords, b0 + st + v * 0.025, 0.45, voices[idx], vel - (up ? 15 : 0) - v * 3);
                    }
                }
                break;
            }
            case Style::Piano:
                PianoAccompaniment(chord, b0, kind == SectionKind::Drop ? accompDrop_ : accompVerse_, vel);
                break;
        }
    }

    // The left hand of a piano song, in one of six patterns.
    void PianoAccompaniment(int chord, double b0, int pattern, int vel) {
        // The root lies between 43 and 54, with the fifth above it and the third in the octave
        // after that. The wide spacing keeps the low register from sounding muddy.
        const int root = ChordPitch(chord, 0, 43);
        const int fifth = ChordPitch(chord, 2, root), third = ChordPitch(chord, 1, root + 12);
        // Fast songs keep to the patterns that still carry the beat at speed (a stride or
        // a 3+3+2 there reads as half the tempo).
        if (opt_.bpm > 150 && pattern >= 3) pattern -= 3;
        switch (pattern) {
            case 0: {  // broken chord in eighths: root, fifth, octave, tenth
                // For a C major chord with root 48 this plays 48, 55, 60, 64, 67, 64, 60, 55. The
                // first note is held for two beats to carry the harmony.
                const int pat[8] = {root, fifth, root + 12, third, fifth + 12, third, root + 12, fifth};
                for (int i = 0; i < 8; ++i)
                    Note(kChords, b0 + i * 0.5, i == 0 ? 2.0 : 0.9, pat[i], vel - (i % 2 ? 12 : 0));
                break;
            }
            case 1: {  // Alberti: low, high, middle, high
                // The high note has to clear the third by more than two semitones, or it moves up
                // an octave. With root 48 the third is 64 and the raised fifth 67, so the figure
                // is 60, 67, 64, 67.
                const int lo = root + 12, hi = fifth + 12 > third + 2 ? fifth + 12 : fifth + 24;
                const int pat[4] = {lo, hi, third, hi};
                for (int i = 0; i < 8; ++i) Note(kChords, b0 + i * 0.5, 0.5, pat[i % 4], vel - (i % 4 ? 14 : 0));
                Note(kChords, b0, 4, root, vel - 8);
                break;
            }
            case 2:  // block chords on every beat over a held root
                Note(kChords, b0, 4, root, vel);
                for (int i = 0; i < 4; ++i)
                    for (int w = 0; w < 3; ++w)
                        Note(kChords, b0 + i, 0.9, ChordPitch(chord, w, 55), vel - 14 - (i % 2) * 8);
                break;
            case 3:  // stride: bass on 1 and 3, chord on 2 and 4
                for (int i = 0; i < 4; ++i) {
                    if (i % 2 == 0)
                        Note(kChords, b0 + i, 0.9, i == 0 ? root : fifth - 12 >= 28 ? fifth - 12 : fifth, vel);
                    else
                        for (int w = 0; w < 3; ++w) Note(kChords, b0 + i, 0.7, ChordPitch(chord, w, 53), vel - 16);
                }
                break;
            case 4: {  // rising arpeggio over two octaves, turning at the top (sixteenths when slow)
                const int pat[8] = {root, fifth, root + 12, third, fifth + 12, root + 24, fifth + 12, third};
                // Up to 120 bpm the pattern runs twice per bar in sixteenths, above that once in
                // eighths. The accent test uses per / 4, so the stress falls on each beat at
                // either speed.
                const int per = opt_.bpm > 120 ? 8 : 16;
                const double step = 4.0 / per;
                for (int i = 0; i < per; ++i)
                    Note(kChords, b0 + i * step, i % 8 == 0 ? 1.0 : step * 1.6, pat[i % 8],
                         vel - (i % (per / 4) ? 16 : 0));
                break;
            }
            default:  // 3+3+2: dotted quarters and a quarter
                // Each bass note is followed half a beat later by the upper two chord tones. The
                // starts at 0, 1.5 and 3 beats make groups of three, three and two eighths.
                for (double t : {0.0, 1.5, 3.0}) {
                    Note(kChords, b0 + t, t < 3 ? 1.4 : 0.9, t == 0 ? root : root + 12, vel - (t > 0 ? 10 : 0));
                    for (int w = 1; w < 3; ++w) Note(kChords, b0 + t + 0.5, 0.9, ChordPitch(chord, w, 55), vel - 18);
                }
                break;
        }
    }

    // Lays one bar of the kit. Crashes also leave an accent cue, so the map designer sees the big
    // downbeats.
    void Drums(int bar, const SectionPlan& s, int barInSection) {
        const double b0 = bar * 4;
        const int e = static_cast<int>(s.energy * 100);
        const bool lastBar = barInSection == s.bars - 1;
        // Builds already end in a roll and outros wind down, so neither gets a tom fill. The fill
        // replaces nothing; it is added over the last beat.
        const bool fillBar = lastBar && s.kind != SectionKind::Build && s.kind != SectionKind::Outro;
        auto fill = [&](int vel) {
            Drum(b0 + 3, kTomHigh, vel);
            Drum(b0 + 3.25, kTomHigh, vel - 5);
            Drum(b0 + 3.5, kTomMid, vel);
            Drum(b0 + 3.75, kTomLow, vel + 5);
        };
        if (s.kind == SectionKind::Build) {
            // Snare roll that doubles its speed toward the drop.
            const double progress = static_cast<double>(barInSection) / std::max(1, s.bars);
            // The speed is set bar by bar: a four-bar build has 4, 4, 8 and 16 hits. Below, the
            // velocity climbs from 50 across the whole section, so the last hit of that build is
            // aimed at 118.
            const int per = progress < 0.5 ? 4 : progress < 0.75 ? 8 : 16;
            const int snare = opt_.style == Style::Edm ? kClap : kSnare;
            for (int i = 0; i < per; ++i) {
                const double pos = b0 + i * 4.0 / per;
                const double p = (barInSection + i / static_cast<double>(per)) / s.bars;
                Drum(pos, snare, static_cast<int>(50 + 70 * p));
            }
            // The last bar leaves the kick out, so its return on the next section's first beat
            // hits harder.
            if (!lastBar)
                for (int i = 0; i < 4; ++i) Drum(b0 + i, kKick, 95);
            if (barInSection == 0) {
                Drum(b0, kCrash, 90);
                AddAccent(b0);
            }
            // All styles share the build's drums, so the per-style grooves below never see one.
            return;
        }
        switch (opt_.style) {
            case Style::Edm:
                if (s.kind == SectionKind::Intro) {
                    if (barInSection >= s.bars / 2)
                        for (int i = 0; i < 4; ++i) Drum(b0 + i + 0.5, kHatClosed, 55);
                    if (barInSection >= s.bars - 2)
                        for (int i = 0; i < 4; ++i) Drum(b0 + i, kKick, 80);
                } else if (s.kind == SectionKind::Break) {
                    for (int i = 0; i < 8; ++i) Drum(b0 + i * 0.5, kShaker, 40 + (i % 2) * 10);
                } else {
                    // Four on the floor in every groove; what sits around it is the song's own:
                    // open off-beat hats, rolling sixteenths, a pickup kick or a ride.
                    const bool drop = s.kind == SectionKind::Drop;
                    // In the second half of an EDM outro the kick stops while the claps and hats
                    // go on.
                    const bool outroTail = s.kind == SectionKind::Outro && barInSection >= s.bars / 2;
                    if (!outroTail)
                        for (int i = 0; i < 4; ++i) Drum(b0 + i, kKick, drop ? 120 : 100);
                    if (!outroTail && groove_ == 2 && drop && barInSection % 2 == 1) Drum(b0 + 3.5, kKick, 90);
                    const int back = groove_ == 3 ? kSnare : kClap;
                    Drum(b0 + 1, back, drop ? 108 : 80);
                    Drum(b0 + 3, back, drop ? 108 : 80);
                    if (groove_ == 1 && drop) Drum(b0 + 3.75, kSnare, 60);
                    for (int i = 0; i < 4; ++i)
                        Drum(b0 + i + 0.5, drop ? (groove_ == 3 ? kRide : kHatOpen) : kHatClosed, drop ? 80 : 65);
                    // Groove 1 plays the sixteenths except those halfway between beats, where the
                    // open hat already sounds, 12 of 16. Grooves 0 and 2 play plain eighths.
                    if (drop && groove_ != 3)
                        for (int i = 0; i < 16; ++i)
                            if (groove_ == 1 ? i % 4 != 2 : i % 2 == 0)
                                Drum(b0 + i * 0.25, groove_ == 2 ? kShaker : kHatClosed, 45);
                    if (drop && barInSection % 8 == 0) {
                        Drum(b0, kCrash, 115);
                        AddAccent(b0);
                    }
                    if (drop && fillBar) fill(100);
                }
                break;
            case Style::Pop:
                if (s.kind == SectionKind::Intro) {
                    for (int i = 0; i < 8; ++i) Drum(b0 + i * 0.5, kHatClosed, 50 + (i % 2 ? 0 : 10));
                    Drum(b0, kKick, 85);
                    Drum(b0 + 2, kKick, 80);
                } else if (s.kind == SectionKind::Break) {
                    Drum(b0, kKick, 80);
                    Drum(b0 + 1, kRim, 70);
                    Drum(b0 + 3, kRim, 70);
                    for (int i = 0; i < 4; ++i) Drum(b0 + i + 0.5, kShaker, 45);
                } else {
                    const bool drop = s.kind == SectionKind::Drop;
                    // Kick patterns: rock, four on the floor, syncopated, straight halves.
                    static const std::vector<std::vector<double>> kicks = {
                        {0, 1.5, 2}, {0, 1, 2, 3}, {0, 0.75, 2, 2.5}, {0, 2}};
                    // The row is groove_, so the table needs one entry for each of its four
                    // values.
                    for (double k : kicks[static_cast<size_t>(groove_)]) Drum(b0 + k, kKick, k == 0 ? 110 : 95);
                    Drum(b0 + 1, kSnare, drop ? 112 : 95);
                    Drum(b0 + 3, kSnare, drop ? 112 : 95);
                    if (groove_ == 1)
                        for (int i = 0; i < 4; ++i) Drum(b0 + i + 0.5, drop ? kHatOpen : kHatClosed, 70);
                    else
                        for (int i = 0; i < 8; ++i)
                            Drum(b0 + i * 0.5, drop && i == 7 ? kHatOpen : (drop ? kRide : kHatClosed),
                                 55 + (i % 2 ? 0 : 15));
                    if (drop && groove_ != 3)
                        for (int i = 0; i < 16; ++i) Drum(b0 + i * 0.25, kTambourine, 30 + (i % 4 == 2 ? 15 : 0));
                    if (groove_ == 3)
                        for (int i = 0; i < 16; ++i) Drum(b0 + i * 0.25, kShaker, 28 + (i % 2 ? 0 : 12));
                    if (drop && barInSection % 4 == 0) {
                        Drum(b0, kCrash, 105);
                        AddAccent(b0);
                    }
                    if (fillBar) fill(90);
                }
                break;
            case Style::Piano:
                // Piano songs have a full kit only in drops, plus a light shaker in the second
                // half of verses. Other sections have no drums here, while builds were handled
                // above.
                if (s.kind == SectionKind::Drop) {
                    Drum(b0, kKick, 85);
                    Drum(b0 + 2, kKick, 80);
                    Drum(b0 + 1, groove_ % 2 ? kRim : kSnare, 70);
                    Drum(b0 + 3, groove_ % 2 ? kRim : kSnare, 72);
                    if (groove_ >= 2)
                        for (int i = 0; i < 4; ++i) Drum(b0 + i + 0.5, kHatClosed, 40);
                    else
                        for (int i = 0; i < 8; ++i) Drum(b0 + i * 0.5, kRide, 45 + (i % 2 ? 0 : 12));
                    if (barInSection % 8 == 0) {
                        Drum(b0, kCrash, 90);
                        AddAccent(b0);
                    }
                    if (fillBar) fill(70);
                } else if (s.kind == SectionKind::Verse && barInSection >= s.bars / 2) {
                    for (int i = 0; i < 4; ++i) Drum(b0 + i + 0.5, kShaker, 35);
                }
                (void)e;
                break;
        }
    }

    // Writes one section: the accompaniment bar by bar, then the melody over the whole span, then
    // the expression curves. Notes need not be added in time order, because Finish sorts them.
    void ArrangeSection(const SectionPlan& s) {
        // Only drops use the second progression; all other sections stay on the first.
        const bool chorus = s.kind == SectionKind::Drop;
        const int e = static_cast<int>(s.energy * 100);
        const int bassPattern = rng_.Range(0, 1);
        for (int i = 0; i < s.bars; ++i) {
            const int bar = s.startBar + i;
            Drums(bar, s, i);
            switch (s.kind) {
                case SectionKind::Intro:
                    Pad(bar, false, 55 + e / 5);
                    if (opt_.style == Style::Piano || i >= s.bars / 2) ChordPart(bar, false, s.kind, 58 + e / 5);
                    break;
                case SectionKind::Verse:
                    Pad(bar, false, 55 + e / 5);
                    Bass(bar, false, s.kind, 90, bassPattern);
                    ChordPart(bar, false, s.kind, 62 + e / 5);
                    break;
                case SectionKind::Build:
                    Pad(bar, chorus, 60 + e / 4);
                    Bass(bar, false, s.kind, 92, bassPattern);
                    // EDM builds play the arpeggio in every other bar, while the other styles play
                    // in each.
                    if (opt_.style != Style::Edm || i % 2 == 0) ChordPart(bar, false, s.kind, 66);
                    // A long counter note on the chord's root gets 10 louder with each bar: 60,
                    // 70, 80 and 90 over four bars. Note clamps the value if a build runs longer.
                    if (opt_.style == Style::Piano)
                        Note(kCounter, bar * 4, 4, ChordPitch(ChordAt(bar, false), 0, 60), 60 + 10 * i);
                    break;
                case SectionKind::Drop:
                    Pad(bar, true, 70);
                    Bass(bar, true, s.kind, 105, bassPattern);
                    ChordPart(bar, true, s.kind, 72);
                    if (opt_.style == Style::Piano)
                        Pad(bar, true, 60), Note(kCounter, bar * 4, 4, ChordPitch(ChordAt(bar, true), 1, 60), 62);
                    if (opt_.style == Style::Pop && i % 2 == 0)
                        Note(kCounter, bar * 4, 2, ChordPitch(ChordAt(bar, true), 0, 60), 75);
                    // From the second drop on, pop and piano add an inner line, so a repeated
                    // chorus sounds fuller than the first.
                    if (opt_.style != Style::Edm && s.occurrence >= 1) InnerVoice(bar, true, 64);
                    break;
                case SectionKind::Break:
                    Pad(bar, false, 60);
                    if (opt_.style != Style::Edm) ChordPart(bar, false, s.kind, 55);
                    if (opt_.style == Style::Piano) InnerVoice(bar, false, 56);
                    if (opt_.style == Style::Piano || i >= s.bars / 2)
                        Bass(bar, false, SectionKind::Verse, 75, bassPattern);
                    break;
                case SectionKind::Outro:
                    Pad(bar, false, 55);
                    // The last bar drops the chord part, and the bass has already stopped, which
                    // clears the ground for the final chord.
                    if (i < s.bars - 1) ChordPart(bar, false, s.kind, 55);
                    if (i < s.bars / 2) Bass(bar, false, SectionKind::Verse, 80, bassPattern);
                    break;
            }
        }
        // The melody: simple and low in verses, full in the first drop, ornamented and
        // answered by a harmony line in later drops, augmented in the break.
        const int leadVel = opt_.style == Style::Piano ? 82 : 92;
        switch (s.kind) {
            case SectionKind::Verse:
                // Cuts the verse into phrases of at most eight bars, each with its own cadence. A
                // 12-bar verse becomes a phrase of eight and one of four.
                for (int b = 0; b < s.bars; b += 8)
                    Melody(s.startBar + b, std::min(8, s.bars - b), false, kLead, opt_.style == Style::Pop ? 0 : -1,
                           leadVel - 12, false, true);
                break;
            case SectionKind::Drop:
                // The first drop of a piano song is answered in thirds by the second piano voice.
                for (int b = 0; b < s.bars; b += 8)
                    Melody(s.startBar + b, std::min(8, s.bars - b), true, kLead, 0, leadVel + 6, s.occurrence >= 1,
                           true,
                           s.occurrence >= 1            ? kCounter
                           : opt_.style == Style::Piano ? kInner
                                                        : -1);
                break;
            case SectionKind::Break:
                // At double length the motif needs four full bars, so a shorter remainder stays
                // without it. No cues are recorded here, so the melody of a break does not reach
                // the map designer.
                for (int b = 0; b + 3 < s.bars; b += 4) {
                    PlayMotif(motifA_, s.startBar + b, false, kCounter, 0, 70, 2.0, false, false, -1);
                    // An answer an octave up in the second half of long breaks.
                    if (opt_.style != Style::Piano && b >= 4 && b + 5 < s.bars)
                        PlayMotif(motifB_, s.startBar + b + 2, false, kInner, 1, 58, 1.0, false, false, -1);
                }
                break;
            case SectionKind::Intro:
                // The cadence motif closes a piano intro in its last two bars. It records cues, so
                // a map can begin before the first verse.
                if (opt_.style == Style::Piano && s.bars >= 4)
                    PlayMotif(motifCad_, s.startBar + s.bars - 2, false, kLead, 0, 70, 1.0, false, true, -1);
                break;
            default:
                break;
        }
        // Expression: pads pump with the kick in EDM drops, builds swell, the outro fades.
        const double sb = s.startBar * 4.0, se = (s.startBar + s.bars) * 4.0;
        if (s.kind == SectionKind::Drop && opt_.style == Style::Edm) {
            for (double b = sb; b < se; b += 0.25) {
                const double ph = b - std::floor(b);
                // Expression dips to 44 on the beat, is 85 a quarter beat later and back at 127
                // from the half beat on. This imitates the ducking that a kick-driven compressor
                // gives.
                const int v = static_cast<int>(127 * (0.35 + 0.65 * std::min(1.0, ph / 0.5)));
                Control(kPad, b, 11, v);
                // The chords duck less than the pads, never below 70, so the arpeggio stays
                // audible on the beat.
                Control(kChords, b, 11, std::max(70, v));
            }
            // Ends the pumping at a normal level. If the next section sets a value on the same
            // beat, that one is added later and the stable sort keeps it last, so it wins.
            Control(kPad, se, 11, 110);
            Control(kChords, se, 11, 110);
        } else if (s.kind == SectionKind::Build) {
            for (double b = sb; b < se; b += 0.5) {
                const int v = static_cast<int>(80 + 47 * (b - sb) / (se - sb));
                Control(kPad, b, 11, v);
                Control(kChords, b, 11, v);
            }
        } else if (s.kind == SectionKind::Outro) {
            // The fade from 110 toward 50 runs four beats past the section, so the final chord is
            // still getting quieter while it sounds.
            for (double b = sb; b < se + 4; b += 0.5) {
                const int v = static_cast<int>(110 - 60 * std::min(1.0, (b - sb) / (se + 4 - sb)));
                for (int ch : {kLead, kPad, kBass, kChords, kCounter}) Control(ch, b, 11, v);
            }
        } else if (s.kind == SectionKind::Intro) {
            // The pad swells from 60 to 110 over the first two bars, or less if the intro is
            // shorter; the line after the loop then sets the full level.
            for (double b = sb; b < sb + 8 && b < se; b += 0.5)
                Control(kPad, b, 11, static_cast<int>(60 + 50 * (b - sb) / 8));
            Control(kPad, std::min(se, sb + 8), 11, 110);
            Control(kChords, sb, 11, 110);
        } else {
            // Covers verses, breaks and the drops of pop and piano. Setting the level at the start
            // undoes what a build or another section left behind.
            Control(kPad, sb, 11, 110);
            Control(kChords, sb, 11, 110);
        }
    }

    // Ends on the tonic chord wherever the progression stopped, on the downbeat after the last
    // bar. It belongs to no planned section, and kTail leaves time for it to ring.
    void FinalChord() {
        const double b = totalBars_ * 4.0;
        const int chord = 0;
        for (int w = 0; w < 3; ++w) Note(kPad, b, 6, ChordPitch(chord, w, 53), 60);
        Note(kBass, b, 4, ChordPitch(chord, 0, 33), 70);
        Note(kLead, b, 4, StepPitch(0), 60);
        if (opt_.style == Style::Edm) {
            Drum(b, kCrash, 90);
        } else
            Drum(b, kCrash, 70);
    }

    void Finish() {
        song_.bpm = opt_.bpm;
        // Computed from the real number of bars, so it can differ from the requested length: 44
        // bars at 120 bpm give 90.75 s.
        song_.length = T(totalBars_ * 4.0) + kTail;
        // Beats and sections for the map designer, on the exact grid.
        // The final chord falls on the downbeat after the last bar: a beat too.
        for (int b = 0; b <= totalBars_ * 4; ++b) song_.music.beats.push_back({kStartOffset + b * beat_, b / 4, b % 4});
        for (size_t i = 0; i < sections_.size(); ++i) {
            const SectionPlan& s = sections_[i];
            mapdesign::Section ms;
            ms.start = kStartOffset + s.startBar * bar_;
            // Sections touch without gaps, and the last one runs on to the end of the song, so the
            // final chord and its tail fall inside it.
            ms.end = i + 1 == sections_.size() ? song_.length : kStartOffset + (s.startBar + s.bars) * bar_;
            ms.kind = s.kind;
            ms.energy = s.energy;
            song_.music.sections.push_back(ms);
        }
        song_.music.bpm = opt_.bpm;
        song_.music.length = song_.length;
        // Events at the same time must keep the order in which they were added, hence the stable
        // sorts: with two controller values on one beat, the later section's has to come last.
        auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
        std::stable_sort(song_.notes.begin(), song_.notes.end(), byTime);
        std::stable_sort(song_.controls.begin(), song_.controls.end(), byTime);
        std::stable_sort(song_.music.cues.begin(), song_.music.cues.end(), byTime);
        char buf[512];
        std::string form;
        for (const SectionPlan& s : sections_) {
            // Indexed by the number of the SectionKind, so the names must follow the order of that
            // enum.
            static const char* names[] = {"intro", "verse", "build", "drop", "break", "outro"};
            form += std::string(form.empty() ? "" : " ") + names[static_cast<int>(s.kind)] + std::to_string(s.bars);
        }
        // Prints the draws so that two songs can be compared at a glance. EDM shows arp_ in place
        // of accompVerse_, since its chords follow that. Text beyond the buffer is cut off, not
        // written past it.
        std::snprintf(buf, sizeof buf,
                      "%s, %s, %.0f bpm, %d bars (form %d: %s), groove %d, accompaniment %d/%d, voicing %d, programs "
                      "lead %d pad %d "
                      "bass %d chords %d counter %d inner %d kit %d",
                      StyleName(opt_.style), song_.keyName.c_str(), opt_.bpm, totalBars_, form_, form.c_str(), groove_,
                      opt_.style == Style::Edm ? arp_ : accompVerse_, accompDrop_, voicing_, song_.channels[0].program,
                      song_.channels[1].program, song_.channels[2].program, song_.channels[3].program,
                      song_.channels[4].program, song_.channels[5].program, song_.channels[6].program);
        song_.summary = buf;
    }

    ComposeOptions opt_;
    Rng rng_;
    Song song_;
    double beat_ = 0.5, bar_ = 2;
    bool minor_ = false;
    int tonic_ = 72;
    int leadProgram_ = 0;
    // Holds the wanted number of bars while planning and the real one from the end of PlanSections
    // on.
    int totalBars_ = 0;
    int lastPadTop_ = 0;
    // Starts in the middle of the inner voice's range of 57 to 72.
    int lastInner_ = 64;
    int form_ = 0, groove_ = 0, accompVerse_ = 0, accompDrop_ = 1, voicing_ = 0, padBase_ = 53, arp_ = 0;
    double density_ = 0.5;
    // Chords as scale steps from zero, one per bar: A for everything but drops, B for drops.
    std::vector<int> progA_, progB_;
    std::vector<SectionPlan> sections_;
    Motif motifA_, motifA2_, motifB_, motifCad_;
};

}  // namespace

// The match is exact and case-sensitive, and "hot" is a second name for pop. An unknown name
// returns false and leaves *out as it was; out must point to a valid Style.
bool ParseStyle(const std::string& text, Style* out) {
    if (text == "edm")
        *out = Style::Edm;
    else if (text == "piano")
        *out = Style::Piano;
    else if (text == "pop" || text == "hot")
        *out = Style::Pop;
    else
        return false;
    return true;
}

const char* StyleName(Style s) {
    switch (s) {
        case Style::Edm:
            return "edm";
        case Style::Piano:
            return "piano";
        case Style::Pop:
            return "pop";
    }
    // Reached only if s holds a value outside the named styles, so that the caller still gets a
    // usable string.
    return "edm";
}

// Each call builds its own Composer, so no melody, plan or random state carries over from one song
// to the next.
Song Compose(const ComposeOptions& options) { return Composer(options).Run(); }

}  // namespace songgen
