#pragma once
// Renders a composed song with libfluidsynth into 44.1 kHz stereo floats, event by event
// at sample accuracy. Each instrument comes out on its own output; an instrument whose
// two channels would cancel when folded to mono is rebuilt around one of them before the
// mix. The mix is not levelled here (see Master.h).
#include <string>
#include <vector>

#include "Composer.h"

namespace songgen {

struct StereoAudio {
    int sampleRate = 44100;
    std::vector<float> left, right;
    size_t Frames() const { return left.size(); }
};

// `notes`, when given, says which instruments were rebuilt and why.
bool RenderSong(const Song& song, const std::string& soundfont, StereoAudio* out, std::string* error,
                std::string* notes = nullptr);

// Encodes MP3 with libmp3lame (VBR) and writes the LAME tag into the first frame so
// decoders know the exact length and skip the encoder delay. Written atomically.
bool WriteMp3(const StereoAudio& audio, const std::string& path, std::string* error);

}  // namespace songgen
