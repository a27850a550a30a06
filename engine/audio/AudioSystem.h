#pragma once
// The mixer and its output device. One per process, started on first use (or by Start),
// registered with the frame loop as the "audio" subsystem.
//
// Devices:
//   - a PulseAudio stream (PulseOutput.h) when a sound server runs and SDL_AUDIODRIVER does
//     not ask for another driver: the server reports the position being heard, which the
//     clock follows directly;
//   - an SDL2 audio device (stereo float, 48 kHz asked, 512-frame buffers), mixed on SDL's
//     audio thread;
//   - the null device, used headless (and when no SDL device opens): nothing is heard, so
//     nothing is mixed as time passes. Each frame the clock advances by exactly the
//     simulated time that passed (x pitch), the voices' segments and one-shots follow it,
//     and runs repeat exactly. Only when the output is read back (GetOutputData, the
//     spectrum) are the last samples mixed, from where the clock says each voice is.
//
// The clock. Every voice maps "device frames played" to its clip position through a
// segment (position, device frame, pitch) that is re-based on play, seek, pause and pitch
// changes. The device's played-frame count is known exactly only at each callback; between
// callbacks the mixer estimates it from a monotonic timer: the slope of a least-squares
// line through the last half second of callbacks gives the device's real rate (SDL's dummy
// driver, for instance, runs 4 % fast), the last few callbacks give its offset, and the
// frame clock is damped toward that line (50 ms time constant), never stepping backwards
// and snapping only on an error above 50 ms; the device's output latency is then taken off,
// so that on every device the clock is the frame being heard. A voice started at device
// frame F keeps its start position until the clock reaches F: a device that starts slowly
// holds the music's time at its start instead of running ahead of the sound. The clock is
// sampled once per frame in PollEvents, so every read in one frame agrees.
//
// Threads: the main thread owns sources and the settings; SDL's audio thread runs Mix.
// They share voices, the callback stamps and the output ring under `mutex_`.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/FrameLoop.h"

namespace engine {

class AudioClip;
class AudioSource;
class PulseOutput;

enum class FFTWindow : int { Rectangular = 0, Triangle, Hamming, Hanning, Blackman, BlackmanHarris };

class AudioSystem : public Subsystem {
public:
    enum class Device : int { Auto = 0, Pulse, Sdl };
    struct Settings {
        bool nullDevice = false;  // headless runs always use the null device
        Device device = Device::Auto;
        // Sound server stream: audio queued ahead of the sink (about 40 ms: enough slack for
        // a late callback; the clock takes the latency off, so it never shifts the beat).
        int targetLatencyFrames = 1920;
        // Tests: the sound reaches the listener this many seconds later than the device says
        // (an output path the game cannot see, as a Bluetooth headset or a TV adds).
        double extraOutputDelay = 0;
        int sampleRate = 48000;
        int bufferFrames = 512;
        // The null device's clock: simulated time (Time::realtimeSinceStartup) when true,
        // the monotonic wall clock otherwise (a windowed run without a sound card).
        bool simulatedClock = true;
        // Device clock: seconds of callbacks the line is fitted to, and the time constant
        // of the pull toward it.
        double clockFitWindow = 0.5;
        double clockDamping = 0.05;
        // The line's offset from the last this many callbacks only (0: from all of the
        // window), so that a device whose pace wanders is followed sooner.
        int clockPhaseCallbacks = 3;
    };

    // The running mixer; starts one (null device when FrameLoop::headless()) if none runs.
    static AudioSystem& Get();
    static bool IsStarted() { return instance_ != nullptr; }
    // Starts the system (opens the output device) at the end of the first frame, once its
    // picture is drawn, unless something asks for it sooner: a sound server can take tens of
    // milliseconds to answer, and the first picture need not wait for it.
    static void StartAfterFirstFrame();
    // Starts (or restarts) with these settings; falls back to the null device if the SDL
    // device cannot be opened (logged as a warning).
    static AudioSystem& Start(const Settings& settings);
    // Closes the device and forgets every voice (sources keep their settings).
    static void Stop();

    ~AudioSystem() override;
    const char* Name() const override { return "audio"; }
    void PollEvents() override;  // samples the clock; the null device mixes here
    void LateUpdate() override;  // pushes sources' volume / pitch / loop / mute to the mix
    void Shutdown() override;

    bool isNullDevice() const { return null_; }
    int sampleRate() const { return rate_; }
    int bufferFrames() const { return bufferFrames_; }
    const std::string& driverName() const { return driver_; }
    // Time from a sample being mixed to it being heard (seconds): measured by the sound
    // server, estimated from the buffer size on SDL. Sources' times already have it taken
    // off; it is shown in the report.
    double outputLatency() const;
    // Times the output ran dry while playing (each an audible gap): counted by the sound
    // server; on SDL, callbacks that came later than the queued audio could cover.
    int underruns() const;
    // The source is playing and the first sample of its current play (or seek) has been
    // heard: a run whose music starts on a slow device waits for this.
    bool Heard(const AudioSource& source) const;
    // Writes the "audio" block of the session report (device, latency, underruns...).
    void WriteReport() const;
    // The same block for a session in which no sound was ever played (null device).
    static void WriteIdleReport();
    // Seconds of output played (the frame's smoothed device clock).
    double dspTime() const;

    // Spectrum of the mixed output, for visualisers: `count` bins (a power of two,
    // 64..8192) spread evenly from 0 Hz to half the sample rate, magnitudes of an FFT of the
    // last 2 x count output samples of `channel` (0 left, 1 right, -1 both averaged) under
    // `window`. A full-scale sine gives about 0.5 in its bin. Safe from any thread (the
    // home screen's visualiser reads it from its worker).
    void GetSpectrumData(float* samples, int count, int channel, FFTWindow window) const;
    // The last `count` output samples of a channel (up to 16384); any thread.
    void GetOutputData(float* samples, int count, int channel) const;

    // Diagnostics (benchmarks): the device frame at each callback and when it ran.
    struct CallbackStamp {
        double steadySeconds;
        std::int64_t frame;
    };
    void RecordCallbacks(bool on);
    std::vector<CallbackStamp> TakeCallbacks();
    // Diagnostics: the clock segment of a source's voice (clip seconds at a device frame).
    struct SegmentInfo {
        double position = 0, frame = 0, pitch = 1;
        bool pending = false;
    };
    SegmentInfo DebugSegment(const AudioSource& source) const;
    // Diagnostics (tests): the next real-time render call waits this long first, as an
    // audio thread the system did not run in time.
    void DebugStallMix(double seconds) { stallNext_.store(seconds); }
    // Diagnostics (tests): every voice stops where it is, as when the stream feeding it ends
    // (a decode error, a device gone): each source finds its clip stopped.
    void DebugEndStreams();
    // Diagnostics: device frames handed to the device so far.
    std::int64_t framesHandedOut() const;
    // Diagnostics: the device frame count the clock currently estimates (fractional).
    double clockFrames() const { return clock_; }
    // Diagnostics: the monotonic time (SteadyNow) at which the clock was last sampled.
    double clockSampleTime() const { return clockStamp_; }
    // Seconds on the monotonic clock the callbacks are stamped with.
    static double SteadyNow();

private:
    friend class AudioSource;
    struct Stream;
    struct Voice;
    enum class VoiceState : int { Stopped = 0, Playing, Paused };

    explicit AudioSystem(const Settings& settings);
    // Real devices (AudioDevice.cpp): the sound server first, then SDL; false (logged) when
    // neither opens.
    bool OpenDevice();
    bool OpenPulse(std::string* error);
    bool OpenSdl();
    void CloseDevice();
    static void SdlCallback(void* user, unsigned char* stream, int len);
    void UpdateDeviceClock();
    void UpdatePulseClock();
    // The artificial output delay of Settings::extraOutputDelay (audio thread).
    void DelayOutput(float* out, int frames);
    // Mixes `frames` frames into `out`; pending segments start at device frame `segStart`.
    void Mix(float* out, int frames, double segStart);
    // Null device: `frames` frames pass unheard. Segments and one-shots are brought up to
    // date as Mix would, without reading a sample.
    void AdvanceUnheard(std::int64_t frames, double segStart);
    // Null device: mixes the newest `count` output frames into the ring from the voices'
    // clock positions, unless they are there already. Under `mutex_`.
    void RenderRecent(int count) const;
    void UpdateSdlClock();
    double MapTime(const Voice& v, double frames) const;

    // Voices, used by AudioSource (main thread).
    int CreateVoice();
    void DestroyVoice(int id);
    void VoicePlay(int id, const std::shared_ptr<AudioClip>& clip, double fromTime, float pitch);
    void VoicePause(int id);
    void VoiceUnPause(int id);
    void VoiceStop(int id);
    void VoiceSetTime(int id, double t);
    void VoiceSetClip(int id, const std::shared_ptr<AudioClip>& clip);
    void VoiceParams(int id, float volume, float pitch, bool loop, bool mute);
    void VoiceOneShot(int id, const std::shared_ptr<AudioClip>& clip, float volumeScale);
    double VoiceTime(int id) const;
    bool VoiceIsPlaying(int id) const;
    bool VoiceIsPaused(int id) const;
    void RegisterSource(AudioSource* s);
    void UnregisterSource(AudioSource* s);

    static inline std::unique_ptr<AudioSystem> instance_;
    static constexpr std::size_t kStampKeep = 256;  // callbacks kept for the clock fit

    Settings settings_;
    bool null_ = true;
    int rate_ = 48000;
    int bufferFrames_ = 512;
    std::string driver_ = "null";
    std::uint32_t sdlDevice_ = 0;
    bool sdlAudioInit_ = false;
    std::unique_ptr<PulseOutput> pulse_;
    double pulseLatency_ = 0;   // seconds, as the server last reported it
    int sdlLateCallbacks_ = 0;  // under mutex_
    std::atomic<double> stallNext_{0};
    std::vector<float> delayLine_;  // extraOutputDelay frames, interleaved stereo
    std::size_t delayPos_ = 0;

    mutable std::mutex mutex_;  // guards voices_, stamps_, ring_, framesMixed_ (audio thread vs main)
    std::map<int, std::unique_ptr<Voice>> voices_;
    int nextVoice_ = 1;
    std::int64_t framesMixed_ = 0;       // device frames handed out so far
    std::vector<CallbackStamp> stamps_;  // recent callbacks (ring, newest last)
    bool recordAll_ = false;
    std::vector<CallbackStamp> recorded_;
    // Last kRingFrames output frames, interleaved stereo; on the null device filled only
    // when read (ringStale_: frames passed since).
    mutable std::vector<float> ring_;
    mutable std::size_t ringPos_ = 0;
    mutable bool ringStale_ = false;
    mutable int ringFilled_ = 0;  // newest frames the null device has mixed into the ring
    mutable std::vector<float> scratch_;

    // Main-thread clock state.
    double clock_ = 0;         // device frames, smoothed, monotonic
    double clockStamp_ = -1;   // steady seconds of the last clock update
    double rateEstimate_ = 0;  // device frames per second (measured)
    double nullStart_ = -1;    // null device: clock source at start
    std::vector<AudioSource*> sources_;
};

}  // namespace engine
