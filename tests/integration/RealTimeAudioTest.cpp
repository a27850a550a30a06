// The game in real time on a real sound server: a private PulseAudio server with a null
// sink (started by the test), the game's frame loop on the wall clock, the bot playing a
// whole song. The run's clock is the position the sink has played, so the landings fall
// on the beat as heard; a sink that is slow to start holds the run instead of letting the
// ball land ahead of the music.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

#include "IntegrationSupport.h"
#include "PulseServer.h"

namespace {

using namespace std::chrono_literals;

// Runs the game in real time (a window on SDL's offscreen driver) against the server.
// `whileRunning` is called once the process is up. Returns the exit code.
int RunRealTime(const testaudio::PulseServer& server, const std::vector<std::string>& args, const std::string& log,
                const std::function<void()>& whileRunning = {}) {
    GameProcess game(args, log, [&server] {
        setenv("PULSE_SERVER", server.address().c_str(), 1);
        unsetenv("SDL_AUDIODRIVER");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    });
    if (whileRunning) whileRunning();
    return game.Wait(300);
}

std::vector<double> LandingErrors(const nlohmann::json& report) {
    std::vector<double> e;
    for (const auto& run : report["runs"])
        for (const auto& l : run["landings"]) e.push_back(l["errorMs"].get<double>());
    return e;
}

// How late each landing was shown: the heard clock at the frame the ball came down, less
// its beat (milliseconds).
std::vector<double> ShownLate(const nlohmann::json& report) {
    std::vector<double> e;
    for (const auto& run : report["runs"])
        for (const auto& l : run["landings"])
            e.push_back((l["clock"].get<double>() - l["beat"].get<double>()) * 1000.0);
    return e;
}

// One landing as the report gives it: judged error and how late it was shown (the heard
// clock at the frame the ball came down, less its beat), in milliseconds.
struct Landing {
    double errorMs, shownLateMs;
};
std::vector<Landing> Landings(const nlohmann::json& report) {
    std::vector<Landing> out;
    for (const auto& run : report["runs"])
        for (const auto& l : run["landings"])
            out.push_back({l["errorMs"].get<double>(), (l["clock"].get<double>() - l["beat"].get<double>()) * 1000.0});
    return out;
}

// The heard clock moves in the server's timing steps, a few milliseconds either way (up to
// 3.3 ms seen on a loaded machine).
constexpr double kClockJitterMs = 8.0;

// A landing is judged at its own moment on the heard clock: on the beat, within 2 ms, and
// never early. Only a frame so long that the beat had passed before the jump to it could
// start makes one late; a machine under heavy load stalls a frame now and then (one landing
// of 76 judged 169 ms late after a 750 ms frame, at load 65 on two busy cores).
void ExpectJudgedOnTheBeat(const std::vector<Landing>& landings) {
    size_t onBeat = 0;
    for (const Landing& l : landings) {
        EXPECT_GT(l.errorMs, -2.0) << "a landing judged early";
        if (std::abs(l.errorMs) < 2.0) ++onBeat;
    }
    EXPECT_GE(onBeat * 10, landings.size() * 9) << onBeat << " of " << landings.size() << " on the beat";
}

double Mean(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

class RealTimeAudio : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.running()) GTEST_SKIP() << server.error();
    }
    std::vector<std::string> Args(double until) const {
        return {"--song",     "1004",
                "--autoplay", "perfect",
                "--screen",   "360x780",
                "--data-dir", data.path.string(),
                "--report",   (data.path / "report.json").string(),
                "--until",    std::to_string(until)};
    }
    testaudio::PulseServer server;
    TempDir data;
};

TEST_F(RealTimeAudio, AWholeSongWithTheBotLandsOnTheBeatAsTheSinkPlaysIt) {
    const std::string log = (data.path / "game.log").string();
    ASSERT_EQ(RunRealTime(server, Args(85), log), 0) << "see " << log;
    const auto r = ReadJson(data.path / "report.json");
    ASSERT_TRUE(r.is_object());
    const auto& audio = r["audio"];
    ASSERT_EQ(audio["device"], "pulseaudio") << audio.dump();
    // The device's latency is measured and taken off the clock.
    EXPECT_GT(audio["outputLatencyMs"].get<double>(), 5.0);
    EXPECT_LT(audio["outputLatencyMs"].get<double>(), 200.0);
    // Underruns are counted; the audio thread runs at high priority with tens of
    // milliseconds of slack, so a whole song on a busy machine has at most one.
    EXPECT_LE(audio["underruns"].get<int>(), 1) << audio.dump();

    ASSERT_EQ(r["runs"].size(), 1u);
    EXPECT_EQ(r["runs"][0]["outcome"], "finished");
    const auto e = LandingErrors(r);
    ASSERT_GT(e.size(), 60u) << "every tile of the song";
    // The clock is the position being heard: each landing judged on it falls on the beat as
    // heard, and is shown in the first frame after that (figures printed for the record).
    const double frameMs = r["frames"]["p50Ms"].get<double>();
    const auto shown = ShownLate(r);
    const auto [eMin, eMax] = std::minmax_element(e.begin(), e.end());
    const auto [sMin, sMax] = std::minmax_element(shown.begin(), shown.end());
    std::printf(
        "%zu landings judged: mean %.2f ms, min %.2f, max %.2f; shown late: mean %.2f ms, min %.2f, max %.2f; "
        "frames p50 %.1f ms; latency %.1f ms; underruns %d\n",
        e.size(), Mean(e), *eMin, *eMax, Mean(shown), *sMin, *sMax, frameMs, audio["outputLatencyMs"].get<double>(),
        audio["underruns"].get<int>());
    const auto landings = Landings(r);
    ExpectJudgedOnTheBeat(landings);
    // Shown in the first frame after the beat is heard: never before it; the beats fall
    // anywhere between frames, so some landing of the song comes down within the clock's
    // jitter (or a quarter of a median frame, when frames are long) of its beat, which a
    // clock a frame or an output latency late never shows. On a machine whose frames are
    // regular the mean is also under a frame plus the clock's steps (with frames shorter than
    // those steps, 5.5 ms seen, the steps dominate: mean 9.2 ms), far under the output
    // latency a clock that forgot it would add; a loaded machine stalls frames (p50 43-128 ms,
    // single frames of 750 ms and more), which puts the mean anywhere.
    EXPECT_GT(*sMin, -kClockJitterMs) << "a landing shown before its beat was heard";
    EXPECT_LT(*sMin, std::max(kClockJitterMs, frameMs / 4)) << "no landing shown right after its beat";
    if (r["frames"]["p90Ms"].get<double>() < 25.0) {
        EXPECT_LT(Mean(shown), frameMs + kClockJitterMs)
            << "mean " << Mean(shown) << " ms, frames " << frameMs << " ms";
    }
}

TEST_F(RealTimeAudio, ASinkThatStartsLateHoldsTheRunInsteadOfLandingEarly) {
    // The sink is suspended before the game starts and woken only once the run is readied
    // (the bot starts it at once) and 3 s more have passed, in which a run on a free clock
    // would have landed several tiles: until then nothing is heard.
    ASSERT_TRUE(server.SuspendSink(true));
    const std::string log = (data.path / "game.log").string();
    bool readied = false;
    const int code = RunRealTime(server, Args(30), log, [&] {
        readied = WaitUntil([&] { return AnalyticsLogged(data.path, "start_enter"); }, 180);
        std::this_thread::sleep_for(3s);
        server.SuspendSink(false);
    });
    ASSERT_TRUE(readied) << "no run readied; see " << log;
    ASSERT_EQ(code, 0) << "see " << log;
    const auto r = ReadJson(data.path / "report.json");
    ASSERT_TRUE(r.is_object());
    const auto e = LandingErrors(r);
    ASSERT_GE(e.size(), 5u) << "the run went on once the sink played";
    const auto shown = ShownLate(r);
    std::printf("judged: min %.2f ms, max %.2f; shown late: min %.2f ms, first %.2f\n",
                *std::min_element(e.begin(), e.end()), *std::max_element(e.begin(), e.end()),
                *std::min_element(shown.begin(), shown.end()), shown.front());
    // The first landings are not judged early, nor shown before their beat is heard: the
    // run waited for the sound instead of letting its clock run ahead. Nor far late: a clock
    // that jumped over the 3 s without sound when it started would show the first landing
    // seconds late; a loaded machine's stalled frames showed it up to 527 ms late.
    ExpectJudgedOnTheBeat(Landings(r));
    EXPECT_GT(*std::min_element(shown.begin(), shown.end()), -kClockJitterMs)
        << "a landing shown before its beat was heard";
    EXPECT_LT(shown.front(), 1000.0) << "the first landing after the sound started";
}

}  // namespace
