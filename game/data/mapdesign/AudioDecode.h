#pragma once
// Decodes an MP3 file with libmpg123 (gapless, so times match the encoder's input) into
// mono floats (or both channels) at the file's own sample rate.
#include <functional>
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

// A player's file, decoded with every check an import needs: what the file says of itself
// (tags, the length its header declares) and why it was refused.
enum class DecodeProblem : int {
    None = 0,
    Unreadable = 1,  // cannot be opened or read
    NotMp3 = 2,      // no MPEG audio stream
    Corrupt = 3,     // the stream breaks off into bytes that are not MPEG frames
    Truncated = 4,   // fewer samples than the file's header declares
    Cancelled = 5,   // the progress callback asked to stop
};

struct Mp3Facts {
    std::string title, artist;   // UTF-8 from the ID3v2 (else ID3v1) tag; empty when absent
    double declaredSeconds = 0;  // the length the header declares (0 when it declares none)
};

// Called with the share of the file decoded so far (0..1); returning false stops.
using DecodeProgress = std::function<bool(double)>;

// Decodes to mono like DecodeMp3, strictly: the decoder does not skip damaged stretches
// (a file that loses sync is corrupt), and a file whose Xing/LAME header declares more
// frames than it holds is truncated. `problem` tells the kind of failure.
bool DecodeMp3Checked(const std::string& path, MonoAudio* out, Mp3Facts* facts, const DecodeProgress& progress,
                      DecodeProblem* problem, std::string* error);

}  // namespace mapdesign
