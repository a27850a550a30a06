#pragma once
// The master stage between the mix and the encoder: narrows the stereo image where the
// mix would lose level folded to one speaker, brings the song to a target integrated
// loudness and holds its true peak under a ceiling with a look-ahead limiter.
#include <string>

#include "Render.h"

namespace songgen {

struct MasterOptions {
    double targetLufs = -14;      // integrated loudness of the result
    double ceilingDbtp = -1;      // true-peak ceiling of the result
    double minCorrelation = 0.6;  // the mix's side is narrowed until L/R correlation reaches this
};

struct MasterReport {
    double inputLufs = -70, inputCorrelation = 1;
    double sideGain = 1;        // 1 = width untouched
    double gainDb = 0;          // make-up gain before the limiter
    double maxReductionDb = 0;  // deepest limiter gain reduction
    double outputLufs = -70, outputCorrelation = 1;
    std::string Summary() const;
};

// Scales the side (L-R)/2 of the mix, leaving the mid (L+R)/2 as it is, so that the
// energy-weighted L/R correlation is at least `minCorrelation`. Returns the side gain.
double NarrowToCorrelation(StereoAudio* audio, double minCorrelation);

// Narrows, levels and limits `mix` into `out` (the mix itself is kept, so the caller can
// master again with a lower ceiling if the encoded file overshoots).
void MasterSong(const StereoAudio& mix, const MasterOptions& options, StereoAudio* out, MasterReport* report);

// Gain reduction curve of the limiter: the gain per sample that keeps `gain` times the
// true-peak `envelope` under `ceiling` (linear), reaching each reduction `lookahead`
// samples before it is needed and recovering with time constant `release` samples.
void LimiterGain(const std::vector<float>& envelope, double gain, double ceiling, int lookahead, double release,
                 std::vector<float>* out);

}  // namespace songgen
