// The mixer's output in a browser: Web Audio. The mixer runs on the main thread once per
// frame and keeps enough sound scheduled on the audio context to cover the longest recent
// frame (at least kMinAheadSeconds, at most kMaxAheadSeconds) as consecutive buffers (each starts exactly where the
// previous ends on the context's clock). The music clock is the position being heard: the context's time less its
// output latency, measured from where the current stretch of buffers started, and never past what was handed over. When
// the page could not feed the context in time (a long frame), the next buffer starts a new stretch a little later: the
// gap is silence and the clock holds still over it, so the beat never shifts. A context the browser keeps suspended
// until the player touches the page holds the clock at its start: a run waits for it.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/PulseOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"

// clang-format off
EM_JS(int, ZvAudioOpen, (int rate), {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    var ctx;
    try { ctx = new Ctx({sampleRate: rate, latencyHint: "interactive"}); } catch (e) { ctx = new Ctx(); }
    Module.zvAudio = ctx;
    // Browsers start a context only from a user gesture: resume on the first one.
    var resume = function() { if (ctx.state !== "running") ctx.resume(); };
    ["pointerdown", "touchstart", "keydown", "mousedown"].forEach(function(t) {
        document.addEventListener(t, resume, {capture: true});
    });
    resume();
    return ctx.sampleRate | 0;
});
EM_JS(int, ZvAudioRunning, (), { return Module.zvAudio && Module.zvAudio.state === "running" ? 1 : 0; });
EM_JS(double, ZvAudioTime, (), { return Module.zvAudio ? Module.zvAudio.currentTime : 0; });
EM_JS(double, ZvAudioLatency, (), {
    var c = Module.zvAudio;
    if (!c) return 0;
    return (c.outputLatency || 0) + (c.baseLatency || 0);
});
// Plays `frames` interleaved stereo frames at `ptr` from context time `when`. The wasm
// memory is shared, so samples are copied one by one (a shared view cannot be handed to
// Web Audio).
EM_JS(void, ZvAudioSchedule, (const float* ptr, int frames, double when), {
    var c = Module.zvAudio;
    var b = c.createBuffer(2, frames, c.sampleRate);
    var l = b.getChannelData(0), r = b.getChannelData(1);
    var base = ptr >> 2;
    for (var i = 0; i < frames; i++) { l[i] = HEAPF32[base + 2 * i]; r[i] = HEAPF32[base + 2 * i + 1]; }
    var s = c.createBufferSource();
    s.buffer = b;
    s.connect(c.destination);
    s.start(when);
});
EM_JS(void, ZvAudioClose, (), {
    if (Module.zvAudio) { Module.zvAudio.close(); Module.zvAudio = null; }
});
// clang-format on

namespace engine {

namespace {
constexpr double kMinAheadSeconds = 0.10;  // scheduled in front of the context's clock
constexpr double kMaxAheadSeconds = 0.50;
constexpr double kRestartLead = 0.03;  // a new stretch starts this far ahead of now
constexpr int kChunkFrames = 1024;

struct WebOutput {
    bool open = false;
    double nextStart = -1;          // context time where the next buffer starts
    double stretchTime = -1;        // context time where the current stretch started
    std::int64_t stretchFrame = 0;  // device frame at that time
    int underruns = 0;
    double latency = 0;
    double ahead = kMinAheadSeconds;
    double lastUpdate = -1;  // SteadyNow of the previous frame's update
    std::vector<float> buffer;
} web;
}  // namespace

// The sound server's stream has no place in a browser; the mixer only ever holds none.
PulseOutput::~PulseOutput() = default;

bool AudioSystem::OpenDevice() {
    const int rate = ZvAudioOpen(rate_);
    if (rate <= 0) {
        Log::Warning("audio: this browser has no Web Audio, using the null device");
        return false;
    }
    rate_ = rate;
    bufferFrames_ = kChunkFrames;
    driver_ = "webaudio";
    null_ = false;
    web = WebOutput{};
    web.open = true;
    web.buffer.resize(static_cast<std::size_t>(kChunkFrames) * 2);
    return true;
}

bool AudioSystem::OpenPulse(std::string*) { return false; }
bool AudioSystem::OpenSdl() { return false; }
void AudioSystem::SdlCallback(void*, unsigned char*, int) {}
void AudioSystem::UpdatePulseClock() {}
void AudioSystem::UpdateSdlClock() {}

void AudioSystem::UpdateDeviceClock() {
    clockStamp_ = SteadyNow();
    // Slow frames (a software-rendered canvas) need a longer schedule; it shrinks back
    // slowly once frames are quick again.
    if (web.lastUpdate >= 0) {
        const double gap = clockStamp_ - web.lastUpdate;
        web.ahead = std::clamp(std::max(web.ahead * 0.995, 1.5 * gap), kMinAheadSeconds, kMaxAheadSeconds);
    }
    web.lastUpdate = clockStamp_;
    if (!web.open || !ZvAudioRunning()) return;
    const double now = ZvAudioTime();
    web.latency = ZvAudioLatency();
    // Top up the schedule; a schedule that ran dry starts a new stretch.
    if (web.nextStart < 0 || web.nextStart < now) {
        if (web.nextStart >= 0) ++web.underruns;
        std::lock_guard lock(mutex_);
        web.nextStart = now + kRestartLead;
        web.stretchTime = web.nextStart;
        web.stretchFrame = framesMixed_;
    }
    while (web.nextStart < now + web.ahead) {
        {
            std::lock_guard lock(mutex_);
            std::fill(web.buffer.begin(), web.buffer.end(), 0.0f);
            Mix(web.buffer.data(), kChunkFrames, static_cast<double>(framesMixed_));
        }
        ZvAudioSchedule(web.buffer.data(), kChunkFrames, web.nextStart);
        web.nextStart += static_cast<double>(kChunkFrames) / rate_;
    }
    std::int64_t handed;
    {
        std::lock_guard lock(mutex_);
        handed = framesMixed_;
    }
    const double heard =
        static_cast<double>(web.stretchFrame) + std::max(0.0, (now - web.latency - web.stretchTime) * rate_);
    clock_ = std::max(clock_, std::min(heard, static_cast<double>(handed)));
}

int AudioSystem::underruns() const { return web.underruns; }

void AudioSystem::WriteReport() const {
    Report::Root()["audio"] = {{"device", driver_},
                               {"sampleRate", rate_},
                               {"bufferFrames", bufferFrames_},
                               {"outputLatencyMs", outputLatency() * 1000},
                               {"underruns", underruns()}};
}

void AudioSystem::CloseDevice() {
    if (!web.open) return;
    ZvAudioClose();
    web.open = false;
}

void AudioSystem::Shutdown() {
    WriteReport();
    CloseDevice();
}

double AudioSystem::outputLatency() const {
    if (null_) return 0.0;
    return web.latency;
}

}  // namespace engine
