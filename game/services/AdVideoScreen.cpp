/*
 * Plays a timed clip on a UI layer and tells its owner by callback when it is seen, ended and
 * closed. Open builds the template, looks up its parts and draws the first frame; from then on
 * Update adds the frame time to elapsed_ and Animate derives the whole picture from that one
 * number. Reaching clipSeconds_ ends the clip, and a linger later Close runs, unless the button
 * called it earlier. closed_ is shared by Close and OnDestroy so that the close is reported once.
 * Parts missing from the template are skipped.
 */
#include "services/AdVideoScreen.h"

#include <cmath>

#include "core/AudioGameLinks.h"
#include "core/GameCommons.h"
#include "data/LanguageListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/GameTools.h"

using namespace engine;

namespace {
constexpr int kTitleText = 138, kTagText = 135, kCountText = 136, kDoneText = 137;
constexpr float kBeat = 0.625f;  // the soundtrack's beat (96 bpm would drag; this is 120 bpm at half notes)

std::string Words(int id) { return LanguageListManager::Instance().GetLanguageById(id); }

// Replaces the first "{0}" only; a text without it comes back unchanged.
std::string Fill(std::string text, int n) {
    const auto at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(n));
    return text;
}

template <class T>
T* At(Transform* root, const char* path) {
    Transform* t = root->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

// The owner sets its callbacks on the returned screen, so none is called from in here; onShown
// waits for the first Update. clipSeconds_ must be set before Animate, which divides by it.
// Returns null when the template cannot be instantiated.
AdVideoScreen* AdVideoScreen::Open(Transform* layer, float clipSeconds) {
    GameObject* go = Resources::Instantiate(kTemplate, layer);
    if (!go) return nullptr;
    go->SetName("AdVideo");  // scripts and tests find it by this name
    auto* screen = go->AddComponent<AdVideoScreen>();
    screen->clipSeconds_ = clipSeconds;
    screen->Find();
    screen->RefreshTexts();
    screen->Animate();
    // The soundtrack on the one-shot channel, at the player's volume.
    const std::shared_ptr<AudioClip> clip = AudioClip::LoadResource("Audio/adclip");
    if (clip && GameCommons::ShotSource) GameCommons::ShotSource->PlayOneShot(clip, AudioGameLinks::Volume());
    return screen;
}

void AdVideoScreen::Find() {
    Transform* r = transform();
    titleText_ = At<engine::Text>(r, "Clip/Title");
    tagText_ = At<engine::Text>(r, "Tag/Text");
    countText_ = At<engine::Text>(r, "Count/Text");
    doneText_ = At<engine::Text>(r, "Done");
    closeBtn_ = At<Button>(r, "CloseBtn");
    progress_ = At<Image>(r, "ProgressBack/Fill");
    rays_ = r->Find("Clip/Rays");
    glow_ = r->Find("Clip/Glow");
    ball_ = r->Find("Clip/Ball");
    // Numbering starts at 0 and the search stops at the first missing name, so a gap would cut off
    // the tiles behind it.
    for (int i = 0; Transform* t = r->Find("Clip/Track/T" + std::to_string(i)); ++i) tiles_.push_back(t);
    for (int i = 0; Transform* t = r->Find("Clip/Bars/B" + std::to_string(i)); ++i) bars_.push_back(t);
    if (closeBtn_) closeBtn_->onClick.AddListener([this] { Close(); });
}

void AdVideoScreen::RefreshTexts() {
    const std::string font = GameTools::LoadFont();
    if (UserDataCtrl::HasInstance())
        engine::Text::SetDefaultLanguage(GameTools::LanguageCode(UserDataCtrl::Instance().LanguageIndex()));
    for (engine::Text* t : {titleText_, tagText_, countText_, doneText_})
        if (t) t->SetFont(font);
    // The count-down text is not set here, because Animate writes it whenever the number changes.
    if (titleText_) titleText_->SetText(Words(kTitleText));
    if (tagText_) tagText_->SetText(Words(kTagText));
    if (doneText_) doneText_->SetText(Words(kDoneText));
}

// The clip is a pure function of its elapsed time, so a frame at time t always looks alike.
void AdVideoScreen::Animate() {
    const float t = elapsed_;
    const float kPi = 3.14159265f;
    if (rays_) rays_->SetLocalEulerAngles({0, 0, -t * 24});
    if (glow_) {
        const float pulse = 1 + 0.12f * std::sin(t * 2 * kPi / kBeat);
        glow_->SetLocalScale({pulse, pulse, 1});
    }
    // Tiles scroll down the screen and shrink with distance; the ball hops once per beat
    // from one tile to the next.
    const float scroll = std::fmod(t / kBeat, 1.0f);
    // During a beat scroll runs from 0 to 1 and each tile moves one place nearer. When it wraps,
    // tile i takes over where tile i+1 was: depth matches, and adding the beat number to i keeps
    // the sideways offset the same, so no jump shows. At depth 0 the scale is 1 and y is -260; at
    // depth 1 they are about 0.74 and -125.
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const float depth = static_cast<float>(i) - scroll;  // 0 nearest
        const float s = 1.0f / (1.0f + 0.35f * depth);
        const float x = 120.0f * std::sin((static_cast<float>(i) + std::floor(t / kBeat)) * 1.7f) * s;
        if (auto* rt = dynamic_cast<RectTransform*>(tiles_[i])) {
            rt->SetAnchoredPosition({x, -260 + 520 * (1 - s)});
            rt->SetLocalScale({s, s, 1});
        }
    }
    if (auto* rt = dynamic_cast<RectTransform*>(ball_)) {
        const float hop = std::sin(scroll * kPi);
        rt->SetAnchoredPosition({0, -200 + 260 * hop});
        // Widest at landing: hop 0 gives 1.15 wide by 0.85 high, hop 1 gives the plain shape.
        const float squash = 1 + 0.15f * (1 - hop) * (1 - hop);
        rt->SetLocalScale({squash, 2 - squash, 1});
    }
    for (size_t i = 0; i < bars_.size(); ++i) {
        if (auto* rt = dynamic_cast<RectTransform*>(bars_[i])) {
            const float f = static_cast<float>(i);
            // Heights stay between 50 and 240; every bar swings at its own speed, while the last
            // factor pulses all of them with the beat.
            const float h = 50 + 190 * std::fabs(std::sin(t * (3.1f + 0.7f * f) + f * 1.3f)) *
                                     (0.55f + 0.45f * std::fabs(std::sin(t * 2 * kPi / kBeat)));
            rt->SetSizeDelta({36, h});
        }
    }
    if (progress_) progress_->fillAmount = std::min(1.0f, t / clipSeconds_);
    if (!ended_) {
        // The small tolerance matches the end test in Update. With a 5 s clip, t = 0 shows 5 and t
        // = 1 shows 4. The frame that reaches the end still runs through here and yields 0, which
        // is why the text is held at 1 or more.
        const int left = static_cast<int>(std::ceil(clipSeconds_ - t - 1e-4f));
        if (left != shownCount_ && countText_) {
            shownCount_ = left;
            countText_->SetText(Fill(Words(kCountText), std::max(1, left)));
        }
    }
}

void AdVideoScreen::Update() {
    if (closed_) return;
    if (!shown_) {
        shown_ = true;
        if (onShown) onShown();
    }
    elapsed_ += Time::deltaTime();
    Animate();
    // The reward is reported here, before the linger, so closing during the "done" line no longer
    // costs it.
    if (!ended_ && elapsed_ >= clipSeconds_ - 1e-4f) {
        ended_ = true;
        endedAt_ = elapsed_;
        if (countText_) countText_->gameObject()->transform()->parent()->gameObject()->SetActive(false);
        if (doneText_) doneText_->gameObject()->SetActive(true);
        if (onEnded) onEnded();
    }
    if (ended_ && elapsed_ - endedAt_ >= kLingerSeconds) Close();
}

void AdVideoScreen::Close() {
    if (closed_) return;
    // Set before anything else runs, so a callback that calls Close again, or the OnDestroy that
    // follows, does not report a second time. The callback is moved to a local so that the call
    // does not depend on the member after Destroy.
    closed_ = true;
    auto closed = std::move(onClosed);
    onClosed = nullptr;
    Scene::Destroy(gameObject());
    if (closed) closed();
}

void AdVideoScreen::OnDestroy() {
    // Destroyed with the scene while playing: the service still hears that it closed.
    if (!closed_) {
        closed_ = true;
        if (onClosed) onClosed();
    }
}
