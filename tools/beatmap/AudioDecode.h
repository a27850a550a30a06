#pragma once
// Decodes an MP3 file with libmpg123 (gapless, so times match the encoder's input) into
// mono floats (or both channels) at the file's own sample rate.
#include <string>
#include <vector>

namespace mapdesign {

struct MonoAudio {
    int sampleRate = 44100;
    std::vector<float> samples;
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0; }
};

bool DecodeMp3(const std::string& path, MonoAudio* out, std::string* error);

// Both channels as decoded; a mono file gives the same samples on both sides.
struct StereoSamples {
    int sampleRate = 44100;
    std::vector<float> left, right;
};
bool DecodeMp3Stereo(const std::string& path, StereoSamples* out, std::string* error);

}  // namespace mapdesign
