#pragma once
// The home screen's music visualiser: a worker thread that turns the latest output
// spectrum into 16 band heights. The frame callback pushes a new spectrum in (at most every
// 0.03 s) and reads the bands out; the worker recomputes them every 10 ms while the screen
// is open and idles while it is closed, so the last heights stay. Both sides share the two
// buffers through `mutex_`; a band read may be one computation old.
//
// The worker starts with Start() and is stopped and joined by Stop() or the destructor, so
// it never outlives its owner (the home screen's view, which stops it at disposal).
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class MusicVisualiser {
public:
    static constexpr int kBins = 256;
    static constexpr int kBands = 16;
    using Spectrum = std::array<float, kBins>;
    using Bands = std::array<float, kBands>;
    // Spectrum bins per band, lowest band first (they consume bins 0 to 238).
    static constexpr std::array<int, kBands> sampleArr = {2, 4, 6, 8, 9, 10, 12, 14, 15, 16, 18, 20, 22, 25, 28, 30};

    MusicVisualiser();
    ~MusicVisualiser();
    MusicVisualiser(const MusicVisualiser&) = delete;
    MusicVisualiser& operator=(const MusicVisualiser&) = delete;

    // Band i = clamp(sum over its bins k of spectrum[k] * k, divided by the bins consumed so
    // far including this band's, times 10, to [0.1, 5]). The running divisor weighs the
    // higher bands down, as the authored visualiser is tuned for.
    static Bands Compute(const Spectrum& spectrum);

    void Start();
    // Stops the worker and waits for it; safe to call more than once.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    // Gates the worker (the screen's OpenState).
    void SetOpen(bool open) { open_.store(open); }
    bool IsOpen() const { return open_.load(); }

    void PushSpectrum(const Spectrum& s);
    Bands ReadBands() const;
    // Band computations done so far (tests and benchmarks).
    long Updates() const { return updates_.load(); }
    // Runs one computation on the calling thread under the lock, as the worker does.
    void UpdateOnce();

private:
    void Run();

    mutable std::mutex mutex_;  // guards spectrum_ and bands_
    Spectrum spectrum_{};
    Bands bands_{};
    std::atomic<bool> open_{false};
    std::atomic<long> updates_{0};

    std::mutex wakeMutex_;  // guards stop_ for the sleeping worker
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};
