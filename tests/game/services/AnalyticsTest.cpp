/*
 * Checks how game events travel from MetricsManager (service 1) and TrackingManager (service 2) to
 * the analytics sinks, and that vibration obeys the player's setting. Most tests put recording
 * fakes behind both services and compare what arrives as short typed text; one uses the real
 * desktop sinks and reads back their files and the session report. The managers, user data and
 * scene are shared by the whole process, so the fixture resets them around each test. Service 1
 * starts and drains its queue only when a test runs frames by hand.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/GameLinks.h"
#include "data/UserDataCtrl.h"
#include "data/UserDataTables.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/platform/Device.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "services/AnalyticsSink.h"
#include "services/MetricsManager.h"
#include "services/TrackingManager.h"
#include "services/VibrateTool.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

namespace {
// Holds owned copies, because the event name reaches the sink as a view that need not outlive the
// call.
struct Delivered {
    std::string event;
    std::vector<AnalyticsParam> params;
};

// A service that records what it is given; its start-up answers `status`.
struct FakeService : AnalyticsSink {
    // Both pointers lead into the fixture and must be set before the fake receives anything, since
    // they are used without a null check.
    std::vector<Delivered>* events = nullptr;
    std::vector<std::pair<std::string, std::string>>* props = nullptr;
    // Any answer other than "available" stands for a failed start; a test changes it before the
    // first frame runs.
    std::string status = "available";
    std::string Start(const AnalyticsStartOptions&) override { return status; }
    void LogEvent(std::string_view e, const std::vector<AnalyticsParam>& p) override {
        events->push_back({std::string(e), p});
    }
    void SetUserProperty(std::string_view k, std::string_view v) override { props->emplace_back(k, v); }
    std::string DistinctId() override { return "fake"; }
};

// The prefix keeps the type visible, so the text "3" (s:3), the integer 3 (i:3) and the double 3
// (d:3.000000, as std::to_string prints six decimals) cannot pass for one another.
std::string Text(const AnalyticsValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return "s:" + *s;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return "i:" + std::to_string(*i);
    return "d:" + std::to_string(std::get<double>(v));
}

// Parameters keep the order in which they were delivered, so a comparison checks order as well as
// names, types and values.
std::string Describe(const Delivered& d) {
    std::string out = d.event;
    for (const auto& p : d.params) out += " " + p.name + "=" + Text(p.value);
    return out;
}

class Analytics : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders; the removal below clears anything left under a reused id.
        dir = fs::temp_directory_path() / ("zimvora_analytics_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Device::SetPersistentDataPath(dir.string());
        UserDataTables::Install(UserDataTables{});
        UserDataCtrl::ResetForTests();
        TrackingManager::ResetForTests();
        VibrateTool::ResetForTests();
        for (int s : {1, 2}) {
            auto f = std::make_unique<FakeService>();
            // The address stays valid because std::map does not move its elements. Events are kept
            // apart by service, while both fakes append user properties to one shared list.
            f->events = &events[s];
            f->props = &props;
            // The raw pointer is taken before the move hands ownership over. It must not be used
            // once AnalyticsServices::Reset has dropped the fake.
            fakes[s] = f.get();
            if (s == 1)
                AnalyticsServices::InstallFirst(std::move(f));
            else
                AnalyticsServices::InstallSecond(std::move(f));
        }
    }
    // Runs while the fixture's members still exist, so the fakes are let go before the vectors
    // they write into are destroyed.
    void TearDown() override {
        engine::Scene::Get().Clear();
        AnalyticsServices::Reset();
        UserDataCtrl::ResetForTests();
        TrackingManager::ResetForTests();
        VibrateTool::ResetForTests();
        UserDataTables::Reset();
        fs::remove_all(dir);
    }
    // One frame by hand: start-up first, then update. A manager created just before the call can
    // therefore start its service and send its first queued event in the same frame.
    static void Frame() {
        engine::Scene::Get().RunStart();
        engine::Scene::Get().RunUpdate();
    }
    std::vector<std::string> Sent(int service) const {
        std::vector<std::string> out;
        for (const auto& d : events.at(service)) out.push_back(Describe(d));
        return out;
    }

    fs::path dir;
    std::map<int, std::vector<Delivered>> events{{1, {}}, {2, {}}};
    std::vector<std::pair<std::string, std::string>> props;
    std::map<int, FakeService*> fakes;
};
}  // namespace

TEST_F(Analytics, FirstServiceQueuesSingleParameterEventsUntilStartedAndDrainsOnePerFrame) {
    MetricsManager* m = MetricsManager::Instance();
    ASSERT_NE(m, nullptr);
    // Sent before the service has started.
    m->LoginEvent("Rating_enter", "Rating_enter", 1);
    m->LoginEvent("start_tap", {MetricsParam("songname", "A", 0), MetricsParam("is_replay", "0", 0)});
    m->LoginEvent("song_down", "down_message", "down");
    // The value is larger than 32 bits can hold, so it shows that the queue keeps the full 64-bit
    // integer.
    m->LoginEvent("big", "value", std::int64_t{5000000000});
    EXPECT_EQ(m->cacheLogQueue.size(), 3u) << "the several-parameter event is dropped, not queued";
    EXPECT_EQ(m->cacheLogQueue.front().evenetName, "Rating_enter");
    // The queue's type numbers are not those of MetricsParam: 2 marks this integer event here, but
    // a double in the parameters further down.
    EXPECT_EQ(m->cacheLogQueue.front().type, 2);
    EXPECT_TRUE(Sent(1).empty());

    Frame();
    EXPECT_TRUE(m->InitSuccess);
    EXPECT_EQ(Sent(1), (std::vector<std::string>{"Rating_enter Rating_enter=i:1"}));
    Frame();
    EXPECT_EQ(Sent(1).size(), 2u);
    EXPECT_EQ(Sent(1).back(), "song_down down_message=s:down");
    Frame();
    EXPECT_EQ(Sent(1).back(), "big value=i:5000000000");
    // A fourth frame finds the queue empty, so the count stays at three and nothing is sent twice.
    Frame();
    EXPECT_EQ(Sent(1).size(), 3u);

    // Once started, everything goes out at once, typed.
    m->LoginEvent("overpage_enter", {MetricsParam("songname", "A&B", 0), MetricsParam("star", "3", 2),
                                     MetricsParam("ms", "12345678901", 1)});
    m->LoginEvent("Rating_close", "Rating_close", 1);
    EXPECT_EQ(Sent(1).size(), 5u);
    // Index 3 follows the three drained events. The third MetricsParam argument picks the type
    // sent: 0 gives text, 1 a 64-bit integer and 2 a double, so "3" becomes 3.000000.
    EXPECT_EQ(Sent(1)[3], "overpage_enter songname=s:A&B star=d:3.000000 ms=i:12345678901");
    EXPECT_TRUE(Sent(2).empty());
}

TEST_F(Analytics, FirstServiceThatCannotStartKeepsItsQueue) {
    fakes[1]->status = "missing dependency";
    LogCapture log;
    MetricsManager* m = MetricsManager::Instance();
    m->LoginEvent("sign_click", "sign_click", 1);
    // Several frames show that a failed start neither drains nor discards the queue: the one event
    // is still there afterwards.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(m->InitSuccess);
    EXPECT_TRUE(log.Has(LogLevel::Error, "MetricsManager: Could not resolve all dependencies: missing dependency"));
    EXPECT_EQ(m->cacheLogQueue.size(), 1u);
    m->LoginEvent("start_tap", {MetricsParam("songname", "A", 0)});
    EXPECT_TRUE(Sent(1).empty());
}

// One piece without "=" refuses the whole event: in "songname=A&B" the stray B stops songname too.
// An empty value is accepted, a repeated key keeps its last value, and "a=b=c" yields b with the
// rest dropped.
TEST_F(Analytics, SecondServiceParsesItsParameterText) {
    TrackingManager& t = TrackingManager::Instance();
    const struct {
        const char* text;
        const char* sent;  // nullptr: nothing is sent
    } cases[] = {
        {"songname=A&B", nullptr},
        {"", nullptr},
        {"songname=", "e songname=s:"},
        {"star=3&star=2", "e star=s:2"},
        {"a=b=c", "e a=s:b"},
        {"songname=Night Drive&enter_type=home&placement=list",
         "e songname=s:Night Drive enter_type=s:home placement=s:list"},
    };
    for (const auto& c : cases) {
        events[2].clear();
        // A fresh capture for each row keeps an earlier row's error from satisfying or spoiling
        // the next check.
        LogCapture log;
        t.Track("e", c.text);
        if (c.sent) {
            EXPECT_EQ(Sent(2), (std::vector<std::string>{c.sent})) << c.text;
            EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.text;
        } else {
            EXPECT_TRUE(Sent(2).empty()) << c.text;
            EXPECT_TRUE(log.Has(LogLevel::Error, std::string("TrackingManager.Track参数错误：") + c.text)) << c.text;
        }
    }
    events[2].clear();
    // Leaving the text out is not the same as passing an empty one: this sends a bare event, while
    // "" above is refused with an error.
    t.Track("pass_enter");
    EXPECT_EQ(Sent(2), (std::vector<std::string>{"pass_enter"}));
    EXPECT_TRUE(Sent(1).empty());
}

TEST_F(Analytics, StartingAndUserProperties) {
    LogCapture log;
    TrackingManager& t = TrackingManager::Instance();
    t.StartAnalytics();
    EXPECT_TRUE(t.Started());
    EXPECT_TRUE(log.Has(LogLevel::Info, "attribution: started (desktop)"));
    InstallGameLinks();  // the diamond total reaches analytics through the app's link
    UserDataCtrl::Instance().UpdateGold(120);
    UserDataCtrl::Instance().UpdateGold(-20);
    // The running total is reported, not the change: 0 + 120 gives 120, then 120 - 20 gives 100.
    // As both fakes share this list, two entries also mean that each update was reported just
    // once.
    EXPECT_EQ(props, (std::vector<std::pair<std::string, std::string>>{{"coin_total", "120"}, {"coin_total", "100"}}));
}

TEST_F(Analytics, DesktopSinkAppendsOneTypedJsonLinePerEventAndTheReportListsThem) {
    // This destroys the fakes, so the pointers in `fakes` must not be touched in the rest of the
    // test.
    AnalyticsServices::Reset();  // the real desktop services
    engine::Report::Start(7, 60);
    TrackingManager::Instance().StartAnalytics();
    TrackingManager::Instance().Track("overpage_enter", "songname=A&star=3");
    TrackingManager::Instance().SetUserData("coin_total", "50");
    AnalyticsSink& first = AnalyticsServices::First();
    ASSERT_EQ(first.Start({}), "available");
    // Delivers straight to service 1, past MetricsManager and its queue, so no frame has to run.
    AnalyticsServices::Deliver(1, "overpage_enter",
                               {{"songname", std::string("A")}, {"star", 3.0}, {"n", std::int64_t{7}}});

    // A missing file gives an empty list, which the size checks catch; a malformed line makes the
    // parse throw and fails the test.
    auto lines = [](const fs::path& p) {
        std::vector<nlohmann::json> out;
        std::ifstream in(p);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    };
    const auto second = lines(dir / "analytics" / "tracking.jsonl");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]["event"], "overpage_enter");
    // Parameters parsed from Track's text stay strings, so star is "3" here, while the directly
    // delivered 3.0 is a JSON float in the other file.
    EXPECT_EQ(second[0]["params"], nlohmann::json::parse(R"({"songname":"A","star":"3"})"));
    EXPECT_TRUE(second[0]["time"].is_number());
    EXPECT_EQ(second[1]["userProperty"], "coin_total");
    EXPECT_EQ(second[1]["value"], "50");
    const auto firstLines = lines(dir / "analytics" / "metrics.jsonl");
    ASSERT_EQ(firstLines.size(), 1u);
    EXPECT_TRUE(firstLines[0]["params"]["star"].is_number_float());
    EXPECT_TRUE(firstLines[0]["params"]["n"].is_number_integer());
    EXPECT_TRUE(firstLines[0]["params"]["songname"].is_string());

    const auto& report = engine::Report::Root()["analytics"];
    // The report holds the two events in delivery order, service 2 first. The user property is
    // written to the tracking file but not listed here.
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0]["service"], 2);
    EXPECT_EQ(report[0]["event"], "overpage_enter");
    EXPECT_EQ(report[1]["service"], 1);
    EXPECT_EQ(report[1]["params"]["star"], 3.0);

    // The installation's id is made once and kept.
    const std::string id = TrackingManager::Instance().GetDistinectId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(TrackingManager::Instance().GetDistinectId(), id);
    EXPECT_EQ(engine::KeyValueStore::Shared().GetString("analytics.distinctId"), id);
}

TEST_F(Analytics, VibrationFollowsTheSetting) {
    VibrateTool& v = VibrateTool::Instance();
    auto* plugin = dynamic_cast<CountingVibrationPlugin*>(v.Plugin());
    // Stops here if the default plugin is of another type, since the cast then gives null and the
    // counter reads below would dereference it.
    ASSERT_NE(plugin, nullptr);
    v.StartVibrate();
    EXPECT_EQ(plugin->count, 0) << "vibration is off by default";
    UserDataCtrl::Instance().UpdateVibrationState(1);
    v.StartVibrate();
    EXPECT_EQ(plugin->count, 1);
    EXPECT_EQ(plugin->lastMilliseconds, 30);
    // From here on the test asks the tool for its plugin and no longer reads the old pointer,
    // which the tool has let go.
    v.InstallPlugin(nullptr);  // a platform without a vibrator: nothing to call
    v.StartVibrate();
    EXPECT_EQ(v.Plugin(), nullptr);
}
