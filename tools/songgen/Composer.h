#pragma once
// Composes an original song from a seed: key, tempo grid, chord progression, a motif that
// develops over the song, and an arrangement of drums, bass, pads, chords and lead over
// intro, build, drop, break and outro. The result is a list of timed MIDI-like events for
// the renderer plus the musical facts (beats, sections, cues) the beat-map designer needs.
#include <cstdint>
#include <string>
#include <vector>

#include "data/mapdesign/MapDesigner.h"

namespace songgen {

enum class Style : int { Edm = 0, Piano = 1, Pop = 2 };

bool ParseStyle(const std::string& text, Style* out);
const char* StyleName(Style s);

struct ComposeOptions {
    uint64_t seed = 1;
    Style style = Style::Edm;
    double bpm = 128;
    double length = 90;     // wanted length of the audio, seconds
    double swing = 0;       // 0 straight; 0.33 pushes every off-beat eighth a third late
    double humanizeMs = 0;  // random timing spread of every note (test material)
};

struct NoteEvent {
    double time = 0;
    double duration = 0;
    int channel = 0;
    int key = 60;
    int velocity = 100;
};

struct ControlEvent {
    double time = 0;
    int channel = 0;
    int controller = 7;
    int value = 100;
};

struct ChannelSetup {
    int channel = 0;
    int bank = 0;
    int program = 0;
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    int chorus = 0;
    std::string role;
};

struct Song {
    double bpm = 120;
    double length = 0;         // seconds of audio to render
    double reverbRoom = 0.55;  // room size of the shared reverb, 0..1
    std::string keyName;
    std::vector<ChannelSetup> channels;
    std::vector<NoteEvent> notes;        // sorted by time
    std::vector<ControlEvent> controls;  // sorted by time
    mapdesign::Music music;
    std::string summary;  // one line describing the song (printed by the tool)
};

Song Compose(const ComposeOptions& options);

}  // namespace songgen
