/*
 * Plays a composed song through libfluidsynth into one stereo float mix, and encodes such audio as
 * MP3. RenderSong first sounds probe notes with ProbeChannel, passes the stereo sums to PlanFold
 * and keeps the resulting StemFold for the mixing loop. The synthesiser is then reset, drained and
 * set up again, because probing leaves effect tails and dry settings behind. The main loop
 * alternates events with blocks of audio; reverb and dry stems go straight into the mix, while the
 * chorus return waits until the song's energy is known. WriteMp3 shares only StereoAudio with
 * this, and both report failure as false with a message in *error.
 */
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

// One step of the playback list, timed in sample frames. For notes, a is the key and b the
// velocity; for a control change, a is the controller and b its value.
struct TimedEvent {
    long long frame;
    int order;  // note-offs before controls before note-ons at the same frame
    int kind;   // 0 off, 1 cc, 2 on
    int channel, a, b;
};

// Swallows log text at the levels it is installed for; error messages keep fluidsynth's own
// handler.
void QuietLog(int, const char*, void*) {}

}  // namespace

namespace {

// Per-instrument stereo statistics of the dry sound, from probe notes.
struct StemStats {
    // Sums of l*l, r*r and l*r over the samples. Correlation() divides by the energies without
    // removing a mean, so ll=4, rr=1, lr=-1 gives -1/2 = -0.5. With one side silent it returns 1,
    // which keeps PlanFold from touching a one-sided stem.
    double ll = 0, rr = 0, lr = 0;
    double Correlation() const { return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1; }
};

// Plays the keys a channel uses most (by held time) one by one, dry, and sums the
// stereo products of its output group. Stereo-sampled and layered presets often hold two
// recordings whose sum cancels in part; this finds them before the song is rendered.
StemStats ProbeChannel(fluid_synth_t* synth, const Song& song, int channel, int groups,
                       std::vector<std::vector<float>>* bufs) {
    // Keys index these tables directly, so they must lie in 0..127.
    std::vector<double> held(128, 0);
    std::vector<long> velSum(128, 0), velCount(128, 0);
    for (const NoteEvent& n : song.notes) {
        if (n.channel != channel) continue;
        // The cap keeps one long pad note from outweighing the rest: a 10 s note counts 2 s, as
        // much as four half-second notes.
        held[static_cast<size_t>(n.key)] += std::min(n.duration, 2.0);
        velSum[static_cast<size_t>(n.key)] += n.velocity;
        ++velCount[static_cast<size_t>(n.key)];
    }
    std::vector<int> keys;
    for (int k = 0; k < 128; ++k)
        if (held[static_cast<size_t>(k)] > 0) keys.push_back(k);
    // Longest held first; ties keep the lower key in front, as the list was built in ascending
    // order.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](int a, int b) { return held[static_cast<size_t>(a)] > held[static_cast<size_t>(b)]; });
    // Eight keys at about 0.93 s each bound the probe to roughly 7.5 s of rendered audio per
    // channel.
    if (keys.size() > 8) keys.resize(8);
    StemStats st;
    const int block = static_cast<int>((*bufs)[0].size());
    std::vector<float*> out(static_cast<size_t>(2 * groups));
    for (int k : keys) {
        const size_t ki = static_cast<size_t>(k);
        // Mean velocity, truncated: hits at 90 and 101 probe at 95. Layered presets may switch
        // samples by velocity, so the probe should sound like the song's typical hit.
        const int vel = static_cast<int>(velSum[ki] / std::max(1L, velCount[ki]));
        fluid_synth_noteon(synth, channel, k, vel);
        double ll = 0, rr = 0, lr = 0;
        for (int b = 0; b < 10; ++b) {  // ~0.9 s of note and release
            // Seven blocks of 4096 frames hold the key for about 0.65 s, and the last three catch
            // about 0.28 s of release.
            if (b == 7) fluid_synth_noteoff(synth, channel, k);
            // fluid_synth_process adds to what the buffers hold, so without clearing them the
            // previous block would be counted again.
            for (auto& v : *bufs) std::fill(v.begin(), v.end(), 0.f);
            for (size_t i = 0; i < out.size(); ++i) out[i] = (*bufs)[i].data();
            // No effect buffers are passed, so reverb and chorus stay out of the sums.
            fluid_synth_process(synth, block, 0, nullptr, static_cast<int>(out.size()), out.data());
            // A channel's dry sound lands in the stereo pair numbered channel modulo the group
            // count.
            const float* l = out[static_cast<size_t>(2 * (channel % groups))];
            const float* r = out[static_cast<size_t>(2 * (channel % groups) + 1)];
            for (int i = 0; i < block; ++i) ll += l[i] * l[i], rr += r[i] * r[i], lr += l[i] * r[i];
        }
        // Cuts the ringing voices so this key's tail does not leak into the sums of the next one.
        fluid_synth_all_sounds_off(synth, channel);
        // Each key counts by its held time, whatever its loudness.
        const double e = ll + rr;
        // A key that made no sound adds nothing, and skipping it avoids dividing by zero below.
        if (e <= 0) continue;
        // After weighting, a key's ll + rr equals its held time. Held 3 s with ll=6, rr=2, lr=-2,
        // the weight is 3/8 and it adds 2.25, 0.75 and -0.75.
        const double w = held[ki] / e;
        st.ll += ll * w, st.rr += rr * w, st.lr += lr * w;
    }
    return st;
}

// How one instrument's dry output is mixed: as rendered, or rebuilt around one channel
// (in phase on both sides, each side keeping its energy) with a little of the old side
// signal for width, which cancels in mono by construction.
struct StemFold {
    // The defaults pass the stem through unchanged. When folding, gainL and gainR scale the chosen
    // source channel, and side scales half the left/right difference.
    bool fold = false;
    bool fromLeft = true;
    float gainL = 1, gainR = 1, side = 0;
};

constexpr double kFoldBelow = 0.6;     // correlation under which a stem is rebuilt
constexpr double kSideShare = 0.25;    // side energy kept, as a share of the rebuilt mid energy
constexpr double kChorusShare = 0.35;  // most chorus return energy, as a share of the dry mix

// Picks the stronger side as source and derives the gains from the energy ratios. With ll=4, rr=1,
// lr=-1 the correlation is -0.5, so it folds from the left with gainL=1 and gainR=0.5; ss is 1.75,
// mid is 2.25, and side is sqrt(0.25*2.25/1.75), about 0.57.
StemFold PlanFold(const StemStats& st) {
    StemFold f;
    if (st.ll + st.rr <= 0 || st.Correlation() >= kFoldBelow) return f;
    f.fold = true;
    f.fromLeft = st.ll >= st.rr;
    // The larger energy is above zero here, since a silent stem has already returned, so the
    // divisions below are defined.
    const double xx = f.fromLeft ? st.ll : st.rr;
    f.gainL = static_cast<float>(std::sqrt(st.ll / xx));
    f.gainR = static_cast<float>(std::sqrt(st.rr / xx));
    // Side (L-R)/2 energy, and the mid energy of the rebuilt stem ((gL+gR)/2 X)^2.
    const double ss = 0.25 * (st.ll + st.rr - 2 * st.lr);
    const double mid = 0.25 * (f.gainL + f.gainR) * (f.gainL + f.gainR) * xx;
    // The cap at 1 means the old side signal is kept or lowered but not boosted.
    f.side = ss > 0 ? static_cast<float>(std::min(1.0, std::sqrt(kSideShare * mid / ss))) : 0.f;
    return f;
}

}  // namespace

// Needs non-null out and error; notes may be null, and otherwise its old contents are replaced.
// The steps depend on their order: dry setup, probing, reset, drain, full setup, then the song.
bool RenderSong(const Song& song, const std::string& soundfont, StereoAudio* out, std::string* error,
                std::string* notes) {
    fluid_set_log_function(FLUID_WARN, QuietLog, nullptr);
    fluid_set_log_function(FLUID_INFO, QuietLog, nullptr);
    fluid_set_log_function(FLUID_DBG, QuietLog, nullptr);
    constexpr int kGroups = 16;  // one dry output per MIDI channel
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    fluid_settings_setnum(settings.get(), "synth.sample-rate", 44100.0);
    fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
    fluid_settings_setint(settings.get(), "synth.polyphony", 256);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    fluid_settings_setint(settings.get(), "synth.audio-channels", kGroups);
    fluid_settings_setint(settings.get(), "synth.audio-groups", kGroups);
    // Samples are loaded when a preset is selected, so setup must have chosen the programs before
    // any note is played.
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 1);
    fluid_settings_setnum(settings.get(), "synth.reverb.room-size", song.reverbRoom);
    fluid_settings_setnum(settings.get(), "synth.reverb.damp", 0.4);
    fluid_settings_setnum(settings.get(), "synth.reverb.width", 0.6);
    fluid_settings_setnum(settings.get(), "synth.reverb.level", 0.7);
    // Declared after settings so that it is destroyed first; the synthesiser must not outlive the
    // settings it was made from.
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
    // Runs once with the channel sends at zero for the probe and again with the song's own sends.
    // It repeats everything because the system reset in between puts channels back to their
    // defaults.
    auto setup = [&](bool dry) -> bool {
        for (const ChannelSetup& c : song.channels) {
            if (c.bank == 128) fluid_synth_set_channel_type(synth.get(), c.channel, CHANNEL_TYPE_DRUM);
            // Falls back to program 0 of the same bank, and fails only if that is missing too. The
            // message names the program first asked for.
            if (fluid_synth_program_select(synth.get(), c.channel, sfid, c.bank, c.program) != FLUID_OK &&
                fluid_synth_program_select(synth.get(), c.channel, sfid, c.bank, 0) != FLUID_OK) {
                *error = "fluidsynth: no preset " + std::to_string(c.bank) + ":" + std::to_string(c.program);
                return false;
            }
            fluid_synth_cc(synth.get(), c.channel, 7, c.volume);
            fluid_synth_cc(synth.get(), c.channel, 10, c.pan);
            fluid_synth_cc(synth.get(), c.channel, 91, dry ? 0 : c.reverb);
            fluid_synth_cc(synth.get(), c.channel, 93, dry ? 0 : c.chorus);
            fluid_synth_cc(synth.get(), c.channel, 11, 110);
        }
        return true;
    };
    const int block = 4096;
    // Layout: 16 left/right dry pairs at 0..31, then the reverb pair at 32 and 33 and the chorus
    // pair at 34 and 35.
    std::vector<std::vector<float>> bufs(2 * kGroups + 4, std::vector<float>(block, 0.f));

    // Mono check per instrument, then the song from silence.
    if (!setup(true)) return false;
    std::vector<StemFold> folds(kGroups);
    std::string folded;
    for (const ChannelSetup& c : song.channels) {
        const StemStats st = ProbeChannel(synth.get(), song, c.channel, kGroups, &bufs);
        // Indexed by the channel itself, so song channels must lie in 0..15.
        folds[static_cast<size_t>(c.channel)] = PlanFold(st);
        if (folds[static_cast<size_t>(c.channel)].fold) {
            char b[96];
            std::snprintf(b, sizeof b, "%s%s %.2f", folded.empty() ? "" : ", ", c.role.c_str(), st.Correlation());
            folded += b;
        }
    }
    if (notes) *notes = folded.empty() ? "no stem folded" : "folded to mono-safe: " + folded;
    fluid_synth_system_reset(synth.get());
    // The probe notes fed the effects (presets carry their own sends); their tails are
    // played out so the song starts from true silence.
    {
        std::vector<float*> all(bufs.size());
        // Stops after two quiet blocks in a row, as a single one could be a gap before a late
        // echo. The limit of 200 blocks, about 18.6 s of audio, ends the loop even if the effects
        // do not settle.
        for (int quiet = 0, b = 0; quiet < 2 && b < 200; ++b) {
            for (auto& v : bufs) std::fill(v.begin(), v.end(), 0.f);
            for (size_t i = 0; i < all.size(); ++i) all[i] = bufs[i].data();
            fluid_synth_process(synth.get(), block, 4, all.data() + 2 * kGroups, 2 * kGroups, all.data());
            float peak = 0;
            for (const auto& v : bufs)
                for (float x : v) peak = std::max(peak, std::abs(x));
            quiet = peak < 1e-7f ? quiet + 1 : 0;
        }
    }
    if (!setup(false)) return false;

    const double sr = 44100.0;
    std::vector<TimedEvent> events;
    events.reserve(song.notes.size() * 2 + song.controls.size());
    for (const NoteEvent& n : song.notes) {
        const long long on = std::llround(n.time * sr);
        // An off on the same frame as its own on would sort ahead of it and leave the note
        // hanging, so even a zero-length note lasts one frame. A note at 1.0 s lasting 0.5 s gives
        // frames 44100 and 66150.
        const long long off = std::max(on + 1, static_cast<long long>(std::llround((n.time + n.duration) * sr)));
        events.push_back({on, 2, 2, n.channel, n.key, n.velocity});
        events.push_back({off, 0, 0, n.channel, n.key, 0});
    }
    for (const ControlEvent& c : song.controls)
        events.push_back({std::llround(c.time * sr), 1, 1, c.channel, c.controller, c.value});
    // Offs come first so that a key struck again on the frame where its previous note ends is not
    // cut by that older off. Remaining ties keep the order of the song's lists.
    std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });

    const long long total = std::llround(song.length * sr);
    out->sampleRate = 44100;
    out->left.assign(static_cast<size_t>(total), 0.f);
    out->right.assign(static_cast<size_t>(total), 0.f);
    std::vector<bool> used(kGroups, false);
    for (const ChannelSetup& c : song.channels) used[static_cast<size_t>(c.channel % kGroups)] = true;
    std::vector<float*> dry(2 * kGroups), fx(4);
    std::vector<float> chorusL(static_cast<size_t>(total)), chorusR(static_cast<size_t>(total));
    long long pos = 0;
    size_t next = 0;
    // Fires the events that are due, then renders up to the next event or one block, whichever is
    // nearer. With an event at frame 10000 the blocks are 4096, 4096 and 1808 frames, and the
    // event then falls exactly on its frame.
    while (pos < total) {
        // Using <= also lets an event timed before the start fire at frame 0. Events at or past
        // the end are not played.
        while (next < events.size() && events[next].frame <= pos) {
            const TimedEvent& e = events[next++];
            if (e.kind == 2)
                fluid_synth_noteon(synth.get(), e.channel, e.a, e.b);
            else if (e.kind == 0)
                fluid_synth_noteoff(synth.get(), e.channel, e.a);
            else
                fluid_synth_cc(synth.get(), e.channel, e.a, e.b);
        }
        long long until = total;
        if (next < events.size()) until = std::min(until, events[next].frame);
        // Events up to pos have been consumed, so the next one lies later and len stays within
        // 1..4096.
        const int len = static_cast<int>(std::min<long long>(until - pos, block));
        if (len <= 0) continue;
        for (auto& v : bufs) std::fill(v.begin(), v.begin() + len, 0.f);
        for (size_t i = 0; i < dry.size(); ++i) dry[i] = bufs[i].data();
        for (size_t i = 0; i < fx.size(); ++i) fx[i] = bufs[dry.size() + i].data();
        fluid_synth_process(synth.get(), len, static_cast<int>(fx.size()), fx.data(), static_cast<int>(dry.size()),
                            dry.data());
        float* L = out->left.data() + pos;
        float* R = out->right.data() + pos;
        // Reverb is assigned, not added, as the first layer of this stretch, so it has to run
        // before the dry stems are summed in.
        for (int i = 0; i < len; ++i) {
            L[i] = fx[0][i];
            R[i] = fx[1][i];
        }
        // Held back because its level is judged against the energy of the whole song.
        std::copy(fx[2], fx[2] + len, chorusL.begin() + pos);
        std::copy(fx[3], fx[3] + len, chorusR.begin() + pos);
        for (int g = 0; g < kGroups; ++g) {
            if (!used[static_cast<size_t>(g)]) continue;
            const float* l = dry[static_cast<size_t>(2 * g)];
            const float* r = dry[static_cast<size_t>(2 * g + 1)];
            const StemFold& f = folds[static_cast<size_t>(g)];
            if (!f.fold) {
                for (int i = 0; i < len; ++i) L[i] += l[i], R[i] += r[i];
                continue;
            }
            const float* x = f.fromLeft ? l : r;
            for (int i = 0; i < len; ++i) {
                // Added on the left and subtracted on the right, so it drops out of L+R. With
                // l=0.4, r=-0.2, gains 1 and 0.5 and f.side 0.5, side is 0.15, L gains 0.55 and R
                // 0.05; their sum 0.6 is 1.5*0.4.
                const float side = f.side * 0.5f * (l[i] - r[i]);
                L[i] += f.gainL * x[i] + side;
                R[i] += f.gainR * x[i] - side;
            }
        }
        pos += len;
    }

    // The chorus return: several presets send to it at full level by their own settings,
    // and its two sides come out nearly opposite. It is rebuilt like a stem and kept
    // under the dry sound, so the song is not a wash of modulated copies.
    double sum = 0;
    StemStats ch;
    for (size_t i = 0; i < out->left.size(); ++i) {
        // The mix already contains the reverb return, so sum covers that as well as the dry stems.
        sum += out->left[i] * out->left[i] + out->right[i] * out->right[i];
        ch.ll += chorusL[i] * chorusL[i], ch.rr += chorusR[i] * chorusR[i], ch.lr += chorusL[i] * chorusR[i];
    }
    if (ch.ll + ch.rr > 0) {
        const StemFold f = PlanFold(ch);
        const double share = (ch.ll + ch.rr) / std::max(1e-9, sum);
        // Energy goes with the square of the gain, hence the root: a share of 1.4 gives a scale of
        // 0.5, which brings the energy down to 0.35. The fold plan stays valid because both sides
        // are scaled alike.
        const float scale = static_cast<float>(share > kChorusShare ? std::sqrt(kChorusShare / share) : 1.0);
        for (size_t i = 0; i < out->left.size(); ++i) {
            const float l = chorusL[i] * scale, r = chorusR[i] * scale;
            if (!f.fold) {
                out->left[i] += l, out->right[i] += r;
                continue;
            }
            const float x = f.fromLeft ? l : r, side = f.side * 0.5f * (l - r);
            out->left[i] += f.gainL * x + side;
            out->right[i] += f.gainR * x - side;
        }
        if (notes) {
            char b[160];
            // The percentage is the share before any lowering.
            std::snprintf(b, sizeof b, "; chorus return %.0f%% of the dry energy, corr %.2f%s", 100 * share,
                          ch.Correlation(), f.fold ? ", folded" : "");
            *notes += b;
            if (scale < 1) *notes += ", lowered";
        }
    }
    // Judged on the energy before the chorus was added; a song of zero length ends here too.
    if (sum <= 1e-6) {
        *error = "rendered audio is silent";
        return false;
    }
    // The last moments fade out (the final chord's tail).
    const size_t fade = static_cast<size_t>(sr * 0.8);
    const size_t n = out->left.size();
    // The gain falls in a straight line from 1 to 1/35280 at the last sample. A song shorter than
    // the fade starts below 1, at n/fade.
    for (size_t i = n > fade ? n - fade : 0; i < n; ++i) {
        const float g = static_cast<float>(n - i) / static_cast<float>(fade);
        out->left[i] *= g;
        out->right[i] *= g;
    }
    return true;
}

// Both channels must be equally long, as Frames() counts the left one. The encoder handle is
// closed on every path once it exists, and the file is not opened until the whole stream is in
// memory.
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
    // Reserves the first frame for the tag. Automatic ID3 output is turned off next, so nothing
    // comes ahead of that frame and the tag can later be copied to offset 0.
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        *error = "lame: bad parameters";
        return false;
    }
    std::vector<unsigned char> mp3;
    mp3.reserve(audio.Frames() / 5);
    // Ample for a chunk: LAME's documented worst case is 1.25 * 8192 + 7200 = 17440 bytes.
    std::vector<unsigned char> buf(1 << 16);
    const size_t chunk = 8192;
    for (size_t pos = 0; pos < audio.Frames(); pos += chunk) {
        const int len = static_cast<int>(std::min(chunk, audio.Frames() - pos));
        const int w = lame_encode_buffer_ieee_float(gf, audio.left.data() + pos, audio.right.data() + pos, len,
                                                    buf.data(), static_cast<int>(buf.size()));
        // Zero is a normal result, as LAME may hold samples back until a frame is full; negative
        // values are errors.
        if (w < 0) {
            lame_close(gf);
            *error = "lame: encoding failed (" + std::to_string(w) + ")";
            return false;
        }
        mp3.insert(mp3.end(), buf.begin(), buf.begin() + w);
    }
    // Drains the samples still held by the encoder. It must precede the tag request, since the tag
    // describes the finished stream.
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
    // Overwrites in place, so the stream keeps its length and the later frames their positions.
    std::copy(tag.begin(), tag.begin() + static_cast<long>(tagLen), mp3.begin());

    // The temporary file sits beside the target because a rename is atomic only within one
    // filesystem; the process id keeps parallel runs apart.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + tmp;
        return false;
    }
    const bool ok = std::fwrite(mp3.data(), 1, mp3.size(), f) == mp3.size();
    // fclose is tested first so the file is closed even after a short write, and so that late
    // write errors are noticed before the rename. On failure the temporary file is removed and an
    // existing file at path stays as it was.
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace songgen
