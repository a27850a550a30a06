#pragma once
// Audio fixtures for tests and benchmarks, made in memory: sines, LAME-encoded MP3 with the
// gapless tag (so the decoder can return exactly the encoded samples), 16-bit WAV.
#include <filesystem>
#include <string>
#include <vector>

namespace testaudio {

// Interleaved samples of a sine, `channels` 1 or 2.
std::vector<float> Sine(double hz, double seconds, int rate, int channels, float amplitude = 0.5f);
// A ramp whose every sample differs, so a position in it can be read back from the output.
std::vector<float> Ramp(long frames, int channels);
std::vector<unsigned char> EncodeMp3(const std::vector<float>& interleaved, int channels, int rate, int kbps = 128);
std::vector<unsigned char> EncodeWav16(const std::vector<float>& interleaved, int channels, int rate);
// A sine of `seconds` as MP3 bytes (44.1 kHz stereo).
std::vector<unsigned char> SineMp3(double seconds, double hz = 440, int rate = 44100, int channels = 2);
bool WriteFile(const std::filesystem::path& p, const std::vector<unsigned char>& bytes);

// Mono drums at a steady tempo: a kick on every beat, a snare on beats 2 and 4 and a
// hat between, with a quiet pad under them. `beats` receives the true beat times.
std::vector<float> BeatTrack(double bpm, double seconds, int rate, std::vector<double>* beats = nullptr);
// Mono kicks at random moments (0.15 to 1.1 s apart): onsets without any beat.
std::vector<float> RandomHits(double seconds, int rate, unsigned seed);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace testaudio
