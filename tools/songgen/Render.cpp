#include "Render.h"

#include <fluidsynth.h>
#include <lame/lame.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace songgen {
namespace {

struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};

struct TimedEvent {
    long long frame;
    int order;  // note-offs before controls before note-ons at the same frame
    int kind;   // 0 off, 1 cc, 2 on
    int channel, a, b;
};

void QuietLog(int, const char*, void*) {}

}  // namespace

bool RenderSong(const Song& song, const std::string& soundfont, StereoAudio* out, std::string* error) {
    fluid_set_log_function(FLUID_WARN, QuietLog, nullptr);
    fluid_set_log_function(FLUID_INFO, QuietLog, nullptr);
    fluid_set_log_function(FLUID_DBG, QuietLog, nullptr);
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    fluid_settings_setnum(settings.get(), "synth.sample-rate", 44100.0);
    fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
    fluid_settings_setint(settings.get(), "synth.polyphony", 256);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 1);
    fluid_settings_setnum(settings.get(), "synth.reverb.room-size", 0.55);
    fluid_settings_setnum(settings.get(), "synth.reverb.damp", 0.4);
    fluid_settings_setnum(settings.get(), "synth.reverb.width", 0.9);
    fluid_settings_setnum(settings.get(), "synth.reverb.level", 0.7);
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth) {
        *error = "fluidsynth: cannot create a synthesiser";
        return false;
    }
    const int sfid = fluid_synth_sfload(synth.get(), soundfont.c_str(), 1);
    if (sfid == FLUID_FAILED) {
        *error = "fluidsynth: cannot load the soundfont " + soundfont;
        return false;
    }
    for (const ChannelSetup& c : song.channels) {
        if (c.bank == 128) fluid_synth_set_channel_type(synth.get(), c.channel, CHANNEL_TYPE_DRUM);
        if (fluid_synth_program_select(synth.get(), c.channel, sfid, c.bank, c.program) != FLUID_OK &&
            fluid_synth_program_select(synth.get(), c.channel, sfid, c.bank, 0) != FLUID_OK) {
            *error = "fluidsynth: no preset " + std::to_string(c.bank) + ":" + std::to_string(c.program);
            return false;
        }
        fluid_synth_cc(synth.get(), c.channel, 7, c.volume);
        fluid_synth_cc(synth.get(), c.channel, 10, c.pan);
        fluid_synth_cc(synth.get(), c.channel, 91, c.reverb);
        fluid_synth_cc(synth.get(), c.channel, 93, c.chorus);
        fluid_synth_cc(synth.get(), c.channel, 11, 110);
    }

    const double sr = 44100.0;
    std::vector<TimedEvent> events;
    events.reserve(song.notes.size() * 2 + song.controls.size());
    for (const NoteEvent& n : song.notes) {
        const long long on = std::llround(n.time * sr);
        const long long off = std::max(on + 1, static_cast<long long>(std::llround((n.time + n.duration) * sr)));
        events.push_back({on, 2, 2, n.channel, n.key, n.velocity});
        events.push_back({off, 0, 0, n.channel, n.key, 0});
    }
    for (const ControlEvent& c : song.controls)
        events.push_back({std::llround(c.time * sr), 1, 1, c.channel, c.controller, c.value});
    std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });

    const long long total = std::llround(song.length * sr);
    out->sampleRate = 44100;
    out->left.assign(static_cast<size_t>(total), 0.f);
    out->right.assign(static_cast<size_t>(total), 0.f);
    long long pos = 0;
    size_t next = 0;
    while (pos < total) {
        while (next < events.size() && events[next].frame <= pos) {
            const TimedEvent& e = events[next++];
            if (e.kind == 2) fluid_synth_noteon(synth.get(), e.channel, e.a, e.b);
            else if (e.kind == 0) fluid_synth_noteoff(synth.get(), e.channel, e.a);
            else fluid_synth_cc(synth.get(), e.channel, e.a, e.b);
        }
        long long until = total;
        if (next < events.size()) until = std::min(until, events[next].frame);
        const int len = static_cast<int>(std::min<long long>(until - pos, 4096));
        if (len <= 0) continue;
        fluid_synth_write_float(synth.get(), len, out->left.data() + pos, 0, 1, out->right.data() + pos, 0, 1);
        pos += len;
    }

    // Level: bring the loudness to about -14 dBFS RMS, then a soft knee keeps peaks below 1.
    double sum = 0;
    float peak = 0;
    for (size_t i = 0; i < out->left.size(); ++i) {
        sum += out->left[i] * out->left[i] + out->right[i] * out->right[i];
        peak = std::max({peak, std::abs(out->left[i]), std::abs(out->right[i])});
    }
    const double rms = std::sqrt(sum / std::max<size_t>(1, 2 * out->left.size()));
    if (rms <= 1e-6) {
        *error = "rendered audio is silent";
        return false;
    }
    const float gain = static_cast<float>(std::min(0.2 / rms, 0.98 / std::max(1e-6f, peak) * 2.0));
    auto limit = [](float x) {
        const float a = std::abs(x);
        if (a <= 0.75f) return x;
        const float y = 0.75f + 0.24f * std::tanh((a - 0.75f) / 0.24f);
        return x < 0 ? -y : y;
    };
    const size_t fade = static_cast<size_t>(sr * 0.8);
    const size_t n = out->left.size();
    for (size_t i = 0; i < n; ++i) {
        float g = gain;
        if (i + fade > n) g *= static_cast<float>(n - i) / static_cast<float>(fade);
        out->left[i] = limit(out->left[i] * g);
        out->right[i] = limit(out->right[i] * g);
    }
    return true;
}

bool WriteMp3(const StereoAudio& audio, const std::string& path, std::string* error) {
    lame_global_flags* gf = lame_init();
    if (!gf) {
        *error = "lame: cannot initialise";
        return false;
    }
    lame_set_in_samplerate(gf, audio.sampleRate);
    lame_set_out_samplerate(gf, audio.sampleRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_VBR(gf, vbr_default);
    lame_set_VBR_quality(gf, 4.0f);
    lame_set_quality(gf, 5);
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        *error = "lame: bad parameters";
        return false;
    }
    std::vector<unsigned char> mp3;
    mp3.reserve(audio.Frames() / 5);
    std::vector<unsigned char> buf(1 << 16);
    const size_t chunk = 8192;
    for (size_t pos = 0; pos < audio.Frames(); pos += chunk) {
        const int len = static_cast<int>(std::min(chunk, audio.Frames() - pos));
        const int w = lame_encode_buffer_ieee_float(gf, audio.left.data() + pos, audio.right.data() + pos, len, buf.data(),
                                                    static_cast<int>(buf.size()));
        if (w < 0) {
            lame_close(gf);
            *error = "lame: encoding failed (" + std::to_string(w) + ")";
            return false;
        }
        mp3.insert(mp3.end(), buf.begin(), buf.begin() + w);
    }
    const int w = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (w > 0) mp3.insert(mp3.end(), buf.begin(), buf.begin() + w);
    // The first frame lame wrote is a placeholder of exactly the tag's size.
    std::vector<unsigned char> tag(4096);
    const size_t tagLen = lame_get_lametag_frame(gf, tag.data(), tag.size());
    lame_close(gf);
    if (tagLen == 0 || tagLen > mp3.size()) {
        *error = "lame: no LAME tag";
        return false;
    }
    std::copy(tag.begin(), tag.begin() + static_cast<long>(tagLen), mp3.begin());

    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + tmp;
        return false;
    }
    const bool ok = std::fwrite(mp3.data(), 1, mp3.size(), f) == mp3.size();
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace songgen
