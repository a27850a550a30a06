#include "engine/platform/FramePacer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kProbeFrames = 30;  // frames measured before trusting vsync
}

void FramePacer::Configure(double refreshHz, bool vsyncAccepted) {
    if (!(refreshHz >= 20 && refreshHz <= 500)) refreshHz = 60;
    period_ = 1.0 / refreshHz;
    configured_ = true;
    vsync_ = vsyncAccepted;
    pacing_ = !vsyncAccepted;
    next_ = lastEnd_ = -1;
    probeFrames_ = 0;
    probeSum_ = 0;
    if (pacing_)
        Log::Info("window: vsync refused; frames paced to " + std::to_string(static_cast<int>(std::lround(refreshHz))) +
                  " Hz");
}

double FramePacer::EndFrame(double now) {
    if (!configured_) return 0;
    if (vsync_ && !pacing_ && lastEnd_ >= 0) {
        // Vsync accepted: it must hold frames near the refresh period, or it is not working.
        probeSum_ += now - lastEnd_;
        if (++probeFrames_ == kProbeFrames) {
            const double mean = probeSum_ / kProbeFrames;
            // Measured again over each next run of frames: the first ones (shaders compiling,
            // a large window) can be slower than the period with a swap that never waits, and
            // frames that get quicker later would then spin unpaced.
            probeFrames_ = 0;
            probeSum_ = 0;
            // A swap that waits holds frames to the period (or a multiple, when one is
            // late); a mean clearly below it is a swap that does not wait.
            if (mean < 0.85 * period_) {
                pacing_ = true;
                Log::Info("window: vsync has no effect (frames of " + std::to_string(mean * 1000).substr(0, 4) +
                          " ms); pacing frames to the display's refresh");
            }
        }
    }
    lastEnd_ = now;
    if (!pacing_) return 0;
    if (next_ < 0 || now > next_ + period_) next_ = now;  // first frame, or fell behind: new grid
    next_ += period_;
    return std::max(0.0, next_ - now);
}

void FramePacer::Record(double seconds, double at) {
    if (!(seconds >= 0)) return;
    const int b = std::min(kBuckets, static_cast<int>(seconds * 1e4));
    ++hist_[static_cast<std::size_t>(b)];
    ++count_;
    max_ = std::max(max_, seconds);
    if (slowest_.size() < kSlowest || seconds > slowest_.back().seconds) {
        const auto it =
            std::find_if(slowest_.begin(), slowest_.end(), [seconds](const Slow& s) { return seconds > s.seconds; });
        slowest_.insert(it, {seconds, at});
        if (slowest_.size() > kSlowest) slowest_.pop_back();
    }
}

double FramePacer::Percentile(double p) const {
    if (count_ == 0) return 0;
    const auto rank = static_cast<std::int64_t>(std::ceil(std::clamp(p, 0.0, 1.0) * static_cast<double>(count_)));
    std::int64_t seen = 0;
    for (int b = 0; b <= kBuckets; ++b) {
        seen += hist_[static_cast<std::size_t>(b)];
        if (seen >= std::max<std::int64_t>(1, rank)) return b >= kBuckets ? max_ : std::min(max_, (b + 1) * 1e-4);
    }
    return max_;
}

nlohmann::ordered_json FramePacer::ToJson() const {
    auto ms = [](double s) { return std::round(s * 1e4) / 10.0; };
    return {{"count", count_},
            {"paced", pacing_},
            {"targetMs", ms(period_)},
            {"p50Ms", ms(Percentile(0.5))},
            {"p90Ms", ms(Percentile(0.9))},
            {"p99Ms", ms(Percentile(0.99))},
            {"maxMs", ms(max_)},
            {"slowest", [&] {
                 auto list = nlohmann::ordered_json::array();
                 for (const Slow& s : slowest_) {
                     nlohmann::ordered_json e = {{"ms", ms(s.seconds)}};
                     if (s.at >= 0) e["t"] = std::round(s.at * 1e3) / 1e3;
                     list.push_back(std::move(e));
                 }
                 return list;
             }()}};
}

void FramePacer::Reset() { *this = FramePacer(); }

}  // namespace engine
