/*
 * Runs calibration rounds from start to result. Begin clears what the last round left and gives
 * the session a callback to Finished; Update polls the session for taps and clip time to drive the
 * counter, pulse and bar; Finished stores the outcome and brings the buttons back. Bind has to
 * come before Show, because it finds the widgets and adds the session they depend on.
 */
#include "screens/settings/CalibrationOverlay.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioManager.h"
#include "audio/LatencyCalibration.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

namespace {
constexpr const char* kName = "SettingPanel/Calibration";

// The text with its "{0}" replaced.
std::string Fill(std::string text, const std::string& value) {
    // Replaces the first "{0}" only, 3 being its length; a text without the mark comes back
    // unchanged.
    if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// Null when the node is missing or has no RectTransform, so Update checks pulse and fill before
// using them.
RectTransform* RectAt(Transform* root, const char* path) {
    GameObject* go = Node(root, path, kName);
    return go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
}
}  // namespace

std::string CalibrationOverlay::OffsetText(double seconds) {
    // Rounds to whole milliseconds: 0.0447 s becomes 45 and shows as "+45". A negative number
    // brings its own minus sign, and zero gets none.
    const long ms = std::lround(seconds * 1000.0);
    return Fill(Lang(TextId::Milliseconds), (ms > 0 ? "+" : "") + std::to_string(ms));
}

// Call once per overlay: a second call would add another session and a second set of click
// listeners.
void CalibrationOverlay::Bind(std::function<void()> onSaved) {
    onSaved_ = std::move(onSaved);
    Transform* r = gameObject()->transform();
    titleText = Widget<Text>(r, "BG/Title", kName);
    tipText = Widget<Text>(r, "BG/Tip", kName);
    countText = Widget<Text>(r, "BG/Count", kName);
    resultText = Widget<Text>(r, "BG/Result", kName);
    againBtn = Widget<Button>(r, "BG/AgainBtn", kName);
    doneBtn = Widget<Button>(r, "BG/DoneBtn", kName);
    closeBtn = Widget<Button>(r, "BG/CloseBtn", kName);
    againText = Widget<Text>(r, "BG/AgainBtn/Text", kName);
    doneText = Widget<Text>(r, "BG/DoneBtn/Text", kName);
    pulse = RectAt(r, "BG/Pulse");
    fill = RectAt(r, "BG/Progress/Fill");
    session_ = gameObject()->AddComponent<CalibrationSession>();
    if (againBtn) againBtn->onClick.AddListener([this] { Begin(); });
    if (doneBtn) doneBtn->onClick.AddListener([this] { Hide(); });
    if (closeBtn) closeBtn->onClick.AddListener([this] { Hide(); });
}

bool CalibrationOverlay::shown() const { return gameObject()->activeSelf(); }
bool CalibrationOverlay::running() const { return session_ && session_->running(); }

void CalibrationOverlay::Show() {
    gameObject()->SetActive(true);
    RefreshLanguage();
    Begin();
}

// SettingPanel::ClosePanel calls this even when the overlay is hidden, so it has to work with no
// round running.
void CalibrationOverlay::Hide() {
    if (session_) session_->Cancel();
    gameObject()->SetActive(false);
}

void CalibrationOverlay::Begin() {
    outcome_.reset();
    shownTaps_ = -1;
    pulseScale_ = 1;
    SetActive(againBtn, false);
    SetActive(doneBtn, false);
    SetText(resultText, "");
    ShowCount(0);
    if (session_) session_->Begin(AudioManager::Instance().audioSource.Get(), [this](auto r) { Finished(r); });
}

void CalibrationOverlay::Finished(std::optional<double> result) {
    // A result without a value still sets the outer optional, which is how RefreshLanguage tells
    // "too few taps" from "no round has ended yet".
    outcome_ = result;
    SetActive(againBtn, true);
    SetActive(doneBtn, true);
    // Writes the result line from outcome_, so it has to follow the assignment above.
    RefreshLanguage();
    if (result && onSaved_) onSaved_();
}

void CalibrationOverlay::ShowCount(int taps) {
    shownTaps_ = taps;
    SetText(countText, Fill(Lang(TextId::CalibrationTaps), std::to_string(taps)));
}

void CalibrationOverlay::RefreshLanguage() {
    SetText(titleText, Lang(TextId::Calibration));
    SetText(tipText, Lang(TextId::CalibrationTip));
    SetText(againText, Lang(TextId::CalibrationAgain));
    SetText(doneText, Lang(TextId::CalibrationDone));
    // shownTaps_ is -1 until the first round begins; the player sees 0 instead.
    ShowCount(std::max(0, shownTaps_));
    // Keeping the outcome lets a change of language write the result line again in the new
    // language.
    if (outcome_)
        SetText(resultText, *outcome_
                                ? Fill(Lang(TextId::CalibrationSaved), OffsetText(LatencyCalibration::SavedOffset()))
                                : Lang(TextId::CalibrationTooFew));
}

void CalibrationOverlay::Update() {
    if (!session_) return;
    const int taps = session_->taps().tapsCounted();
    if (taps != shownTaps_) {
        // Only a rising count pulses; a count that falls back for a new round does not.
        if (taps > shownTaps_ && shownTaps_ >= 0) pulseScale_ = 1.35f;  // answer the tap that counted
        ShowCount(taps);
    }
    // Shrinks by 2.5 a second, so a pulse from 1.35 is back at 1 after 0.14 s. Unscaled time keeps
    // this independent of the game's time scale.
    pulseScale_ = std::max(1.0f, pulseScale_ - 2.5f * Time::unscaledDeltaTime());
    if (pulse) pulse->SetLocalScale({pulseScale_, pulseScale_, 1});
    // After a finished round the bar stays full, even when there were too few taps; with no round
    // running and no outcome it is empty.
    const double progress = session_->running() ? session_->clipTime() / CalibrationSession::Length()
                            : outcome_          ? 1.0
                                                : 0.0;
    // The right anchor sets how far the bar reaches; the clamp keeps it inside its track if the
    // clip time passes the length.
    if (fill) fill->SetAnchorMax({static_cast<float>(std::clamp(progress, 0.0, 1.0)), 1});
}
