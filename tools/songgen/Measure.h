#pragma once
// Measures of a stereo song as a listener meets it: integrated loudness (ITU-R BS.1770
// K-weighting and gating, in LUFS), sample and true peak (4x oversampled), the left/right
// correlation and how much quieter the song gets folded to one speaker, a short-term
// loudness curve and a band spectrum for telling songs apart.
#include <cstddef>
#include <string>
#include <vector>

namespace songgen {

// Integrated loudness of a stereo signal in LUFS; -70 or below when silent.
double IntegratedLoudness(const std::vector<float>& left, const std::vector<float>& right, int sampleRate);

// Largest absolute value between samples, found by 4x oversampling (linear, not dB).
// `envelope`, when given, receives per sample the largest oversampled value of the
// intervals on either side of it, over both channels.
double TruePeak(const std::vector<float>& left, const std::vector<float>& right,
                std::vector<float>* envelope = nullptr);

// The spectrum bands the measures use (third octaves from 40 Hz to 16 kHz).
std::vector<double> BandCentres();

struct SongMeasures {
    double seconds = 0;
    double loudness = -70;      // integrated, LUFS
    double monoLoudness = -70;  // (L+R)/2 on both sides, LUFS
    double monoLoss = 0;        // loudness - monoLoudness, dB
    double worstBandLoss = 0;   // largest mono loss of a band holding real energy, dB
    double worstBandHz = 0;
    double correlation = 1;             // energy-weighted over the song
    double correlationLow = 1;          // 5th percentile over one-second windows with signal
    double samplePeakDb = -200;         // dBFS
    double truePeakDb = -200;           // dBTP
    size_t samplesOver = 0;             // samples at or above -1 dBFS
    size_t clipped = 0;                 // samples at or above full scale
    std::vector<double> loudnessCurve;  // short-term loudness (3 s) at 64 points of the song's span
    std::vector<double> spectrum;       // mean power per band, dB
};

SongMeasures Measure(const std::vector<float>& left, const std::vector<float>& right, int sampleRate);

// Pearson correlation of two equally long series (1 for identical shapes).
double Similarity(const std::vector<double>& a, const std::vector<double>& b);

// One line of key=value measures, for people and for tests to read.
std::string FormatMeasures(const std::string& name, const SongMeasures& m);

}  // namespace songgen
