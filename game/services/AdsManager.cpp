#include "services/AdsManager.h"

#include "engine/tween/Timer.h"
#include "core/ResettableGlobals.h"

namespace {
std::unique_ptr<AdService>& ServiceSlot() {
    static std::unique_ptr<AdService> s = std::make_unique<SimulatedAdService>();
    return s;
}
}  // namespace

void SimulatedAdService::ShowReward(const std::string& placement, std::function<void()> granted) {
    lastPlacement = placement;
    engine::Timers::Register(viewSeconds_, [g = std::move(granted)] {
        if (g) g();
    });
}

AdsManager& AdsManager::Instance() {
    static AdsManager m;
    return m;
}

void AdsManager::Install(std::unique_ptr<AdService> service) {
    ServiceSlot() = service ? std::move(service) : std::make_unique<SimulatedAdService>();
}

AdService& AdsManager::Service() { return *ServiceSlot(); }

bool AdsManager::GetRewardAdReady() { return Service().RewardReady(); }

void AdsManager::ShowRewardAd(std::function<void()> callBack, const std::string& eventName) {
    rewardCallBack = std::move(callBack);
    const int serial = ++requestSerial_;
    Service().ShowReward(eventName, [this, serial] {
        // Only the latest request's callback runs, once.
        if (serial != requestSerial_ || !rewardCallBack) return;
        auto cb = std::move(rewardCallBack);
        rewardCallBack = nullptr;
        cb();
    });
}

void AdsManager::HideBannerAd(bool state) { Service().ShowBanner(!state); }

namespace {
const bool registered = ResettableGlobals::Add("AdService", ResettableGlobals::Phase::Last, [] { AdsManager::Install(nullptr); });
}  // namespace
