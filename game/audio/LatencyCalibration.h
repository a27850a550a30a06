#pragma once
// Audio latency calibration: the player taps along to a metronome, and the median of the
// taps' offsets from the clicks becomes the saved audio offset, the time by which sound
// reaches this player later than the output device says (a Bluetooth headset, a TV's
// picture processing, a slow sound card). The run clock is the music's time less the
// offset, so judgement and visuals both line up with what the player hears; the offset can
// be nudged in 5 ms steps.
//
// The metronome is one clip with a click on every beat, so the click times are exact
// positions of the clip and a tap's offset is read from the music clock at the tap, with
// no scheduling error. The first clicks are a lead-in whose taps do not count; taps far
// from any click (more than 40 % of a beat) are ignored.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class LatencyCalibration {
public:
    static constexpr double kBeatPeriod = 0.75;  // 80 beats a minute: room for offsets up to the limit
    static constexpr int kLeadIn = 4;            // clicks before taps count
    static constexpr int kClicks = 16;           // 12 s in all
    static constexpr int kMinTaps = 6;           // fewer counted taps give no result
    static constexpr double kNudgeStep = 0.005;
    static constexpr double kLimit = 0.300;  // the offset stays within +-300 ms
    static constexpr const char* kStoreKey = "AudioOffsetMs";

    // The click track: kClicks clicks of 20 ms, kBeatPeriod apart, starting at 0, then one
    // silent beat.
    static std::shared_ptr<engine::AudioClip> MetronomeClip(int rate = 48000);
    static double ClickTime(int index) { return index * kBeatPeriod; }

    // Taps, as times of the metronome clip read from its (uncorrected) clock.
    void Begin() { offsets_.clear(); }
    // Returns whether the tap counted.
    bool Tap(double clipTime);
    int tapsCounted() const { return static_cast<int>(offsets_.size()); }
    // The median offset of the counted taps (seconds, later is positive), within the limit.
    std::optional<double> Result() const;
    // A tap's signed distance to the nearest click (seconds).
    static double OffsetFromClick(double clipTime);

    // The saved offset (seconds), read from the key-value store on first use.
    static double SavedOffset();
    // Saves it clamped to the limit and rounded to the millisecond; returns what was saved.
    static double SaveOffset(double seconds);
    // Moves the saved offset by `steps` x 5 ms; returns the new value.
    static double Nudge(int steps);
    // The run clock for a music time: what the player hears at that moment.
    static double RunClock(double musicTime) { return musicTime - SavedOffset(); }
    // Tests: forget the cached value (the store is read again).
    static void ForgetCache();

private:
    std::vector<double> offsets_;
};

// Runs one calibration on a music source: plays the metronome, takes every pointer press
// as a tap, and when the last click has passed saves the result (if there is one) and
// calls `onDone` with it. The source is handed back as it was found (its clip, position,
// loop, pitch and playing state) when the session ends or is cancelled, so a song readied
// for a run or the menu music carries on after calibrating.
class CalibrationSession : public engine::Component {
public:
    CalibrationSession() { wantsUpdate = true; }
    const char* TypeName() const override { return "CalibrationSession"; }
    void Begin(engine::AudioSource* music, std::function<void(std::optional<double>)> onDone);
    void Cancel();
    bool running() const { return running_; }
    const LatencyCalibration& taps() const { return calibration_; }
    // The metronome's position (seconds), 0 when not running.
    double clipTime() const;
    // How long a session runs: the last click and its tap window.
    static double Length() {
        return LatencyCalibration::ClickTime(LatencyCalibration::kClicks - 1) + 0.45 * LatencyCalibration::kBeatPeriod;
    }
    void Update() override;
    void OnDestroy() override;

private:
    void Restore();
    struct Saved {
        std::shared_ptr<engine::AudioClip> clip;
        double time = 0;
        bool loop = false, playing = false;
        float pitch = 1;
    } saved_;
    engine::Ptr<engine::AudioSource> music_;
    std::function<void(std::optional<double>)> onDone_;
    LatencyCalibration calibration_;
    bool running_ = false;
};
