#pragma once
// The desktop build's ad mediation service. Its rewarded video is our own clip, shown full
// screen by AdVideoScreen: a few seconds of animation with its soundtrack, a count-down and
// a close button; the reward is granted only when the clip has played to its end. Its
// banner is a strip at the bottom of the screen. Everything runs in game time, so headless
// runs repeat exactly. The fill (--ads) decides what the service can give:
//   Ready  videos and the banner load (half a second after each request) and show;
//   None   every load fails with "no fill", so nothing is ever ready;
//   Off    the service does not start at all.
// After a video closes the service loads the next one by itself, as mediation services do.
#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "services/AdMediationService.h"

namespace engine {
class GameObject;
}
class AdVideoScreen;

class DesktopAdService : public AdMediationService {
public:
    enum class Fill { Ready, None, Off };
    static Fill FillFromName(const std::string& name);  // "ready", "none", "off"; else Ready

    explicit DesktopAdService(Fill fill = Fill::Ready) : fill_(fill) {}
    ~DesktopAdService() override;

    void Initialize(const std::string& appId, std::function<void(bool, const std::string&)> done) override;
    void CancelInitNotification() override;
    void SetCustomMap(const AdInfo& map) override { customMap_ = map; }
    void EnableDelayedLoading(bool on) override { delayedLoading_ = on; }

    void LoadRewardedVideo(const std::string& unitId, const RewardedVideoExtras& extras,
                           RewardedVideoListener listener) override;
    bool IsRewardedVideoReady(const std::string& unitId) override;
    void ShowRewardedVideo(const std::string& unitId) override;

    void LoadBanner(const std::string& unitId, const BannerRequest& request, BannerListener listener) override;
    bool IsBannerReady(const std::string& unitId) override;
    void ShowBanner(const std::string& unitId) override;
    void DisplayBannerAgain(const std::string& unitId) override { ShowBanner(unitId); }
    void HideBanner(const std::string& unitId) override;
    bool BannerVisible() const override { return bannerVisible_; }

    // The video on screen now, or nullptr (tests press its close button).
    AdVideoScreen* Playing() const;
    // Seconds a clip plays before it grants.
    static constexpr float kClipSeconds = 5;
    static constexpr float kLoadSeconds = 0.5f;

private:
    void LoadVideoNow();
    void SetBannerStrip(bool visible);

    Fill fill_;
    bool initialised_ = false;
    std::shared_ptr<std::function<void(bool, const std::string&)>> initDone_;
    AdInfo customMap_;
    bool delayedLoading_ = false;
    std::string rewardUnit_, bannerUnit_;
    RewardedVideoListener rewardListener_;
    BannerListener bannerListener_;
    bool videoLoaded_ = false, videoLoading_ = false;
    bool bannerLoaded_ = false, bannerVisible_ = false;
    engine::Ptr<engine::GameObject> bannerStrip_;
    engine::Ptr<engine::GameObject> screen_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
