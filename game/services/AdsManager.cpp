/*
 * Runs advertising from start-up to reward. RunStartRules decides whether the device gets ads; if
 * so, timers lead to InitService, then the banner request, then the video request. ShowRewardAd
 * stores the caller's callbacks and starts a loaded video; the service's notifications only set
 * RewardState or closedEarly_ and report, and Update turns those flags into callbacks on a later
 * frame. Timers and notifications hold a copy of alive_ and do nothing once StartOver or OnDestroy
 * has cleared it. Install swaps the service and restarts this sequence.
 */
#include "services/AdsManager.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "core/GameOptions.h"
#include "core/ResettableGlobals.h"
#include "core/TextIds.h"
#include "data/LanguageListManager.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/tween/Timer.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "services/DesktopAdService.h"
#include "services/MetricsManager.h"
#include "services/TrackingManager.h"

using namespace engine;

namespace {
// A function-local static, so the slot exists whenever it is first asked for, whatever the order
// of static initialisation.
std::unique_ptr<AdMediationService>& ServiceSlot() {
    static std::unique_ptr<AdMediationService> s;
    return s;
}

void Track(const std::string& event, const std::string& params = {}) {
    if (params.empty())
        TrackingManager::Instance().Track(event);
    else
        TrackingManager::Instance().Track(event, params);
}

std::string InfoJson(const AdInfo& info) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : info) j[k] = v;
    return j.dump();
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char may hold for bytes above 127;
    // hence the cast.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

constexpr float kInitDelay = 3;          // seconds from start to the service's initialisation
constexpr int kPadMemoryLimitMB = 1126;  // a tablet with this much memory or less gets no ads
// Devices below this wait 3 s instead of 1 s between initialisation and the banner request.
constexpr int kSlowDeviceMemoryMB = 3072;
}  // namespace

AdMediationService& AdsManager::Service() {
    auto& s = ServiceSlot();
    // An empty slot is filled on first use, so callers get a service even when Install was never
    // called or was given nullptr.
    if (!s) s = std::make_unique<DesktopAdService>(DesktopAdService::FillFromName(GameOptions::Current().ads));
    return *s;
}

void AdsManager::Install(std::unique_ptr<AdMediationService> service, bool atOnce) {
    auto& s = ServiceSlot();
    // The old service is destroyed by the next assignment; it must drop its pending init
    // notification first.
    if (s) s->CancelInitNotification();
    s = std::move(service);
    Service();
    // The wrapper of the scene starts over now; one created later starts at once.
    if (AdsManager* a = current_.Get()) {
        a->StartOver(atOnce);
        if (!atOnce) a->RunStartRules();
    } else {
        // No wrapper exists yet, so the choice is kept for Start, which uses it up once.
        startAtOnce_ = atOnce;
    }
}

void AdsManager::StartOver(bool initialiseAtOnce) {
    rewardCallBack = closedCallBack = nullptr;
    RewardState = false;
    closedEarly_ = false;
    ShowRewardState = reviveRequest_ = false;
    bannerState = false;
    loginEvent.clear();
    // Each service is asked once for each kind of ad; clearing these lets the newly installed one
    // be asked too.
    rewardRequested_ = bannerRequested_ = false;
    *alive_ = false;  // pending steps of the earlier sequence do nothing
    // A fresh flag, not the old one set back to true: closures of the earlier sequence still share
    // the old one and must stay dead.
    alive_ = std::make_shared<bool>(true);
    if (!initialiseAtOnce) return;
    started_ = true;
    forbiddenState = false;
    Service().Initialize(appId, [](bool, const std::string&) {});
    RequestBanner();
    RequestRewardVideo();
}

// ---- device rules ----------------------------------------------------------------------

bool AdsManager::IsForbidden(const DeviceFacts& d, const std::vector<std::string>& models) {
    // The limit itself is included: a tablet with 1126 MB is refused, one with 1127 MB goes on to
    // the model check. Phones are judged by model alone.
    if (d.isPad && d.memoryMB <= kPadMemoryLimitMB) return true;
    // Models must match as a whole, ignoring case. Empty list entries are skipped, otherwise a
    // device that reports no model name would match them.
    const std::string model = Lower(d.model);
    return std::any_of(models.begin(), models.end(),
                       [&](const std::string& m) { return !m.empty() && Lower(m) == model; });
}

const std::vector<std::string>& AdsManager::ResourceLoadMobileModel() {
    static const std::vector<std::string> models = [] {
        std::vector<std::string> list;
        const nlohmann::json* j = Resources::LoadJson("Config/AdForbiddenModels");
        // A missing or malformed list is logged once and the empty result is kept for the run,
        // which leaves only the tablet rule in force.
        if (!j || !j->contains("models") || !(*j)["models"].is_array()) {
            Log::Error("cannot read the device list Config/AdForbiddenModels");
            return list;
        }
        for (const auto& m : (*j)["models"])
            if (m.is_string()) list.push_back(m.get<std::string>());
        return list;
    }();
    return models;
}

// ---- lifecycle ----------------------------------------------------------------------------

void AdsManager::Awake() {
    current_ = this;
    appId = ZIMVORA_AD_APP_ID;
    rewardId = ZIMVORA_AD_REWARD_ID;
    bannerId = ZIMVORA_AD_BANNER_ID;
    // The latest reward type is remembered and sent along with the click, show and grant events,
    // so it has to be broadcast before ShowRewardAd to appear in that request's click.
    rewardTypeListener_ =
        Delegate<std::string>(this, "reward type", [this](std::string p) { rewardParmas = std::move(p); });
    Messages::RewardType.Listen(rewardTypeListener_);
}

void AdsManager::Start() {
    if (started_) return;  // a test installed a service already
    if (startAtOnce_) {
        startAtOnce_ = false;
        StartOver(true);
        return;
    }
    RunStartRules();
}

void AdsManager::RunStartRules() {
    started_ = true;
    forbiddenState = false;
    const DeviceFacts facts{Device::isTablet(), Device::systemMemoryMB(), Device::deviceModel()};
    // Tested ahead of IsForbidden, which would give the same answer, so that the report names the
    // reason and the model list is not read. mobileDevice and adWaitTime keep their values here.
    if (facts.isPad && facts.memoryMB <= kPadMemoryLimitMB) {
        forbiddenState = true;
        Report::Append("ads", {{"t", Time::time()}, {"off", "tablet with little memory"}});
        return;
    }
    mobileDevice = facts.model;
    if (IsForbidden(facts, ResourceLoadMobileModel())) {
        forbiddenState = true;
        Report::Append("ads", {{"t", Time::time()}, {"off", "device " + mobileDevice}});
    }
    adWaitTime = facts.memoryMB < kSlowDeviceMemoryMB ? 3.0f : 1.0f;
    if (forbiddenState) return;
    // The flag is tested before `this` is touched, since the component may be gone when the timer
    // fires.
    Timers::Register(kInitDelay, [this, alive = alive_] {
        if (*alive) InitService();
    });
}

void AdsManager::InitService() {
    Track("ad_mediation_init", "device_Information=" + mobileDevice);
    auto& s = Service();
    // The player id and the loading mode are handed over before Initialize, so the service has
    // them when it starts.
    s.SetCustomMap({{"user_id", TrackingManager::Instance().GetDistinectId()}});
    s.EnableDelayedLoading(true);
    s.Initialize(appId, [this, alive = alive_](bool ok, const std::string& message) {
        if (*alive) OnInitFinished(ok, message);
    });
    // The request sequence: the banner after adWaitTime, the video two intervals later.
    Timers::Register(adWaitTime, [this, alive = alive_] {
        if (!*alive) return;
        RequestBanner();
        Timers::Register(2 * intervalTime, [this, alive] {
            if (*alive) RequestRewardVideo();
        });
    });
}

void AdsManager::OnInitFinished(bool ok, const std::string& message) {
    // A failure is only logged; the requests already on their timers are still sent.
    if (!ok) {
        Log::Error("ad mediation initialisation failed: " + message);
        return;
    }
    if (auto* m = MetricsManager::Instance())
        m->LoginEvent("ad_mediation_init_success", "ad_mediation_init_success", "1");
    Track("ad_mediation_init_success");
    Log::Info("ad mediation initialisation succeeded");  // a success is no error line
}

void AdsManager::OnDestroy() {
    *alive_ = false;
    Messages::RewardType.Unlisten(rewardTypeListener_);
    // Reads the slot directly, because Service() would create a desktop service during teardown if
    // there were none.
    if (ServiceSlot()) ServiceSlot()->CancelInitNotification();
}

// ---- requests ----------------------------------------------------------------------------

void AdsManager::RequestRewardVideo() {
    if (rewardRequested_) return;
    rewardRequested_ = true;
    if (auto* m = MetricsManager::Instance()) {
        m->LoginEvent("ad_reward_request_1st", "ad_reward_request_1st", 1);
        m->LoginEvent("ad_reward_request", "ad_reward_request_1st", 1);
    }
    Track("ad_reward_request");
    ReportAd("reward", "requested");
    // Notifications without a handler here stay empty. Calling an empty std::function throws, so a
    // service has to test each one before calling it.
    RewardedVideoListener l;
    auto alive = alive_;
    l.onLoaded = [this, alive](const std::string&, const AdInfo& info) {
        if (!*alive) return;
        Track("ad_reward_request_success");
        if (auto* m = MetricsManager::Instance())
            m->LoginEvent("ad_reward_request_success", "ad_reward_request_success", InfoJson(info));
        ReportAd("reward", "loaded");
    };
    l.onLoadFailed = [this, alive](const std::string&, const AdInfo& error) {
        if (!*alive) return;
        Track("ad_reward_request_fail", "error_message=" + InfoJson(error));
        if (auto* m = MetricsManager::Instance())
            m->LoginEvent("ad_reward_request_fail", "error_message", InfoJson(error));
        ReportAd("reward", "load failed");
    };
    l.onImpression = [this, alive](const std::string&, const AdInfo& info) {
        if (!*alive) return;
        LoginEventReward("ad_reward_show");
        Track("ad_reward_show", rewardParmas);
        // The revenue is left blank when the service sends no "ecpm".
        const auto e = info.find("ecpm");
        Track("ad_impression", "ad_type=reward&ad_revenue=" + (e == info.end() ? std::string() : e->second));
    };
    // The caller's reward is not run here, as this may be another thread; Update picks up the
    // flag.
    l.onRewarded = [this, alive](const std::string&, const AdInfo&) {
        if (!*alive) return;
        RewardState = true;
        LoginEventReward("ad_reward_given");
        Track("ad_reward_given", rewardParmas);
        ReportAd(loginEvent, "granted");
    };
    l.onClosed = [this, alive](const std::string&, const AdInfo&) {
        // Only a close that ends an open, ungranted request counts. RewardState is true while a
        // grant waits for Update, and ShowRewardState is false once it was delivered or dropped.
        if (!*alive || RewardState || !ShowRewardState) return;
        ReportAd(loginEvent, "closed");
        closedEarly_ = true;
    };
    Service().LoadRewardedVideo(rewardId, {"rewardVideo_userId", "rewardVideo_customData", {}, {}}, std::move(l));
}

void AdsManager::RequestBanner() {
    if (bannerRequested_) return;
    bannerRequested_ = true;
    BannerListener l;
    // Needs no `this`: Track is a free function, so the flag alone is captured.
    l.onImpression = [alive = alive_](const std::string&, const AdInfo& info) {
        if (!*alive) return;
        const auto e = info.find("ecpm");
        Track("ad_impression", "ad_type=banner&ad_revenue=" + (e == info.end() ? std::string() : e->second));
    };
    Service().LoadBanner(bannerId, BannerRequest{}, std::move(l));
}

// ---- showing -------------------------------------------------------------------------

bool AdsManager::GetRewardAdReady() { return !forbiddenState && Service().IsRewardedVideoReady(rewardId); }

void AdsManager::LoginEventReward(const std::string& name) {
    // Splits at the first '&': "revive&revive" gives reward_type "revive" and placement "revive".
    // A name without '&' sends nothing.
    const auto amp = loginEvent.find('&');
    if (amp == std::string::npos) return;
    if (auto* m = MetricsManager::Instance())
        m->LoginEvent(name, {MetricsParam("reward_type", loginEvent.substr(0, amp), 0),
                             MetricsParam("placement", loginEvent.substr(amp + 1), 0)});
}

void AdsManager::ShowRewardAd(OnHandleRewardCallBack callBack, const std::string& eventName,
                              OnHandleRewardCallBack closedCb) {
    // The click is tracked even if no video turns out to be ready, but not on a device without
    // ads.
    if (!forbiddenState) {
        rewardCallBack = std::move(callBack);
        closedCallBack = std::move(closedCb);
        closedEarly_ = false;
        loginEvent = eventName;
        LoginEventReward("ad_reward_click");
        Track("ad_reward_click", rewardParmas);
        if (Service().IsRewardedVideoReady(rewardId)) {
            // The request's state is complete before the service is called, because a notification
            // could arrive while the show call is still running. Clearing RewardState discards a
            // grant left over from a dropped request, which would otherwise pay out this one.
            ShowRewardState = true;
            reviveRequest_ = eventName.rfind("revive&", 0) == 0;
            RewardState = false;
            ReportAd(eventName, "shown");
            Service().ShowRewardedVideo(rewardId);
            return;
        }
    }
    // No video: the caller's reward is never granted, and nothing of this request waits
    // for a later grant (a video shown afterwards belongs to its own request).
    rewardCallBack = closedCallBack = nullptr;
    ShowRewardState = reviveRequest_ = false;
    ReportAd(eventName, forbiddenState ? "off" : "not ready");
    ShowNoVideoTip();
}

void AdsManager::ShowNoVideoTip() {
    UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
    Messages::Tip.BroadcastIfHeard(LanguageListManager::Instance().GetLanguageById(static_cast<int>(TextId::NoVideo)));
}

void AdsManager::Update() {
    // A grant without a callback, such as one from a dropped revive, pays nothing.
    if (RewardState && rewardCallBack) {
        RewardState = false;
        // The callback is moved out and the request cleared before the call, so that a callback
        // which opens another video does not have its new request wiped. Dropping closedCallBack
        // keeps one request from being both rewarded and closed early.
        auto cb = std::move(rewardCallBack);
        rewardCallBack = nullptr;
        closedCallBack = nullptr;
        ShowRewardState = reviveRequest_ = false;
        cb();
    }
    // exchange reads and clears the flag in one step and runs first, so an early close is used up
    // even when the caller gave no callback for it.
    if (closedEarly_.exchange(false) && closedCallBack) {
        auto cb = std::move(closedCallBack);
        closedCallBack = nullptr;
        cb();
    }
}

void AdsManager::OnReviveTimeOut() {
    // The death screen ended the run itself; a revive video still playing must neither
    // revive the finished run when it grants nor end it a second time.
    if (!ShowRewardState || !reviveRequest_) return;
    ShowRewardState = reviveRequest_ = false;
    // The video itself plays on. A later grant finds no callback, and a later close is ignored
    // because ShowRewardState is false.
    rewardCallBack = closedCallBack = nullptr;
    RewardState = false;
    ReportAd(loginEvent, "dropped: count-down over");
}

// ---- banner --------------------------------------------------------------------------

void AdsManager::HideBannerAd(bool state) {
    if (forbiddenState) return;
    auto& s = Service();
    const bool before = s.BannerVisible();
    if (!state) {
        // bannerState means the banner has been shown once, not that it is visible now; hiding
        // leaves it true. The first show needs a ready banner, and if it is not ready the next
        // call tries again. Later shows use DisplayBannerAgain.
        if (!bannerState) {
            bannerState = s.IsBannerReady(bannerId);
            if (bannerState) s.ShowBanner(bannerId);
        } else {
            s.DisplayBannerAgain(bannerId);
        }
    } else if (bannerState) {
        s.HideBanner(bannerId);
    }
    // Only a real change is reported, so screens may repeat the same request without filling the
    // report.
    if (s.BannerVisible() != before) ReportAd("banner", s.BannerVisible() ? "shown" : "hidden");
}

void AdsManager::ReportAd(const std::string& what, const std::string& outcome) {
    if (what == "banner")
        Report::Append("ads", {{"t", Time::time()}, {"banner", outcome}});
    else if (what == "reward")
        Report::Append("ads", {{"t", Time::time()}, {"video", outcome}});
    else
        Report::Append("ads", {{"t", Time::time()}, {"placement", what}, {"outcome", outcome}});
}

void AdsManager::RegisterComponent() {
    ComponentRegistry::Register("AdsManager",
                                [](GameObject& go, TemplateProps&) { return go.AddComponent<AdsManager>(); });
}

namespace {
// Registered during static initialisation. The reset passes nullptr with atOnce left at true, so a
// live wrapper starts over on a new desktop service and a later one starts without the delay.
const bool registered =
    ResettableGlobals::Add("AdService", ResettableGlobals::Phase::Last, [] { AdsManager::Install(nullptr); });
}  // namespace
