/*
 * Turns the pushed spectrum into band heights on a worker thread, under two locks that are never
 * held together. `wakeMutex_` covers the stop flag and the sleep in Run, `mutex_` the buffers that
 * UpdateOnce, PushSpectrum and ReadBands share.
 */
#include "screens/home/MusicVisualiser.h"

#include <algorithm>
#include <chrono>

MusicVisualiser::MusicVisualiser() { bands_.fill(0.1f); }

MusicVisualiser::~MusicVisualiser() { Stop(); }

MusicVisualiser::Bands MusicVisualiser::Compute(const Spectrum& spectrum) {
    Bands out{};
    int n = 0;
    for (int i = 0; i < kBands; ++i) {
        float sum = 0;
        const int end = n + sampleArr[static_cast<size_t>(i)];
        for (int k = n; k < end && k < kBins; ++k) sum += spectrum[static_cast<size_t>(k)] * static_cast<float>(k);
        // The same count is the next band's first bin and this band's divisor: band 0 takes bins 0
        // and 1 over 2, band 1 takes bins 2 to 5 over 6.
        n = end;
        out[static_cast<size_t>(i)] = std::clamp(sum / static_cast<float>(n) * 10.0f, 0.1f, 5.0f);
    }
    return out;
}

void MusicVisualiser::Start() {
    // Assigning over a joinable std::thread would terminate the program.
    if (thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> g(wakeMutex_);
        stop_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void MusicVisualiser::Stop() {
    {
        std::lock_guard<std::mutex> g(wakeMutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void MusicVisualiser::PushSpectrum(const Spectrum& s) {
    std::lock_guard<std::mutex> g(mutex_);
    spectrum_ = s;
}

MusicVisualiser::Bands MusicVisualiser::ReadBands() const {
    std::lock_guard<std::mutex> g(mutex_);
    return bands_;
}

void MusicVisualiser::UpdateOnce() {
    {
        std::lock_guard<std::mutex> g(mutex_);
        bands_ = Compute(spectrum_);
    }
    updates_.fetch_add(1);
}

void MusicVisualiser::Run() {
    std::unique_lock<std::mutex> lk(wakeMutex_);
    while (!stop_) {
        // Sleeps 10 ms, but wakes at once when stopped.
        if (wake_.wait_for(lk, std::chrono::milliseconds(10), [this] { return stop_; })) break;
        if (!open_.load()) continue;
        // Released for the computation, so that Stop can set the flag without waiting for it.
        lk.unlock();
        UpdateOnce();
        lk.lock();
    }
}
