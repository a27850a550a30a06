#pragma once
// The ad mediation service as the game sees it: a library outside the game that loads,
// caches and shows rewarded videos and a banner by unit id, and reports each step through
// notifications. Every notification carries the unit id and a map of ad information (or,
// for a failure, an error map). AdsManager is its only caller; a mobile build installs a
// service backed by the platform's mediation library, the desktop build DesktopAdService.
// Notifications may arrive on any thread; AdsManager only records them there.
#include <functional>
#include <map>
#include <string>

using AdInfo = std::map<std::string, std::string>;
using AdNotification = std::function<void(const std::string& unitId, const AdInfo& info)>;

struct RewardedVideoListener {
    AdNotification onLoaded, onLoadFailed, onImpression, onShowFailed, onClicked, onClosed, onRewarded, onLayerFailed;
};

struct BannerListener {
    AdNotification onLoaded, onLoadFailed, onImpression, onShowFailed, onClicked, onClosed, onLayerFailed;
};

struct RewardedVideoExtras {
    std::string userId, customData;
    AdInfo custom, local;
};

struct BannerRequest {
    std::string position = "bottom-center";
    float offsetX = 0, offsetY = 0;
    int width = 320, height = 50;
    bool showAgainAfterClose = true;
    AdInfo custom, local;
};

class AdMediationService {
public:
    virtual ~AdMediationService() = default;

    // `done(ok, message)` when the service is ready (or could not start).
    virtual void Initialize(const std::string& appId,
                            std::function<void(bool ok, const std::string& message)> done) = 0;
    // Forgets the init-finished notification (the caller is going away).
    virtual void CancelInitNotification() = 0;
    virtual void SetCustomMap(const AdInfo& map) = 0;
    virtual void EnableDelayedLoading(bool on) = 0;

    virtual void LoadRewardedVideo(const std::string& unitId, const RewardedVideoExtras& extras,
                                   RewardedVideoListener listener) = 0;
    virtual bool IsRewardedVideoReady(const std::string& unitId) = 0;
    virtual void ShowRewardedVideo(const std::string& unitId) = 0;

    virtual void LoadBanner(const std::string& unitId, const BannerRequest& request, BannerListener listener) = 0;
    virtual bool IsBannerReady(const std::string& unitId) = 0;
    virtual void ShowBanner(const std::string& unitId) = 0;
    virtual void DisplayBannerAgain(const std::string& unitId) = 0;
    virtual void HideBanner(const std::string& unitId) = 0;
    // The banner is on screen now (what the player sees; the session report and tests read it).
    virtual bool BannerVisible() const = 0;
};
