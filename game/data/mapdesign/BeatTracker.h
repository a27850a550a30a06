#pragma once
// Finds the beat grid of a recording: aubio onsets (refined to the attack in the signal),
// a tempo from the onset function's periodicity, a grid fitted to the onsets by weighted
// least squares and, where the recording drifts, bent locally to follow it. aubio's own
// beat tracker is not used: it tends to lock onto off-beats.
#include <functional>
#include <string>
#include <vector>

#include "data/mapdesign/AudioDecode.h"
#include "data/mapdesign/MapDesigner.h"

namespace mapdesign {

struct Onset {
    double time = 0;
    float strength = 0;  // 0..1 relative to the loud onsets of the recording
};

struct BeatAnalysis {
    double bpm = 0;
    std::vector<double> beats;
    std::vector<Onset> onsets;
    double fitResidualMs = 0;  // RMS distance of the matched onsets to the grid
    bool bent = false;         // the grid follows a drifting tempo
    Music music;               // beats, sections and cues for the pattern designer
};

struct TrackerOptions {
    double minBpm = 78, maxBpm = 205;
    // Called with the share of the onset scan done (0..1); returning false stops the
    // analysis (AnalyseBeats then fails with "cancelled").
    std::function<bool(double)> progress;
};

// How steadily the onsets of a recording follow its beat grid: the share of beats with an
// onset within 40 ms, and the RMS distance of those onsets to their beats.
struct BeatSteadiness {
    double coverage = 0;
    double residualMs = 0;
    // A grid a player can hop to: most beats sound and the onsets sit tight on them.
    bool Steady() const { return coverage >= 0.5 && residualMs <= 16.0; }
};
BeatSteadiness MeasureSteadiness(const BeatAnalysis& analysis);

bool AnalyseBeats(const MonoAudio& audio, const TrackerOptions& options, BeatAnalysis* out, std::string* error);

}  // namespace mapdesign
