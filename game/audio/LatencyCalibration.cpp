/*
 * Measures how late the player hears sound and keeps the result as a saved offset.
 * CalibrationSession borrows the music source, plays a generated click track and feeds each press
 * to LatencyCalibration, which collects the distances to the clicks. When the track is over the
 * session hands the source back, takes the median, saves it and reports it. The saved value is
 * cached for the whole process, so the store is read once until ForgetCache.
 */
#include "audio/LatencyCalibration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/storage/KeyValueStore.h"

using namespace engine;

namespace {
// Empty means not read yet; 0 is a valid offset and cannot serve as that mark.
std::optional<double> cached;
}

std::shared_ptr<AudioClip> LatencyCalibration::MetronomeClip(int rate) {
    const auto beat = static_cast<std::size_t>(std::llround(kBeatPeriod * rate));
    // At 48000 Hz a beat is 36000 frames, so 17 beats make 612000 frames, or 12.75 s.
    const std::size_t frames = beat * (kClicks + 1);
    std::vector<float> pcm(frames * 2, 0.0f);
    const auto clickLen = static_cast<std::size_t>(0.020 * rate);
    for (int k = 0; k < kClicks; ++k) {
        const std::size_t start = static_cast<std::size_t>(std::llround(ClickTime(k) * rate));
        // A 1.5 kHz tone with a sharp onset and an exponential decay: easy to tap to, and its
        // first sample is the click's time.
        for (std::size_t i = 0; i < clickLen && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            // The cosine starts at its peak, so the loudest sample (0.6) lies exactly on the click
            // time; a sine would start at 0. After 20 ms the decay leaves about 0.01, so the
            // cut-off makes no second click.
            const float v = static_cast<float>(0.6 * std::exp(-t / 0.005) * std::cos(2 * std::numbers::pi * 1500 * t));
            pcm[(start + i) * 2] = pcm[(start + i) * 2 + 1] = v;
        }
    }
    return std::make_shared<AudioClip>("metronome", rate, std::move(pcm));
}

double LatencyCalibration::OffsetFromClick(double clipTime) {
    // 3.10 s is nearest to click 4 at 3.00 and gives +0.10; 2.90 gives -0.10.
    return clipTime - std::round(clipTime / kBeatPeriod) * kBeatPeriod;
}

bool LatencyCalibration::Tap(double clipTime) {
    const auto nearest = static_cast<int>(std::lround(clipTime / kBeatPeriod));
    // Clicks 4 to 15 count. A tap at 2.60 belongs to click 3, still in the lead-in.
    if (nearest < kLeadIn || nearest >= kClicks) return false;
    const double off = OffsetFromClick(clipTime);
    // The window is 0.3 s, the same as kLimit. A tap at 3.35 is 0.35 s from click 4 and is
    // refused.
    if (std::abs(off) > 0.4 * kBeatPeriod) return false;
    offsets_.push_back(off);
    return true;
}

std::optional<double> LatencyCalibration::Result() const {
    if (tapsCounted() < kMinTaps) return std::nullopt;
    std::vector<double> v = offsets_;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // The median keeps one stray tap from shifting the result. With an even count the middle two
    // are averaged: 0.04, 0.05, 0.06, 0.08, 0.09, 0.30 gives 0.07.
    const double median = n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    return std::clamp(median, -kLimit, kLimit);
}

double LatencyCalibration::SavedOffset() {
    if (!cached) {
        const double ms = static_cast<double>(KeyValueStore::Shared().GetInt(kStoreKey, 0));
        // The clamp also covers values already in the store: 450 ms reads as 0.3.
        cached = std::clamp(ms / 1000.0, -kLimit, kLimit);
    }
    return *cached;
}

double LatencyCalibration::SaveOffset(double seconds) {
    const double ms = std::round(std::clamp(seconds, -kLimit, kLimit) * 1000.0);
    if (!KeyValueStore::Shared().SetInt(kStoreKey, static_cast<std::int64_t>(ms)))
        Log::Warning("calibration: cannot save the audio offset: " + KeyValueStore::Shared().lastError());
    // Cached even if the store refused the write, so the new offset still holds for this process.
    // An input of 0.0834 is kept as 0.083.
    cached = ms / 1000.0;
    return *cached;
}

double LatencyCalibration::Nudge(int steps) { return SaveOffset(SavedOffset() + steps * kNudgeStep); }

void LatencyCalibration::ForgetCache() { cached.reset(); }

// ---- the session ----

void CalibrationSession::Begin(AudioSource* music, std::function<void(std::optional<double>)> onDone) {
    // A running session must give the source back first, or the metronome would be saved below as
    // the player's music.
    if (running_) Cancel();
    music_ = music;
    onDone_ = std::move(onDone);
    calibration_.Begin();
    running_ = music != nullptr;
    if (!music) return;
    // Saved before Stop and the clip change, which alter position and playing state.
    saved_.clip = music->clip;
    saved_.time = music->GetTime();
    saved_.loop = music->loop;
    saved_.playing = music->isPlaying;
    saved_.pitch = music->pitch;
    music->Stop();
    music->clip = LatencyCalibration::MetronomeClip();
    music->loop = false;
    // At pitch 1 clip seconds equal real seconds, which Update relies on when it subtracts a
    // press's age.
    music->pitch = 1;
    music->time = 0;
    music->Play();
}

double CalibrationSession::clipTime() const {
    AudioSource* m = music_.Get();
    return running_ && m ? m->GetTime() : 0.0;
}

void CalibrationSession::Restore() {
    AudioSource* m = music_.Get();
    if (!m) return;
    m->Stop();
    m->clip = saved_.clip;
    m->loop = saved_.loop;
    m->pitch = saved_.pitch;
    // Set after the clip, because assigning a clip rewinds the source.
    m->time = static_cast<float>(saved_.time);
    if (saved_.playing && saved_.clip) m->Play();
    saved_ = {};
}

void CalibrationSession::Cancel() {
    if (!running_) return;
    // A cancelled session saves nothing and does not call onDone_.
    running_ = false;
    Restore();
}

void CalibrationSession::OnDestroy() { Cancel(); }

void CalibrationSession::Update() {
    AudioSource* m = music_.Get();
    if (!running_) return;
    if (!m) {
        running_ = false;  // the source went with its scene
        return;
    }
    const double t = m->GetTime();
    if (Input::GetMouseButtonDown(0)) {
        // The tap is read at the moment the finger went down (its event's time stamp), as a
        // run judges its landings, not at this frame: the frame's own delay is no part of
        // the offset.
        const double press = Input::PrimaryPressTime();
        // A negative press time means none is known and counts as no delay. With the clock at 3.12
        // and a press 0.02 s ago, the tap is at 3.10.
        const double ago = press >= 0 ? std::clamp(Time::realtimeSinceStartup() - press, 0.0, 0.25) : 0.0;
        calibration_.Tap(t - ago);
    }
    // Ends at 11.25 + 0.3375 = 11.5875 s, past the last click's 0.3 s window, or earlier if the
    // source stops. The tap above is taken first, so one in the final frame counts.
    if (t < Length() && m->isPlaying) return;
    running_ = false;
    Restore();
    const auto result = calibration_.Result();
    if (result)
        LatencyCalibration::SaveOffset(*result);
    else
        Log::Info("calibration: too few taps near the clicks; the audio offset is unchanged");
    // Called last, when the music is back and the offset saved; too few taps pass an empty result.
    if (onDone_) onDone_(result);
}
