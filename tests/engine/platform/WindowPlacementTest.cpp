// Window placement on the desktop, frame pacing and touch ids, without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestAudio.h"
#include "engine/platform/FingerIds.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowPlacement.h"

using namespace engine;

namespace {

const WindowPlacement::Borders kFrame{30, 2, 2, 2};

TEST(WindowPlacement, FitsThePortraitAspectInsideTheUsableAreaWithItsFrame) {
    const struct {
        const char* what;
        IntRect usable, expected;
    } cases[] = {
        // A laptop screen less a 32 px panel: title bar and bottom edge both on screen.
        {"1366x768 with a panel", {0, 32, 1366, 736}, {521, 63, 324, 702}},
        {"full HD", {0, 0, 1920, 1080}, {720, 34, 480, 1040}},
        // A portrait monitor is narrower than the picture's aspect: width-bound.
        {"portrait monitor", {0, 0, 600, 2000}, {3, 370, 594, 1287}},
        {"second display to the right", {1920, 0, 1366, 768}, {2435, 34, 336, 728}},
    };
    for (const auto& c : cases) {
        const IntRect r = WindowPlacement::Fit(c.usable, kFrame, 720, 1560, 180, 390);
        EXPECT_EQ(r, c.expected) << c.what << ": got " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        EXPECT_TRUE(WindowPlacement::FitsOnADisplay(r, kFrame, {c.usable})) << c.what;
        // Exactly the picture's shape: it fills the window with no letterbox bar.
        const Rect vp = Window::Letterbox(r.w, r.h);
        EXPECT_EQ(vp.x, 0) << c.what;
        EXPECT_EQ(vp.y, 0) << c.what;
        EXPECT_EQ(vp.width, static_cast<float>(r.w)) << c.what;
        EXPECT_EQ(vp.height, static_cast<float>(r.h)) << c.what;
    }
}

TEST(WindowPlacement, ARememberedPlacementIsKeptOnlyWhileADisplayHoldsIt) {
    const std::vector<IntRect> laptop = {{0, 32, 1366, 736}};
    const std::vector<IntRect> twoScreens = {{0, 0, 1920, 1080}, {1920, 0, 1366, 768}};
    const IntRect onSecond{2400, 40, 300, 650};
    EXPECT_TRUE(WindowPlacement::FitsOnADisplay(onSecond, kFrame, twoScreens));
    EXPECT_FALSE(WindowPlacement::FitsOnADisplay(onSecond, kFrame, laptop)) << "its display was unplugged";
    EXPECT_FALSE(WindowPlacement::FitsOnADisplay({500, 40, 450, 975}, kFrame, laptop)) << "taller than the screen";
    EXPECT_FALSE(WindowPlacement::FitsOnADisplay({500, 10, 300, 600}, kFrame, laptop)) << "title bar under the panel";
}

TEST(WindowPlacement, SavesAndLoadsAndIgnoresABrokenFile) {
    testaudio::TempDir dir;
    EXPECT_FALSE(WindowPlacement::Load(dir.str())) << "nothing saved yet";
    WindowPlacement p;
    p.rect = {-20, 40, 400, 866};
    p.fullscreen = true;
    ASSERT_TRUE(p.Save(dir.str()));
    const auto back = WindowPlacement::Load(dir.str());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rect, p.rect);
    EXPECT_TRUE(back->fullscreen);
    for (const char* text : {"{\"x\": 1, \"y\": 2}", "not json", "{\"x\":0,\"y\":0,\"width\":5,\"height\":900000}"}) {
        std::ofstream(WindowPlacement::FileIn(dir.str())) << text;
        EXPECT_FALSE(WindowPlacement::Load(dir.str())) << text;
    }
}

TEST(FramePacer, WithoutVsyncFramesStartOnASteadyGridThatALateFrameMoves) {
    FramePacer p;
    p.Configure(50, false);
    ASSERT_TRUE(p.pacing());
    EXPECT_NEAR(p.EndFrame(10.000), 0.020, 1e-9);
    // A frame that ended 5 ms into its slot sleeps the rest of it.
    EXPECT_NEAR(p.EndFrame(10.025), 0.015, 1e-9);
    // Far behind: no burst of catch-up frames, a new grid from now.
    EXPECT_NEAR(p.EndFrame(10.500), 0.020, 1e-9);
    EXPECT_NEAR(p.EndFrame(10.520), 0.020, 1e-9);
}

TEST(FramePacer, VsyncThatDoesNotWaitIsDetectedAndVsyncThatWaitsIsLeftAlone) {
    // A swap that returns at once, with frames that are quick or that take two thirds of the
    // refresh period to draw (a software rasteriser: 90 frames a second instead of 60).
    for (const double frame : {0.002, 0.011}) {
        FramePacer broken;
        broken.Configure(60, true);
        for (int i = 0; i < 40; ++i) broken.EndFrame(i * frame);
        EXPECT_TRUE(broken.pacing()) << frame;
    }
    // A swap that does not wait, with frames slower than the period at first (shaders
    // compiling, a large window) and quick once the window is made smaller.
    FramePacer late;
    late.Configure(60, true);
    double at = 0;
    for (int i = 0; i < 45; ++i) late.EndFrame(at += 0.020);
    EXPECT_FALSE(late.pacing());
    for (int i = 0; i < 60; ++i) late.EndFrame(at += 0.009);
    EXPECT_TRUE(late.pacing());
    // Waiting for the display, with the first two swaps not waiting (buffers still free) and
    // one frame that missed its refresh.
    FramePacer working;
    working.Configure(60, true);
    double t = 0;
    for (int i = 0; i < 40; ++i) {
        t += i < 2 ? 0.004 : i == 10 ? 2 / 60.0 : 1 / 60.0;
        working.EndFrame(t);
    }
    EXPECT_FALSE(working.pacing());
    EXPECT_EQ(working.EndFrame(t + 1 / 60.0), 0.0);
}

TEST(FramePacer, PercentilesOfTheFrameTimes) {
    FramePacer p;
    for (int i = 0; i < 98; ++i) p.Record(0.0162);
    p.Record(0.040);
    p.Record(0.250);
    EXPECT_NEAR(p.Percentile(0.5), 0.0162, 1.5e-4);
    EXPECT_NEAR(p.Percentile(0.99), 0.040, 1.5e-4);  // 0.1 ms steps
    EXPECT_DOUBLE_EQ(p.Max(), 0.250);
    const auto j = p.ToJson();
    EXPECT_EQ(j["count"], 100);
    EXPECT_DOUBLE_EQ(j["maxMs"].get<double>(), 250.0);
}

}  // namespace

// Touch ids: a platform's arbitrary finger ids become small ones from 1, and a lifted
// finger's id goes to the next finger down, never to a finger still on the screen.
TEST(FingerIds, SmallIdsFromOneReusedOnlyOnceFree) {
    engine::FingerIds<long long> ids;
    EXPECT_EQ(ids.Map(900000000001LL, false), -1) << "a finger that never went down";
    EXPECT_EQ(ids.Map(900000000001LL, true), 1);
    EXPECT_EQ(ids.Map(-7, true), 2);
    EXPECT_EQ(ids.Map(900000000001LL, false), 1) << "a move keeps its id";
    ids.Release(900000000001LL);
    EXPECT_EQ(ids.Map(900000000001LL, false), -1);
    EXPECT_EQ(ids.Map(42, true), 1) << "the freed id, while 2 is still down";
    EXPECT_EQ(ids.Map(43, true), 3);
}
