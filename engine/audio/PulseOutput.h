#pragma once
// A playback stream on a PulseAudio server (or anything that speaks its protocol, such as
// PipeWire's pulse service): the mixer's real-time output on Linux desktops.
//
// Unlike SDL's device, the server tells what has really been played: the stream's time is
// the position of the sample leaving the sink now (the server's read index less the sink's
// own latency), carried forward from the server's latest timing report (one is asked for
// every frame) only while that position is seen moving. The mixer's clock reads
// it once per frame, so every visual and every judgement follows what is heard, a dropout
// never shifts the beat, and the clock cannot pass what was handed over.
//
// Threads: the server connection runs on its own thread (PulseAudio's threaded main loop);
// the render callback is called there whenever the server wants more audio, with the
// stream's lock held. The thread asks for real-time scheduling on its first callback.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace engine {

class PulseOutput {
public:
    // Fills `frames` interleaved stereo float frames; called on the stream's thread.
    using Render = std::function<void(float* out, int frames)>;

    struct Config {
        int sampleRate = 48000;
        int targetLatencyFrames = 2048;  // the server keeps this much queued
        int requestFrames = 480;         // and asks for at least this much at a time
        std::string appName;             // empty: the program's title (AppIdentity)
        double connectTimeout = 2.0;     // seconds to wait for the server
    };

    // Connects and starts the stream; nullptr (and the reason) when no server answers.
    static std::unique_ptr<PulseOutput> Open(const Config& config, Render render, std::string* error);
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    struct Position {
        bool valid = false;      // the server has sent timing information
        double heardFrames = 0;  // stream frames played out of the sink so far
        double latency = 0;      // seconds from a sample being handed over to it being heard
    };
    // The stream's played position now (main thread; takes the stream's lock briefly),
    // and asks the server for a fresh timing report for the next call.
    Position Query();

    int sampleRate() const { return rate_; }
    int bufferFrames() const { return bufferFrames_; }
    const std::string& serverName() const { return server_; }
    // Times the server found the stream empty while playing (each an audible gap).
    int underruns() const { return underruns_.load(); }
    // The stream has started playing on the sink (its first sample has been heard).
    bool started() const { return started_.load(); }
    // What the stream's thread got when it asked for real-time scheduling.
    std::string threadPriority() const;
    // Longest gap between two render calls once the stream plays, in seconds.
    double longestCallbackGap() const { return longestGap_.load(); }

private:
    PulseOutput() = default;
    static void ContextState(pa_context* c, void* self);
    static void StreamState(pa_stream* s, void* self);
    static void StreamWrite(pa_stream* s, std::size_t bytes, void* self);
    static void StreamUnderflow(pa_stream* s, void* self);
    static void StreamStarted(pa_stream* s, void* self);
    void RaisePriority();
    void Close();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Render render_;
    int rate_ = 48000;
    int bufferFrames_ = 0;
    std::string server_;
    std::atomic<int> underruns_{0};
    std::atomic<bool> started_{false};
    std::atomic<int> priority_{0};  // 0 not asked, 1 real-time, 2 raised nice, 3 unchanged
    std::atomic<double> longestGap_{0};
    double lastCallback_ = -1;
    double lastReadFrames_ = -1;  // read index of the last distinct timing report
    bool moving_ = false;         // the read index moved between the last two reports
};

}  // namespace engine
