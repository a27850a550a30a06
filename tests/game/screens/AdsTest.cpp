// The advertising wrapper in the real game: its start-up sequence, reward delivery on the
// next frame, the "no video" notice, the banner, the analytics it sends, and the desktop
// service's own video and banner.
#include "ResultsWorld.h"

#include "data/LanguageListManager.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "screens/ingame/TipPanel.h"
#include "services/TrackingManager.h"

namespace {

// A mediation service that records what it is asked and grants or closes on command.
struct FakeMediation : AdMediationService {
    // Pairs the text of a call with the game time at which it came, so a test can check order by
    // index and delays by subtracting two values of t.
    struct Call {
        std::string what;
        double t;
    };
    // The log belongs to the fixture and not to the service, because AdsManager takes ownership of
    // the service while the test still has to read the entries.
    std::vector<Call>* calls;
    // Both kinds of ad are ready unless a test switches one off. The banner flag simply follows
    // the last show or hide call.
    bool videoReady = true, bannerReady = true, banner = false;
    RewardedVideoListener video;
    BannerListener bannerListener;
    explicit FakeMediation(std::vector<Call>* c) : calls(c) {}
    void Log(const std::string& w) { calls->push_back({w, engine::Time::time()}); }
    // The answer is given inside the call itself, so nothing waits for a later frame and the
    // manager's next delays count from the logged time.
    void Initialize(const std::string& id, std::function<void(bool, const std::string&)> done) override {
        Log("init " + id);
        done(true, "");
    }
    void CancelInitNotification() override {}
    void SetCustomMap(const AdInfo& m) override { Log("custom user_id=" + m.at("user_id")); }
    void EnableDelayedLoading(bool) override { Log("delayed"); }
    // Each load replaces the stored listener, so Grant and Close reach the one from the latest
    // load. The entry holds unit, user id and custom data separated by single spaces, and the
    // start-up test compares that whole text.
    void LoadRewardedVideo(const std::string& unit, const RewardedVideoExtras& e, RewardedVideoListener l) override {
        Log("load video " + unit + " " + e.userId + " " + e.customData);
        video = std::move(l);
    }
    bool IsRewardedVideoReady(const std::string&) override { return videoReady; }
    void ShowRewardedVideo(const std::string&) override { Log("show video"); }
    void LoadBanner(const std::string& unit, const BannerRequest& r, BannerListener l) override {
        Log("load banner " + unit + " " + r.position + " " + std::to_string(r.width) + "x" + std::to_string(r.height));
        bannerListener = std::move(l);
    }
    bool IsBannerReady(const std::string&) override { return bannerReady; }
    void ShowBanner(const std::string&) override {
        Log("show banner");
        banner = true;
    }
    void DisplayBannerAgain(const std::string&) override {
        Log("again banner");
        banner = true;
    }
    void HideBanner(const std::string&) override {
        Log("hide banner");
        banner = false;
    }
    bool BannerVisible() const override { return banner; }
    // Needs an earlier LoadRewardedVideo, which supplies the listener. It doesn't need a shown
    // video, which lets a test send a grant that no request asked for.
    void Grant() { video.onRewarded("u", {}); }
    void Close() { video.onClosed("u", {}); }
};

class Ads : public ResultsWorld {
protected:
    // Takes the world to game time 4 before a test installs its own service, so times and event
    // counts are not zero when the test body begins.
    void SetUp() override {
        ResultsWorld::SetUp();
        Until(4);
    }
    // The reference is taken before the move and stays good because moving a unique_ptr doesn't
    // move the object it holds. It ends when AdsManager lets go of this service. Passing false
    // keeps the start-up delays.
    FakeMediation& Fake(bool atOnce = true) {
        auto f = std::make_unique<FakeMediation>(&calls);
        FakeMediation& ref = *f;
        AdsManager::Install(std::move(f), atOnce);
        return ref;
    }
    // Finds the first entry that begins with the prefix; a match further inside the text doesn't
    // count. A result of -1 means there was no such call, as game time is not negative.
    double CallTime(const std::string& prefix) const {
        for (const auto& c : calls)
            if (c.what.rfind(prefix, 0) == 0) return c.t;
        return -1;
    }
    std::vector<FakeMediation::Call> calls;
};

TEST_F(Ads, StartUpInitialisesAfterThreeSecondsThenAsksForTheBannerAndSixSecondsLaterTheVideo) {
    // The world has already run with another service, so the event checks below compare against
    // counts taken here and not against zero.
    const double t0 = engine::Time::time();
    const int requests0 = Events("ad_reward_request"), first0 = Events("ad_reward_request_1st"),
              init0 = Events("ad_mediation_init"), success0 = Events("ad_mediation_init_success");
    Fake(false);
    // With the expected delays the calls fall 3, 4 and 10 seconds after t0, so 15 leaves room for
    // all of them.
    Until(t0 + 15);
    const double init = CallTime("init ");
    ASSERT_GE(init, 0);
    EXPECT_NEAR(init - t0, 3, 0.05);
    EXPECT_EQ(calls[0].what, "custom user_id=" + TrackingManager::Instance().GetDistinectId());
    EXPECT_EQ(calls[1].what, "delayed");
    auto& ads = AdsManager::Instance();
    EXPECT_EQ(calls[2].what, "init " + ads.appId);
    EXPECT_EQ(ads.appId.size(), 32u);
    // This machine has more than 3 GB: the banner one second after, the video six later.
    EXPECT_NEAR(CallTime("load banner") - init, 1, 0.05);
    EXPECT_NEAR(CallTime("load video") - CallTime("load banner"), 6, 0.05);
    // Equal times mean that the first video load has exactly this unit and these extras. Two
    // results of -1 can't slip through, as the six-second check above would have failed.
    EXPECT_EQ(CallTime("load video"),
              CallTime("load video " + ads.rewardId + " rewardVideo_userId rewardVideo_customData"));
    EXPECT_GE(CallTime("load banner " + ads.bannerId + " bottom-center 320x50"), 0);
    EXPECT_EQ(Events("ad_mediation_init") - init0, 1);
    EXPECT_EQ(Events("ad_mediation_init_success") - success0, 2);  // both services
    EXPECT_EQ(Events("ad_reward_request") - requests0, 2);
    EXPECT_EQ(Events("ad_reward_request_1st") - first0, 1);
}

TEST_F(Ads, AGrantIsDeliveredOnTheNextFrameOnceAndOnlyTheLatestCallbackRuns) {
    FakeMediation& f = Fake();
    auto& ads = AdsManager::Instance();
    int first = 0, second = 0;
    // The reward type travels by message, apart from the request, and must be known before the
    // grant for the given event to carry it.
    Messages::RewardType.Broadcast("reward_type=revive");
    ads.ShowRewardAd([&] { ++first; }, "ball_4&prepare");
    // This request comes before any grant, so its callback takes the place of the first one: a
    // single grant leaves first at 0 and second at 1.
    ads.ShowRewardAd([&] { ++second; }, "ball_6&prepare");
    f.Grant();
    EXPECT_EQ(second, 0);  // recorded in the notification, delivered by the frame
    Frames(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The callback was used up by the first grant, so another grant with no new request leaves
    // second at 1.
    f.Grant();
    Frames(2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(Events("ad_reward_click"), 4);          // both services, twice
    const auto given = LastEvent("ad_reward_given");  // the second service's, with the reward type
    EXPECT_EQ(given["service"], 2);
    EXPECT_EQ(given["params"]["reward_type"], "revive") << given.dump();
    EXPECT_FALSE(Open(PanelType::TipPanel));
}

TEST_F(Ads, WithoutAVideoTheNoticeShowsAndNothingIsEverGranted) {
    FakeMediation& f = Fake();
    // Set before the request, since readiness decides whether the video or the notice is shown.
    f.videoReady = false;
    int granted = 0;
    AdsManager::Instance().ShowRewardAd([&] { ++granted; }, "revive&revive");
    ASSERT_TRUE(Open(PanelType::TipPanel));
    EXPECT_EQ(View<TipPanel>(PanelType::TipPanel)->tipText->text(),
              LanguageListManager::Instance().GetLanguageById(71));
    // A grant that arrives anyway (a video shown for some other request) pays nothing here.
    f.Grant();
    Frames(3);
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(CallTime("show video"), -1);
}

TEST_F(Ads, APlacementWithoutAmpersandSendsOnlyTheSecondServicesClick) {
    Fake();
    AdsManager::Instance().ShowRewardAd([] {}, "lack");
    // Without an ampersand the request adds one click event; the next placement has one and adds
    // two, which makes 3.
    EXPECT_EQ(Events("ad_reward_click"), 1);
    AdsManager::Instance().ShowRewardAd([] {}, "lack&lack");
    EXPECT_EQ(Events("ad_reward_click"), 3);
}

TEST_F(Ads, TheBannerAsksReadinessOnceThenDisplaysAgain) {
    FakeMediation& f = Fake();
    auto& ads = AdsManager::Instance();
    ads.HideBannerAd(true);  // not shown yet: nothing to hide
    EXPECT_EQ(CallTime("hide banner"), -1);
    f.bannerReady = false;
    // A request made while the banner isn't ready shows nothing, and the test asks again once it
    // is.
    ads.HideBannerAd(false);
    EXPECT_FALSE(f.banner);
    f.bannerReady = true;
    ads.HideBannerAd(false);
    EXPECT_TRUE(f.banner);
    ads.HideBannerAd(true);
    EXPECT_FALSE(f.banner);
    ads.HideBannerAd(false);
    EXPECT_TRUE(f.banner);
    // Both ways of showing set the same flag, so only the log proves that the second showing went
    // through DisplayBannerAgain.
    EXPECT_GE(CallTime("again banner"), 0);
}

TEST_F(Ads, ARevivePendingWhenTheCountDownEndsIsDroppedAndTheRunEndsOnce) {
    FakeMediation& f = Fake();
    int revived = 0;
    AdsManager::Instance().ShowRewardAd([&] { ++revived; }, "revive&revive");
    // The time-out falls between request and grant. It clears the pending callback, so the late
    // grant finds nothing to pay and revived stays 0.
    AdsManager::Instance().OnReviveTimeOut();
    f.Grant();
    Frames(3);
    EXPECT_EQ(revived, 0);
    EXPECT_FALSE(AdsManager::Instance().ShowRewardState);
}

// The desktop service: the clip shows, counts down and grants only at its end.
TEST_F(Ads, TheDesktopVideoGrantsWhenWatchedToTheEndAndNothingWhenClosedEarly) {
    AdsManager::Install(std::make_unique<DesktopAdService>(DesktopAdService::Fill::Ready));
    Frames(60);
    auto& ads = AdsManager::Instance();
    ASSERT_TRUE(ads.GetRewardAdReady());
    int granted = 0;
    ads.ShowRewardAd([&] { ++granted; }, "sign&sign");
    // The cast is needed for Playing(), which gives the clip on screen, or null when none is
    // running.
    auto* service = dynamic_cast<DesktopAdService*>(&AdsManager::Service());
    ASSERT_NE(service->Playing(), nullptr);
    EXPECT_FALSE(ads.GetRewardAdReady());  // the one video is on screen
    Frames(2);
    EXPECT_EQ(service->Playing()->countText()->text(),
              "Reward in 5 s");  // English save: the count-down's first number
    // At 60 frames a second this is about three of the five seconds, so the reward must still be
    // outstanding.
    Frames(60 * 3);
    EXPECT_EQ(granted, 0);
    WatchVideo();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(service->Playing(), nullptr);
    // The next video loads by itself; closing it early grants nothing.
    Frames(60);
    ASSERT_TRUE(ads.GetRewardAdReady());
    ads.ShowRewardAd([&] { ++granted; }, "sign&sign");
    Frames(60 * 2);
    Press(service->Playing()->closeButton());
    // Lets the usual watching time pass after the early close, so that a grant arriving late would
    // still raise the count above 1.
    WatchVideo();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(Events("ad_reward_given"), 2);  // the first video only, both services
    EXPECT_EQ(Events("ad_reward_show"), 4);   // both videos were seen
}

TEST_F(Ads, TheDesktopServiceWithoutFillHasNoVideoAndNoBanner) {
    for (auto fill : {DesktopAdService::Fill::None, DesktopAdService::Fill::Off}) {
        AdsManager::Install(std::make_unique<DesktopAdService>(fill));
        Frames(60);
        auto& ads = AdsManager::Instance();
        EXPECT_FALSE(ads.GetRewardAdReady());
        ads.HideBannerAd(false);
        EXPECT_FALSE(AdsManager::Service().BannerVisible());
    }
    // The same steps with fill do show the banner, so the failures in the loop come from the fill
    // setting and not from the way the test asks.
    AdsManager::Install(std::make_unique<DesktopAdService>(DesktopAdService::Fill::Ready));
    Frames(60);
    AdsManager::Instance().HideBannerAd(false);
    EXPECT_TRUE(AdsManager::Service().BannerVisible());
}

}  // namespace
