// The advertising seam with the simulated desktop service: a rewarded video grants its
// reward after a short view in game time, only the latest request's callback runs, and a
// service without fill never grants.
#include <gtest/gtest.h>

#include "engine/platform/FrameLoop.h"
#include "engine/tween/Timer.h"
#include "engine/tween/Tween.h"
#include "services/AdsManager.h"

namespace {

class Ads : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::Reset();
        engine::Options o;
        o.headless = true;
        o.fps = 60;
        engine::FrameLoop::Configure(o);
        engine::Timers::Reset();
        engine::Tweens::Install();
        engine::FrameLoop::Step();
        AdsManager::Install(nullptr);
    }
    void TearDown() override {
        AdsManager::Install(nullptr);
        engine::Timers::Reset();
        engine::FrameLoop::Reset();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::FrameLoop::Step();
    }
};

TEST_F(Ads, TheSimulatedVideoGrantsAfterItsViewAndOnlyTheLatestCallbackRuns) {
    auto& ads = AdsManager::Instance();
    ASSERT_TRUE(ads.GetRewardAdReady());
    int first = 0, second = 0;
    ads.ShowRewardAd([&] { ++first; }, "ball_4&prepare");
    Frames(10);
    ads.ShowRewardAd([&] { ++second; }, "ball_6&prepare");
    Frames(20);  // the first view ends here, but its request was replaced
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    Frames(20);
    EXPECT_EQ(second, 1);
    Frames(60);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(static_cast<SimulatedAdService&>(AdsManager::Service()).lastPlacement, "ball_6&prepare");
}

TEST_F(Ads, TheBannerFollowsHideBannerAd) {
    auto& ads = AdsManager::Instance();
    ads.HideBannerAd(false);
    EXPECT_TRUE(AdsManager::Service().BannerVisible());
    ads.HideBannerAd(true);
    EXPECT_FALSE(AdsManager::Service().BannerVisible());
}

TEST_F(Ads, AServiceWithoutFillIsNotReady) {
    auto service = std::make_unique<SimulatedAdService>();
    service->ready = false;
    AdsManager::Install(std::move(service));
    EXPECT_FALSE(AdsManager::Instance().GetRewardAdReady());
}

}  // namespace
