#include "audio/LatencyCalibration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/storage/KeyValueStore.h"

using namespace engine;

namespace {
std::optional<double> cached;
}

std::shared_ptr<AudioClip> LatencyCalibration::MetronomeClip(int rate) {
    const auto beat = static_cast<std::size_t>(std::llround(kBeatPeriod * rate));
    const std::size_t frames = beat * (kClicks + 1);
    std::vector<float> pcm(frames * 2, 0.0f);
    const auto clickLen = static_cast<std::size_t>(0.020 * rate);
    for (int k = 0; k < kClicks; ++k) {
        const std::size_t start = static_cast<std::size_t>(std::llround(ClickTime(k) * rate));
        // A 1.5 kHz tone with a sharp onset and an exponential decay: easy to tap to, and its
        // first sample is the click's time.
        for (std::size_t i = 0; i < clickLen && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const float v = static_cast<float>(0.6 * std::exp(-t / 0.005) * std::cos(2 * std::numbers::pi * 1500 * t));
            pcm[(start + i) * 2] = pcm[(start + i) * 2 + 1] = v;
        }
    }
    return std::make_shared<AudioClip>("metronome", rate, std::move(pcm));
}

double LatencyCalibration::OffsetFromClick(double clipTime) {
    return clipTime - std::round(clipTime / kBeatPeriod) * kBeatPeriod;
}

bool LatencyCalibration::Tap(double clipTime) {
    const auto nearest = static_cast<int>(std::lround(clipTime / kBeatPeriod));
    if (nearest < kLeadIn || nearest >= kClicks) return false;
    const double off = OffsetFromClick(clipTime);
    if (std::abs(off) > 0.4 * kBeatPeriod) return false;
    offsets_.push_back(off);
    return true;
}

std::optional<double> LatencyCalibration::Result() const {
    if (tapsCounted() < kMinTaps) return std::nullopt;
    std::vector<double> v = offsets_;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    return std::clamp(median, -kLimit, kLimit);
}

double LatencyCalibration::SavedOffset() {
    if (!cached) {
        const double ms = static_cast<double>(KeyValueStore::Shared().GetInt(kStoreKey, 0));
        cached = std::clamp(ms / 1000.0, -kLimit, kLimit);
    }
    return *cached;
}

double LatencyCalibration::SaveOffset(double seconds) {
    const double ms = std::round(std::clamp(seconds, -kLimit, kLimit) * 1000.0);
    if (!KeyValueStore::Shared().SetInt(kStoreKey, static_cast<std::int64_t>(ms)))
        Log::Warning("calibration: cannot save the audio offset: " + KeyValueStore::Shared().lastError());
    cached = ms / 1000.0;
    return *cached;
}

double LatencyCalibration::Nudge(int steps) { return SaveOffset(SavedOffset() + steps * kNudgeStep); }

void LatencyCalibration::ForgetCache() { cached.reset(); }

// ---- the session ----

void CalibrationSession::Begin(AudioSource* music, std::function<void(std::optional<double>)> onDone) {
    music_ = music;
    onDone_ = std::move(onDone);
    calibration_.Begin();
    running_ = music_ != nullptr;
    if (!music_) return;
    music_->Stop();
    music_->clip = LatencyCalibration::MetronomeClip();
    music_->loop = false;
    music_->pitch = 1;
    music_->time = 0;
    music_->Play();
}

void CalibrationSession::Cancel() {
    if (running_ && music_) music_->Stop();
    running_ = false;
}

void CalibrationSession::Update() {
    if (!running_ || !music_) return;
    const double t = music_->GetTime();
    if (Input::GetMouseButtonDown(0)) calibration_.Tap(t);
    const bool pastLast =
        t >= LatencyCalibration::ClickTime(LatencyCalibration::kClicks - 1) + 0.45 * LatencyCalibration::kBeatPeriod;
    if (!pastLast && music_->isPlaying) return;
    running_ = false;
    music_->Stop();
    const auto result = calibration_.Result();
    if (result)
        LatencyCalibration::SaveOffset(*result);
    else
        Log::Info("calibration: too few taps near the clicks; the audio offset is unchanged");
    if (onDone_) onDone_(result);
}
