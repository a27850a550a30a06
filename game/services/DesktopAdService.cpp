/*
 * Simulates an ad service with timers and scene objects: loads finish on game timers, and results
 * go to the listener kept from the latest request. A rewarded video goes from loading to loaded,
 * is used up when its screen opens, and on closing starts the next load. The banner has one loaded
 * flag and one strip object that is shown and hidden. Initialize has to come first, since no load
 * starts until it has succeeded. Timer and video callbacks share alive_, which the destructor
 * clears, so a late callback does not touch a destroyed service.
 */
#include "services/DesktopAdService.h"

#include "data/LanguageListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Timer.h"
#include "engine/ui/Text.h"
#include "frame/GameTools.h"
#include "services/AdVideoScreen.h"

using namespace engine;

namespace {
constexpr int kBannerText = 139, kTagText = 135;

// The topmost UI layer, above every screen; the third screen layer when a scene has none.
Transform* AdLayer() {
    if (GameObject* g = GameObject::Find("Game/UIRoot/AdLayer")) return g->transform();
    if (GameObject* g = GameObject::Find("Game/UIRoot/ThirdLayer")) return g->transform();
    return nullptr;
}

// Runs f after the delay unless the service has been destroyed by then. The timer holds its own
// reference to the flag, so reading it stays valid after the service is gone; f itself may
// therefore capture a bare `this`.
void Later(float seconds, const std::shared_ptr<bool>& alive, std::function<void()> f) {
    Timers::Register(seconds, [alive, f = std::move(f)] {
        if (*alive) f();
    });
}
}  // namespace

DesktopAdService::Fill DesktopAdService::FillFromName(const std::string& name) {
    if (name == "none") return Fill::None;
    if (name == "off") return Fill::Off;
    return Fill::Ready;
}

DesktopAdService::~DesktopAdService() {
    *alive_ = false;
    // The screen's callbacks capture this service, so they are cleared before the screen is
    // destroyed.
    if (GameObject* s = screen_.Get()) {
        if (auto* v = s->GetComponent<AdVideoScreen>()) v->onShown = v->onEnded = v->onClosed = nullptr;
        Scene::Destroy(s);
    }
    if (GameObject* b = bannerStrip_.Get()) Scene::Destroy(b);
}

void DesktopAdService::Initialize(const std::string&, std::function<void(bool, const std::string&)> done) {
    initDone_ = std::make_shared<std::function<void(bool, const std::string&)>>(std::move(done));
    // The timer shares this function object with initDone_, so CancelInitNotification can empty it
    // while the timer is pending; the timer then finds nothing to call.
    auto notify = initDone_;
    // Fill::None still initialises; it fails later, at each load. The flag is set at once, so
    // loads may be requested before the notification arrives.
    const bool ok = fill_ != Fill::Off;
    initialised_ = ok;
    // The notification comes later, as from a service that starts on its own.
    Later(0, alive_, [notify, ok] {
        if (*notify) (*notify)(ok, ok ? "" : "no ad service on this device");
    });
}

void DesktopAdService::CancelInitNotification() {
    if (initDone_) *initDone_ = nullptr;
}

// ---- rewarded video ----------------------------------------------------------------

void DesktopAdService::LoadRewardedVideo(const std::string& unitId, const RewardedVideoExtras&,
                                         RewardedVideoListener listener) {
    rewardUnit_ = unitId;
    rewardListener_ = std::move(listener);
    LoadVideoNow();
}

void DesktopAdService::LoadVideoNow() {
    // At most one load runs at a time, and none starts while a loaded video is still unused.
    if (!initialised_ || videoLoading_ || videoLoaded_) return;
    videoLoading_ = true;
    // The timer reads the unit and listener when it fires, so a request made during the wait
    // receives the result of the load already running.
    Later(kLoadSeconds, alive_, [this] {
        videoLoading_ = false;
        if (fill_ == Fill::Ready) {
            videoLoaded_ = true;
            if (rewardListener_.onLoaded)
                rewardListener_.onLoaded(rewardUnit_, {{"network", "desktop"}, {"ecpm", "0"}});
        } else if (rewardListener_.onLoadFailed) {
            rewardListener_.onLoadFailed(rewardUnit_, {{"code", "204"}, {"message", "no fill"}});
        }
    });
}

bool DesktopAdService::IsRewardedVideoReady(const std::string& unitId) {
    // A video on screen blocks a second one, even if another were loaded.
    return initialised_ && videoLoaded_ && unitId == rewardUnit_ && !screen_.Get();
}

AdVideoScreen* DesktopAdService::Playing() const {
    GameObject* s = screen_.Get();
    return s ? s->GetComponent<AdVideoScreen>() : nullptr;
}

void DesktopAdService::ShowRewardedVideo(const std::string& unitId) {
    if (!IsRewardedVideoReady(unitId)) {
        if (rewardListener_.onShowFailed) rewardListener_.onShowFailed(unitId, {{"message", "no video ready"}});
        return;
    }
    Transform* layer = AdLayer();
    AdVideoScreen* v = layer ? AdVideoScreen::Open(layer, kClipSeconds) : nullptr;
    if (!v) {
        if (rewardListener_.onShowFailed)
            rewardListener_.onShowFailed(unitId, {{"message", "cannot build the video screen"}});
        return;
    }
    // Cleared only after the screen has opened, so a failed open above leaves the video ready for
    // another try.
    videoLoaded_ = false;  // this video is used up
    screen_ = v->gameObject();
    auto alive = alive_;
    v->onShown = [this, alive] {
        if (*alive && rewardListener_.onImpression) rewardListener_.onImpression(rewardUnit_, {{"ecpm", "0"}});
    };
    v->onEnded = [this, alive] {
        if (*alive && rewardListener_.onRewarded) rewardListener_.onRewarded(rewardUnit_, {{"ecpm", "0"}});
    };
    v->onClosed = [this, alive] {
        if (!*alive) return;
        // Cleared before the listener runs, so Playing() already returns null inside it.
        screen_ = nullptr;
        if (rewardListener_.onClosed) rewardListener_.onClosed(rewardUnit_, {});
        // If the listener has just requested a load itself, videoLoading_ is set and this call
        // does nothing.
        LoadVideoNow();  // the next video, as a mediation service keeps one ready
    };
}

// ---- banner -------------------------------------------------------------------------

void DesktopAdService::LoadBanner(const std::string& unitId, const BannerRequest&, BannerListener listener) {
    bannerUnit_ = unitId;
    bannerListener_ = std::move(listener);
    if (!initialised_) return;
    Later(kLoadSeconds, alive_, [this] {
        if (fill_ == Fill::Ready) {
            bannerLoaded_ = true;
            if (bannerListener_.onLoaded) bannerListener_.onLoaded(bannerUnit_, {{"network", "desktop"}});
        } else if (bannerListener_.onLoadFailed) {
            bannerListener_.onLoadFailed(bannerUnit_, {{"code", "204"}, {"message", "no fill"}});
        }
    });
}

bool DesktopAdService::IsBannerReady(const std::string& unitId) {
    return initialised_ && bannerLoaded_ && unitId == bannerUnit_;
}

void DesktopAdService::ShowBanner(const std::string& unitId) {
    // A banner already on screen is left alone, so repeated calls report no further impressions.
    if (!IsBannerReady(unitId) || bannerVisible_) return;
    SetBannerStrip(true);
    // Checked again because the strip cannot be built when the scene has no suitable layer; no
    // impression is reported then.
    if (bannerVisible_ && bannerListener_.onImpression) bannerListener_.onImpression(bannerUnit_, {{"ecpm", "0"}});
}

void DesktopAdService::HideBanner(const std::string&) { SetBannerStrip(false); }

// The strip is built on the first show and afterwards only switched on and off; it is built again
// if the object has gone.
void DesktopAdService::SetBannerStrip(bool visible) {
    GameObject* strip = bannerStrip_.Get();
    if (visible && !strip) {
        Transform* layer = AdLayer();
        strip = layer ? Resources::Instantiate("Panel/AdBanner", layer) : nullptr;
        if (!strip) return;
        strip->SetName("AdBanner");
        bannerStrip_ = strip;
    }
    if (strip && visible) {
        // Font and texts are set on every show, so a language changed while the banner was hidden
        // appears the next time.
        const std::string font = GameTools::LoadFont();
        for (const auto& [path, id] : {std::pair{"Text", kBannerText}, std::pair{"Tag/Text", kTagText}})
            if (Transform* t = strip->transform()->Find(path))
                if (auto* text = t->gameObject()->GetComponent<engine::Text>()) {
                    text->SetFont(font);
                    text->SetText(LanguageListManager::Instance().GetLanguageById(id));
                }
        // Under the video, over every screen.
        strip->transform()->SetAsFirstSibling();
    }
    if (strip) strip->SetActive(visible);
    bannerVisible_ = visible && strip;
}
