#pragma once
// Frame pacing and frame-time statistics of a windowed run.
//
// With vsync the buffer swap waits for the display, and the pacer only measures. When the
// driver refuses vsync (or accepts it and does not wait, as software rasterisers do), the
// pacer sleeps so that frames start on a steady grid at the display's refresh rate (60 Hz
// when unknown), instead of spinning as fast as the CPU allows. A frame that runs late
// moves the grid rather than causing a burst of frames to catch up.
//
// Every frame's duration goes into a histogram (0.1 ms steps up to 1 s); the session
// report's "frames" block gives the count and the 50th, 90th, 99th percentiles and maximum,
// and the slowest few frames with the game time they started at ("slowest"), so a stall can
// be traced to what the game was doing.
#include <array>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class FramePacer {
public:
    // `vsyncAccepted`: the swap-interval call succeeded.
    void Configure(double refreshHz, bool vsyncAccepted);
    // Called at the end of each frame with the monotonic time (seconds). Returns the time
    // to sleep before the next frame starts (0 when the swap paces the loop).
    double EndFrame(double now);
    bool pacing() const { return pacing_; }
    double period() const { return period_; }

    // Frame durations; `at` is the game time the frame started at (negative: unknown).
    void Record(double seconds, double at = -1);
    std::int64_t count() const { return count_; }
    double Percentile(double p) const;  // seconds, 0 <= p <= 1
    double Max() const { return max_; }
    nlohmann::ordered_json ToJson() const;
    void Reset();

private:
    static constexpr int kBuckets = 10000;  // 0.1 ms each
    double period_ = 1.0 / 60;
    bool configured_ = false, vsync_ = false, pacing_ = false;
    double next_ = -1;     // start of the next frame on the grid
    double lastEnd_ = -1;  // previous EndFrame
    int probeFrames_ = 0;  // frames measured to see whether vsync really waits
    double probeSum_ = 0;
    std::array<std::uint32_t, kBuckets + 1> hist_{};
    std::int64_t count_ = 0;
    double max_ = 0;
    struct Slow {
        double seconds, at;
    };
    static constexpr std::size_t kSlowest = 5;
    std::vector<Slow> slowest_;  // longest first
};

}  // namespace engine
