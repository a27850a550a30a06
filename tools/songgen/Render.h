#pragma once
// Renders a composed song with libfluidsynth into 44.1 kHz stereo floats, event by event
// at sample accuracy, then levels it (gain to a target loudness and a soft limiter).
#include <string>
#include <vector>

#include "Composer.h"

namespace songgen {

struct StereoAudio {
    int sampleRate = 44100;
    std::vector<float> left, right;
    size_t Frames() const { return left.size(); }
};

bool RenderSong(const Song& song, const std::string& soundfont, StereoAudio* out, std::string* error);

// Encodes MP3 with libmp3lame (VBR) and writes the LAME tag into the first frame so
// decoders know the exact length and skip the encoder delay. Written atomically.
bool WriteMp3(const StereoAudio& audio, const std::string& path, std::string* error);

}  // namespace songgen
