#pragma once
// The one wrapper around advertising: rewarded videos the player chooses to watch for a
// reward, and the banner at the bottom of some screens. Screens talk only to this class.
// It decides once at start whether ads are allowed on this device (tablets with little
// memory and the models of "Config/AdForbiddenModels" have none), initialises the
// mediation service 3 s after start, requests the banner and then the video, shows them on
// request, delivers a granted reward on the main thread in the frame after the grant, and
// reports each step to both analytics services.
//
// Lives on the scene object "Game/AdsManager" for the whole run. The service behind it is
// an AdMediationService: the desktop build's DesktopAdService unless one is installed.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/Delegate.h"
#include "frame/MonoSingleton.h"
#include "services/AdMediationService.h"

using OnHandleRewardCallBack = std::function<void()>;

class AdsManager : public MonoSingleton<AdsManager> {
public:
    static constexpr const char* kObjectName = "AdsManager";
    const char* TypeName() const override { return "AdsManager"; }

    // The wrapper (created with its scene object when the scene has none).
    static AdsManager& Instance() { return *MonoSingleton<AdsManager>::Instance(); }
    // Replaces the service and starts the wrapper over with it (tests): with `atOnce` ads
    // are allowed and the service is initialised and asked for its ads at once; otherwise
    // the start-up rules run again (device checks, the 3-second delay, the request
    // sequence). nullptr installs a fresh desktop service with the fill of --ads.
    static void Install(std::unique_ptr<AdMediationService> service, bool atOnce = true);
    static AdMediationService& Service();

    // Ids at the mediation service: build settings.
    std::string appId, rewardId, bannerId;
    float intervalTime = 3;
    OnHandleRewardCallBack rewardCallBack;
    OnHandleRewardCallBack closedCallBack;  // the open request's "closed early" (may be empty)
    std::atomic<bool> RewardState{false};
    bool bannerState = false;
    std::string loginEvent;
    bool ShowRewardState = false;
    std::string rewardParmas;
    float adWaitTime = 1;
    bool forbiddenState = false;
    std::string mobileDevice;

    // A rewarded video can be shown now.
    bool GetRewardAdReady();
    // Shows a rewarded video for the placement `eventName` ("revive&revive"); `callBack`
    // runs once the reward is granted. A later call before the grant replaces the earlier
    // callback. With ads off or no video ready: the "no video" notice (text 71), no reward.
    // `closedCallBack` (optional) runs instead when the video closes without its reward.
    void ShowRewardAd(OnHandleRewardCallBack callBack, const std::string& eventName,
                      OnHandleRewardCallBack closedCallBack = nullptr);
    // false shows the banner, true hides it.
    void HideBannerAd(bool state);
    // The death screen's count-down ran out (or the player declined): an open revive
    // request is dropped, its reward never delivered.
    void OnReviveTimeOut();

    // The device rules, decided once at start.
    struct DeviceFacts {
        bool isPad = false;
        int memoryMB = 0;
        std::string model;
    };
    static bool IsForbidden(const DeviceFacts& facts, const std::vector<std::string>& models);
    // The built-in list of models without ads (read once).
    static const std::vector<std::string>& ResourceLoadMobileModel();

    AdsManager() { wantsUpdate = true; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void RegisterComponent();

private:
    void InitService();
    void OnInitFinished(bool ok, const std::string& message);
    void RequestBanner();
    void RequestRewardVideo();
    void LoginEventReward(const std::string& name);
    void ReportAd(const std::string& what, const std::string& outcome);
    void ShowNoVideoTip();
    void StartOver(bool initialiseAtOnce);
    void RunStartRules();

    Delegate<std::string> rewardTypeListener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool started_ = false;
    bool rewardRequested_ = false, bannerRequested_ = false;
    bool reviveRequest_ = false;            // the open request is the death screen's revive
    std::atomic<bool> closedEarly_{false};  // the video closed without a grant; run closedCallBack
    static inline engine::Ptr<AdsManager> current_;
    static inline bool startAtOnce_ = false;
};
