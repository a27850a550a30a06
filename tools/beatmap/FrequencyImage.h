#pragma once
// Draws a song for a person to look at: a log-frequency spectrogram, the waveform
// envelope and the beat map's tiles (coloured by kind) on one time axis, as PNG.
#include <string>
#include <vector>

#include "data/mapdesign/MapDesigner.h"

namespace mapdesign {

bool WriteSpectrogramPng(const std::vector<float>& mono, int sampleRate, const std::vector<Entry>& entries,
                         const std::string& path, std::string* error);

}  // namespace mapdesign
