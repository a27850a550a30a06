/*
 * Plays what a render callback produces through a PulseAudio stream and works out which frame is
 * being heard. Open builds the event loop, the context and the stream in that order, and Close
 * takes them down in reverse once the loop's thread has stopped. In between, the server's write
 * requests drive StreamWrite on that thread, while Query turns the server's timing reports into a
 * position for its caller. Figures the callbacks leave for other threads are atomics, and calls on
 * the running stream are made under the loop's lock.
 */
#include "engine/audio/PulseOutput.h"

#include "engine/platform/AppIdentity.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace engine {

namespace {
// Seconds on a clock that does not jump when the system time is set; only differences between two
// readings mean anything.
double Steady() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
constexpr std::size_t kFrameBytes = 2 * sizeof(float);
}  // namespace

std::unique_ptr<PulseOutput> PulseOutput::Open(const Config& config, Render render, std::string* error) {
    // Leaving Open with the null result destroys out, whose Close releases whatever had been built
    // up to then.
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::unique_ptr<PulseOutput> out(new PulseOutput());
    out->render_ = std::move(render);
    out->rate_ = config.sampleRate > 0 ? config.sampleRate : 48000;
    out->loop_ = pa_threaded_mainloop_new();
    if (!out->loop_) return fail("cannot create the sound server's event loop");
    pa_proplist* props = pa_proplist_new();
    const std::string appName = config.appName.empty() ? AppIdentity::Get().title : config.appName;
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, appName.c_str());
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    out->context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(out->loop_), appName.c_str(), props);
    // The context took its own copy of the properties.
    pa_proplist_free(props);
    if (!out->context_) return fail("cannot create a sound server context");
    pa_context_set_state_callback(out->context_, &PulseOutput::ContextState, out.get());
    // No autospawn: a machine without a running server falls back to the next device at once.
    if (pa_context_connect(out->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail(std::string("no sound server: ") + pa_strerror(pa_context_errno(out->context_)));
    // Until the thread starts nothing else touches the context, so the calls above need no lock;
    // from here on the loop's thread uses it too.
    if (pa_threaded_mainloop_start(out->loop_) < 0) return fail("cannot start the sound server's event loop");

    // Wait for the connection, then for the stream, each within the time-out.
    const double deadline = Steady() + config.connectTimeout;
    // Both waits share the one deadline: with 2.0 seconds allowed, a connection that takes 1.5
    // leaves the stream about 0.5. The lock is let go during each sleep, or the loop's thread
    // could not make the progress being waited for.
    auto waitFor = [&](auto ready, auto failed) {
        pa_threaded_mainloop_lock(out->loop_);
        while (!ready() && !failed() && Steady() < deadline) {
            pa_threaded_mainloop_unlock(out->loop_);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pa_threaded_mainloop_lock(out->loop_);
        }
        // Tells which condition ended the loop: a failure or the time-out gives false.
        const bool ok = ready();
        pa_threaded_mainloop_unlock(out->loop_);
        return ok;
    };
    pa_context* ctx = out->context_;
    if (!waitFor([ctx] { return pa_context_get_state(ctx) == PA_CONTEXT_READY; },
                 [ctx] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx)); })) {
        std::string why = "no sound server answered";
        pa_threaded_mainloop_lock(out->loop_);
        if (pa_context_errno(ctx) != 0) why += std::string(" (") + pa_strerror(pa_context_errno(ctx)) + ")";
        pa_threaded_mainloop_unlock(out->loop_);
        return fail(why);
    }

    pa_threaded_mainloop_lock(out->loop_);
    if (const char* name = pa_context_get_server(ctx)) out->server_ = name;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.channels = 2;
    spec.rate = static_cast<std::uint32_t>(out->rate_);
    out->stream_ = pa_stream_new(ctx, "music", &spec, nullptr);
    if (!out->stream_) {
        // Unlock before returning: destroying out stops the loop, which waits for a thread that
        // may itself be waiting for this lock.
        pa_threaded_mainloop_unlock(out->loop_);
        return fail(std::string("cannot create a stream: ") + pa_strerror(pa_context_errno(ctx)));
    }
    // The callbacks are set before connecting, so the first write request finds its handler. They
    // hold the object's address, which stays the same when the unique_ptr passes to the caller.
    pa_stream_set_state_callback(out->stream_, &PulseOutput::StreamState, out.get());
    pa_stream_set_write_callback(out->stream_, &PulseOutput::StreamWrite, out.get());
    pa_stream_set_underflow_callback(out->stream_, &PulseOutput::StreamUnderflow, out.get());
    pa_stream_set_started_callback(out->stream_, &PulseOutput::StreamStarted, out.get());
    // A value of -1 leaves the choice to the server. With the default Config, tlength is 2048 * 8
    // = 16384 bytes and minreq is 480 * 8 = 3840.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(config.targetLatencyFrames * kFrameBytes);
    attr.prebuf = static_cast<std::uint32_t>(-1);  // start once the target is queued
    attr.minreq = static_cast<std::uint32_t>(config.requestFrames * kFrameBytes);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(out->stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        pa_threaded_mainloop_unlock(out->loop_);
        return fail(std::string("cannot start a stream: ") + pa_strerror(pa_context_errno(ctx)));
    }
    // Once unlocked, the loop's thread may call StreamWrite before Open has returned, so the
    // render callback must be usable from the moment it is passed in.
    pa_threaded_mainloop_unlock(out->loop_);
    pa_stream* st = out->stream_;
    if (!waitFor([st] { return pa_stream_get_state(st) == PA_STREAM_READY; },
                 [st] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(st)); }))
        return fail("the sound server did not accept the stream");
    // The server may grant another size than the one asked for, so the real target is read back.
    pa_threaded_mainloop_lock(out->loop_);
    if (const pa_buffer_attr* a = pa_stream_get_buffer_attr(st))
        out->bufferFrames_ = static_cast<int>(a->tlength / kFrameBytes);
    pa_threaded_mainloop_unlock(out->loop_);
    return out;
}

PulseOutput::~PulseOutput() { Close(); }

// Copes with a partly built object, since each pointer is tested, and with a second call, since
// each is cleared. It must not run on the loop's own thread, which cannot join itself.
void PulseOutput::Close() {
    if (loop_) pa_threaded_mainloop_stop(loop_);  // joins the thread: no callback runs after this
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

// Open polls both states itself, so the state callbacks have nothing to do.
void PulseOutput::ContextState(pa_context*, void*) {}
void PulseOutput::StreamState(pa_stream*, void*) {}

// Runs on the loop's thread with its lock held, so a slow render also holds up Query. One request
// may take several rounds, because the library can offer less memory than was asked for.
void PulseOutput::StreamWrite(pa_stream* s, std::size_t bytes, void* user) {
    auto* self = static_cast<PulseOutput*>(user);
    if (self->priority_.load() == 0) self->RaisePriority();
    const double now = Steady();
    // A negative lastCallback_ means there was no earlier call to measure from. Load and store can
    // be separate steps because only this thread writes longestGap_.
    if (self->started_.load() && self->lastCallback_ >= 0 && now - self->lastCallback_ > self->longestGap_.load())
        self->longestGap_.store(now - self->lastCallback_);
    self->lastCallback_ = now;
    while (bytes >= kFrameBytes) {
        void* data = nullptr;
        std::size_t n = bytes;
        if (pa_stream_begin_write(s, &data, &n) < 0 || !data) return;
        // The offered size may exceed the request or end inside a frame: 3845 bytes become 3845 /
        // 8 = 480 frames, or 3840 bytes.
        n = std::min(n, bytes) / kFrameBytes * kFrameBytes;
        if (n == 0) {
            // Memory obtained from pa_stream_begin_write has to be written or given back.
            pa_stream_cancel_write(s);
            return;
        }
        self->render_(static_cast<float*>(data), static_cast<int>(n / kFrameBytes));
        if (pa_stream_write(s, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= n;
    }
}

void PulseOutput::StreamUnderflow(pa_stream*, void* user) { static_cast<PulseOutput*>(user)->underruns_.fetch_add(1); }

void PulseOutput::StreamStarted(pa_stream*, void* user) { static_cast<PulseOutput*>(user)->started_.store(true); }

// Changes the calling thread, so it has to be called from the loop's thread. Each outcome stores a
// non-zero value, which keeps StreamWrite from asking again.
void PulseOutput::RaisePriority() {
    // A round-robin real-time slot when the system grants one (root, or an rtprio limit),
    // otherwise the highest nice value allowed; the mix is short, so this starves nothing.
    sched_param p{};
    p.sched_priority = std::min(10, sched_get_priority_max(SCHED_RR));
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &p) == 0) {
        priority_.store(1);
        return;
    }
    // Linux keeps a nice value per thread, so the kernel's thread id limits the change to this
    // one.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    priority_.store(setpriority(PRIO_PROCESS, tid, -11) == 0 ? 2 : 3);
}

std::string PulseOutput::threadPriority() const {
    switch (priority_.load()) {
        case 1:
            return "realtime";
        case 2:
            return "nice -11";
        case 3:
            return "normal";
        default:
            return "not started";
    }
}

PulseOutput::Position PulseOutput::Query() {
    Position p;
    if (!loop_ || !stream_) return p;
    pa_threaded_mainloop_lock(loop_);
    // From the server's last timing report: the sample leaving the sink then is the read
    // index less the sink's latency. It is carried forward by the report's age only while
    // the read index is seen moving: a suspended or stalled sink is not assumed to play
    // (PulseAudio's own interpolation runs on through a suspended sink and then stops
    // until the real position has caught up, seconds later).
    const pa_timing_info* ti = pa_stream_get_timing_info(stream_);
    if (ti && !ti->read_index_corrupt && ti->read_index >= 0) {
        // For example, at 48000 Hz a read index of 384000 bytes is 48000 frames; a sink latency of
        // 20000 us takes off 960, giving 47040. A report 5 ms old adds 240 while moving, so frame
        // 47280 is heard.
        const double readFrames = static_cast<double>(ti->read_index) / kFrameBytes;
        const double atReport = readFrames - static_cast<double>(ti->sink_usec) * rate_ / 1e6;
        // Seeing the same report twice says nothing about movement, so an equal index leaves
        // moving_ as it was. The first report only sets the base to compare with.
        if (readFrames != lastReadFrames_) {
            moving_ = lastReadFrames_ >= 0 && readFrames > lastReadFrames_;
            lastReadFrames_ = readFrames;
        }
        double ahead = 0;
        // The cap of 0.1 seconds, 4800 frames at 48000 Hz, bounds how far an old report can carry
        // the position.
        if (moving_ && ti->playing)
            ahead = std::min(0.1, static_cast<double>(pa_timeval_age(&ti->timestamp)) / 1e6) * rate_;
        p.valid = true;
        // Before the first sample leaves the sink, the latency can exceed what was read and make
        // the sum negative.
        p.heardFrames = std::max(0.0, atReport + ahead);
        const double written =
            ti->write_index_corrupt ? readFrames : static_cast<double>(ti->write_index) / kFrameBytes;
        p.latency = std::max(0.0, written - p.heardFrames) / rate_;
    }
    // The next frame reads a fresh report.
    if (pa_operation* op = pa_stream_update_timing_info(stream_, nullptr, nullptr)) pa_operation_unref(op);
    pa_threaded_mainloop_unlock(loop_);
    return p;
}

}  // namespace engine
