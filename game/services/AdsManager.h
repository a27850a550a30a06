#pragma once
// The one wrapper around advertising: rewarded videos the player chooses to watch for a
// reward, and the banner at the bottom of some screens. Screens talk only to this class;
// the service behind it is a seam. The desktop build installs the simulated service: a
// rewarded video is always ready and grants its reward after a short fake view counted in
// game time (so headless runs are deterministic), and the banner is a flag. A mobile build
// installs a service backed by the real mediation library.
#include <functional>
#include <memory>
#include <string>

class AdService {
public:
    virtual ~AdService() = default;
    virtual bool RewardReady() = 0;
    // Plays a video for `placement`; `granted` runs when the reward is earned (never for
    // a video closed early).
    virtual void ShowReward(const std::string& placement, std::function<void()> granted) = 0;
    virtual void ShowBanner(bool visible) = 0;
    virtual bool BannerVisible() const = 0;
};

// Desktop service: always ready; the reward arrives `viewSeconds` of game time later.
class SimulatedAdService : public AdService {
public:
    explicit SimulatedAdService(float viewSeconds = 0.5f) : viewSeconds_(viewSeconds) {}
    bool RewardReady() override { return ready; }
    void ShowReward(const std::string& placement, std::function<void()> granted) override;
    void ShowBanner(bool visible) override { banner_ = visible; }
    bool BannerVisible() const override { return banner_; }

    bool ready = true;          // tests switch the fill off
    std::string lastPlacement;  // what was asked for last

private:
    float viewSeconds_;
    bool banner_ = false;
};

class AdsManager {
public:
    static AdsManager& Instance();
    // Replaces the service (tests; a mobile build at start). nullptr puts back the simulated one.
    static void Install(std::unique_ptr<AdService> service);
    static AdService& Service();

    // A rewarded video can be shown now.
    bool GetRewardAdReady();
    // Shows a rewarded video for the placement `eventName`; `callBack` runs once the reward
    // is granted. A later call before the grant replaces the earlier callback.
    void ShowRewardAd(std::function<void()> callBack, const std::string& eventName);
    // false shows the banner, true hides it.
    void HideBannerAd(bool state);

private:
    AdsManager() = default;
    std::function<void()> rewardCallBack;
    int requestSerial_ = 0;
};
