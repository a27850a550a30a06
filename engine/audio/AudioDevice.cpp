// The real output devices of the mixer: a PulseAudio stream, or SDL's audio device, and
// the clock that follows each.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/PulseOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"

namespace engine {

namespace {
constexpr double kSnapError = 0.050;  // seconds: a larger error is not smoothed away

// SDL_AUDIODRIVER names a driver other than the sound server's: the user (or a test) asked
// for SDL.
bool SdlDriverAsked() {
    const char* d = std::getenv("SDL_AUDIODRIVER");
    if (!d || !*d) return false;
    const std::string v = d;
    return v != "pulse" && v != "pulseaudio" && v != "pipewire";
}
}  // namespace

// False means no real device was opened, and the caller is left with the null one. Device::Auto
// tries PulseAudio first unless SDL_AUDIODRIVER names another driver, then goes on to SDL.
// Device::Pulse never falls through to SDL, and any other setting starts with SDL.
bool AudioSystem::OpenDevice() {
    std::string pulseError;
    const bool tryPulse = settings_.device == Device::Pulse || (settings_.device == Device::Auto && !SdlDriverAsked());
    if (tryPulse && OpenPulse(&pulseError)) return true;
    if (settings_.device == Device::Pulse) {
        Log::Warning("audio: no sound server stream (" + pulseError + "), using the null device");
        return false;
    }
    if (OpenSdl()) return true;
    Log::Warning(std::string("audio: no output device (") + SDL_GetError() + "), using the null device");
    return false;
}

bool AudioSystem::OpenPulse(std::string* error) {
    PulseOutput::Config c;
    c.sampleRate = rate_;
    // The floors keep tiny settings workable: a target of 1024 frames asks for 256 at a time,
    // while a target of 100 becomes 256 with requests of 64.
    c.targetLatencyFrames = std::max(256, settings_.targetLatencyFrames);
    c.requestFrames = std::max(64, c.targetLatencyFrames / 4);
    pulse_ = PulseOutput::Open(
        c,
        [this](float* out, int frames) {
            // exchange(0) takes the requested stall exactly once. The sleep comes before the lock,
            // so a stalled render thread does not also block the threads that need mutex_.
            if (const double stall = stallNext_.exchange(0); stall > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(stall));
            std::lock_guard lock(mutex_);
            Mix(out, frames, static_cast<double>(framesMixed_));
        },
        error);
    if (!pulse_) return false;
    bufferFrames_ = pulse_->bufferFrames();
    driver_ = "pulseaudio";
    null_ = false;
    return true;
}

void AudioSystem::UpdateDeviceClock() {
    if (pulse_)
        UpdatePulseClock();
    else
        UpdateSdlClock();
}

void AudioSystem::UpdatePulseClock() {
    clockStamp_ = SteadyNow();
    const PulseOutput::Position p = pulse_->Query();
    if (!p.valid) return;  // no timing yet: nothing has been heard
    pulseLatency_ = p.latency;
    std::int64_t handed;
    {
        // The lock is held only to copy the counter, which the render callback uses under the same
        // mutex.
        std::lock_guard lock(mutex_);
        handed = framesMixed_;
    }
    // The heard position is capped at what has been mixed, and the outer max keeps the clock from
    // stepping back: with clock_ at 48000, a reading of 47900 leaves it at 48000.
    clock_ = std::max(clock_, std::min(p.heardFrames, static_cast<double>(handed)));
}

int AudioSystem::underruns() const {
    if (pulse_) return pulse_->underruns();
    std::lock_guard lock(mutex_);
    return sdlLateCallbacks_;
}

void AudioSystem::WriteReport() const {
    nlohmann::ordered_json j = {{"device", driver_},
                                {"sampleRate", rate_},
                                {"bufferFrames", bufferFrames_},
                                {"outputLatencyMs", outputLatency() * 1000},
                                {"underruns", underruns()}};
    if (pulse_) {
        j["server"] = pulse_->serverName();
        j["threadPriority"] = pulse_->threadPriority();
        j["longestCallbackGapMs"] = pulse_->longestCallbackGap() * 1000;
    }
    Report::Root()["audio"] = std::move(j);
}

bool AudioSystem::OpenSdl() {
    // sdlAudioInit_ records that the audio subsystem was started here, so that closing does not
    // shut down one that other code had already started.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        sdlAudioInit_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames_);
    want.callback = &AudioSystem::SdlCallback;
    want.userdata = this;
    // Only the rate and buffer size may differ from the request. Format and channel count stay as
    // asked, with SDL converting if needed, so SdlCallback can rely on stereo floats.
    sdlDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (sdlDevice_ == 0) {
        if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioInit_ = false;
        return false;
    }
    // SDL opens a device paused. The real rate and buffer size are stored before it is unpaused,
    // because the callback reads both.
    rate_ = have.freq;
    bufferFrames_ = have.samples;
    const char* drv = SDL_GetCurrentAudioDriver();
    driver_ = drv ? drv : "sdl";
    null_ = false;
    SDL_PauseAudioDevice(sdlDevice_, 0);
    return true;
}

// Both outputs are stopped before the SDL subsystem is shut down. Handles and flags are cleared on
// the way, so a second call does nothing.
void AudioSystem::CloseDevice() {
    pulse_.reset();  // stops the stream's thread: no render call after this
    if (sdlDevice_) {
        SDL_CloseAudioDevice(sdlDevice_);  // waits for the callback to finish
        sdlDevice_ = 0;
    }
    if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioInit_ = false;
}

void AudioSystem::Shutdown() {
    // The report reads the live stream (server name, underruns, latency), so it has to be written
    // before CloseDevice resets it.
    WriteReport();
    CloseDevice();
}

// In seconds. With SDL, a 512-frame buffer at 48000 Hz gives 1024 / 48000, about 21 ms.
double AudioSystem::outputLatency() const {
    if (null_) return 0.0;
    if (pulse_) return pulseLatency_;
    // SDL keeps about one buffer queued besides the one being played.
    return 2.0 * bufferFrames_ / rate_;
}

void AudioSystem::SdlCallback(void* user, unsigned char* stream, int len) {
    auto* self = static_cast<AudioSystem*>(user);
    const int frames = len / static_cast<int>(sizeof(float) * 2);
    // The time is taken before waiting for the lock, so that contention does not shift the stamp
    // the clock is fitted to.
    const double now = SteadyNow();
    std::lock_guard lock(self->mutex_);
    // SDL queues one buffer besides the one playing: a callback later than two buffers
    // after the previous one found the device empty.
    if (!self->stamps_.empty() &&
        now - self->stamps_.back().steadySeconds > 2.0 * self->bufferFrames_ / self->rate_ + 0.002)
        ++self->sdlLateCallbacks_;
    const CallbackStamp stamp{now, self->framesMixed_};
    if (self->stamps_.size() >= kStampKeep) self->stamps_.erase(self->stamps_.begin());
    self->stamps_.push_back(stamp);
    if (self->recordAll_) self->recorded_.push_back(stamp);
    self->Mix(reinterpret_cast<float*>(stream), frames, static_cast<double>(self->framesMixed_));
}

// Estimates the frame being heard now: fits a line through recent callback stamps, extends it to
// the present, takes off the output latency, then moves clock_ smoothly towards the result.
void AudioSystem::UpdateSdlClock() {
    const double now = SteadyNow();
    std::vector<CallbackStamp> st;
    {
        std::lock_guard lock(mutex_);
        // The fit works on a copy, so the audio callback is not held up while it runs.
        st = stamps_;
    }
    if (st.empty()) {
        clockStamp_ = now;
        return;
    }
    const CallbackStamp last = st.back();
    // Least-squares line frame = a + b (t - last.t) through the recent callbacks.
    double a = static_cast<double>(last.frame), b = rateEstimate_;
    std::size_t first = st.size();
    while (first > 0 && last.steadySeconds - st[first - 1].steadySeconds <= settings_.clockFitWindow) --first;
    const std::size_t n = st.size() - first;
    // With fewer than four stamps, or less than 50 ms between first and last, the line simply runs
    // from the last stamp at the previous rate estimate.
    if (n >= 4 && last.steadySeconds - st[first].steadySeconds >= 0.05) {
        double st_ = 0, sf = 0, stt = 0, stf = 0;
        for (std::size_t i = first; i < st.size(); ++i) {
            // Measuring from the last stamp keeps the sums small and makes the line's value at x =
            // 0 the offset from last.frame.
            const double x = st[i].steadySeconds - last.steadySeconds;
            const double y = static_cast<double>(st[i].frame - last.frame);
            st_ += x;
            sf += y;
            stt += x * x;
            stf += x * y;
        }
        const double dn = static_cast<double>(n);
        const double den = dn * stt - st_ * st_;
        if (den > 1e-12) {
            const double slope = (dn * stf - st_ * sf) / den;
            // A slope outside half to twice the nominal rate (24000 to 96000 at 48 kHz) is taken
            // as a bad fit, and the fallback line stays.
            if (slope > 0.5 * rate_ && slope < 2.0 * rate_) {
                b = slope;
                // Four stamps 512 frames and 10.67 ms apart give a slope of 48000 and sums of
                // -3072 frames and -0.064 s, so the offset is 0 and the line passes through
                // last.frame.
                a = static_cast<double>(last.frame) + (sf - slope * st_) / dn;
                rateEstimate_ = slope;
                // The slope comes from the whole window, but the phase can come from the last k
                // callbacks alone: their mean distance from the sloped line replaces the fitted
                // offset. With k at 0, or not below n, the fitted offset stays.
                const std::size_t k = static_cast<std::size_t>(std::max(0, settings_.clockPhaseCallbacks));
                if (k > 0 && k < n) {
                    double off = 0;
                    for (std::size_t i = st.size() - k; i < st.size(); ++i)
                        off += static_cast<double>(st[i].frame - last.frame) -
                               slope * (st[i].steadySeconds - last.steadySeconds);
                    a = static_cast<double>(last.frame) + off / static_cast<double>(k);
                }
            }
        }
    }
    // The device cannot have played past what it was given; what it plays is heard after
    // the queue in front of it.
    double target = a + b * (now - last.steadySeconds);
    // With last.frame at 48000 and a 512-frame SDL buffer, the target stops at 48512, and taking
    // off two buffers of latency leaves 47488.
    target = std::min(target, static_cast<double>(last.frame + bufferFrames_));
    target -= outputLatency() * rate_;
    // A negative stamp means no update has happened yet, so there is nothing to smooth from.
    if (clockStamp_ < 0) {
        clock_ = std::max(clock_, target);
        clockStamp_ = now;
        return;
    }
    const double dt = std::max(0.0, now - clockStamp_);
    const double predicted = clock_ + dt * b;
    const double err = target - predicted;
    double next;
    // Only a target far ahead is jumped to (2400 frames at 48 kHz). Otherwise a share of the error
    // is closed that depends on elapsed time, not on update count: about 63% once dt equals
    // clockDamping.
    if (err > kSnapError * rate_)
        next = target;
    else
        next = predicted + err * (1.0 - std::exp(-dt / std::max(1e-3, settings_.clockDamping)));
    // When the target lies behind, the clock slows or waits rather than running backwards.
    clock_ = std::max(clock_, next);
    clockStamp_ = now;
}

}  // namespace engine
