// The game in a real X window (Xvfb), driven through X's input layer by xdotool as a player
// with a mouse would: start-up, a drag-steered run, a resize, focus loss pausing, and closing
// the window, after which the window's placement and the save are on disk. Screenshots of
// the screen go to build/<preset>/window-test/.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "IntegrationSupport.h"
#include "XDisplay.h"

namespace {

using namespace std::chrono_literals;

// The game on the X display, its sound to the dummy driver.
std::function<void()> OnDisplay(const std::string& display) {
    return [display] {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    };
}

std::string ShotDir() {
    const std::string dir = std::string(ZIMVORA_TEST_BINARY_DIR) + "/window-test";
    std::filesystem::create_directories(dir);
    return dir;
}

bool IsDark(long rgb) { return rgb >= 0 && ((rgb >> 16) & 0xff) < 24 && ((rgb >> 8) & 0xff) < 24 && (rgb & 0xff) < 24; }
// The pause card's Resume button, bright cyan.
bool IsResumeCyan(long rgb) {
    return rgb >= 0 && ((rgb >> 16) & 0xff) < 100 && ((rgb >> 8) & 0xff) > 180 && (rgb & 0xff) > 200;
}

TEST(RealWindow, StartSteerResizeLoseFocusAndCloseAsAPlayerWould) {
    testaudio::XDisplay x(1366, 768);  // a common laptop screen
    if (!x.running()) GTEST_SKIP() << x.error();
    TempDir data;
    const auto report = data.path / "report.json";
    const std::string log = (data.path / "game.log").string();
    GameProcess game({"--data-dir", data.path.string(), "--report", report.string()}, log, OnDisplay(x.name()));
    const unsigned long win = x.WaitForWindow("Zimvora", 120);
    ASSERT_NE(win, 0u) << "no window; see " << log;

    // Start-up: the window fits the screen with room for a title bar, at the game's aspect.
    auto g = x.WindowGeometry(win);
    EXPECT_GE(g.y, 20) << "room for the title bar";
    EXPECT_LE(g.y + g.h, 768);
    EXPECT_NEAR(static_cast<double>(g.w) / g.h, 720.0 / 1560.0, 0.01);
    EXPECT_EQ(g.w * 1560, g.h * 720) << "exactly the game's shape, the picture filling it: " << g.w << "x" << g.h;
    EXPECT_GT(g.h, 600) << "as large as the screen allows";

    // A new player's first run is readied after the loading screen: the HUD's opening sends
    // "start_enter", and from then on the first press starts the run.
    ASSERT_TRUE(WaitUntil([&] { return AnalyticsLogged(data.path, "start_enter"); }, 180))
        << "no run readied; see " << log;
    ASSERT_TRUE(x.Screenshot(ShotDir() + "/1-ready.png"));

    // A drag-steered run: press in the lower part of the window, sway left and right.
    const int cx = g.x + g.w / 2, cy = g.y + g.h * 3 / 4;
    // The press starts the run ("rookie_firstsong"); a press that came while the HUD was
    // still settling in is made again.
    bool started = false;
    for (int attempt = 0; attempt < 12 && !started; ++attempt) {
        x.Xdotool("mousemove " + std::to_string(cx) + " " + std::to_string(cy));
        x.Xdotool("mousedown 1");
        started = WaitUntil([&] { return AnalyticsLogged(data.path, "rookie_firstsong"); }, 10);
        if (!started) x.Xdotool("mouseup 1");
    }
    ASSERT_TRUE(started) << "no press started the run; see " << log;
    // The sway lasts for a stretch of wall time, not a count of moves: the first song's third
    // beat is 3.85 s in, and on a quiet machine 60 quick moves ended before it.
    const auto swayEnd = std::chrono::steady_clock::now() + 7s;
    for (int i = 0; i < 60 || std::chrono::steady_clock::now() < swayEnd; ++i) {
        const int dx = static_cast<int>(std::lround(25 * std::sin(i * 0.35)));
        x.Xdotool("mousemove " + std::to_string(cx + dx) + " " + std::to_string(cy));
        std::this_thread::sleep_for(50ms);
        if (i == 40) x.Screenshot(ShotDir() + "/2-run.png");
    }
    x.Xdotool("mouseup 1");

    // A resize to a wide window: the picture is letterboxed with bars at the sides.
    x.Xdotool("windowsize --sync " + std::to_string(win) + " 700 600");
    g = x.WindowGeometry(win);
    EXPECT_EQ(g.w, 700);
    EXPECT_EQ(g.h, 600);
    const int picW = static_cast<int>(std::lround(600 * 720.0 / 1560.0));
    const int barW = (700 - picW) / 2;
    // Once the game has drawn at the new size, the picture reaches its own edges (the scene
    // is nowhere black) and the bars beside it stay dark; a picture stretched over the
    // window, or one still drawn at the old size, fails until the deadline.
    const auto letterboxed = [&] {
        bool leftEdge = false, rightEdge = false;
        for (int y : {150, 300, 450}) {
            if (!IsDark(x.Pixel(g.x + barW / 2, g.y + y)) || !IsDark(x.Pixel(g.x + 700 - barW / 2, g.y + y)))
                return false;
            for (int d = 2; d < picW / 6; d += 4) {
                leftEdge = leftEdge || !IsDark(x.Pixel(g.x + barW + d, g.y + y));
                rightEdge = rightEdge || !IsDark(x.Pixel(g.x + barW + picW - d, g.y + y));
            }
        }
        return leftEdge && rightEdge;
    };
    EXPECT_TRUE(WaitUntil(letterboxed, 60)) << "no letterboxed picture at 700x600";
    ASSERT_TRUE(x.Screenshot(ShotDir() + "/3-resized.png"));

    // Focus moves to another window: the run pauses.
    const std::string other = "DISPLAY=" + x.name() + " xmessage -geometry +10+10 other >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(other.c_str()), 0);
    const unsigned long msg = x.WaitForWindow("xmessage", 60);
    ASSERT_NE(msg, 0u);
    x.Xdotool("windowfocus --sync " + std::to_string(msg));
    // The pause card comes up in the middle of the picture, its Resume button there.
    EXPECT_TRUE(WaitUntil([&] { return IsResumeCyan(x.Pixel(g.x + 350, g.y + g.h / 2)); }, 60))
        << "no pause card on screen";
    ASSERT_TRUE(x.Screenshot(ShotDir() + "/4-focus-lost.png"));
    x.Xdotool("windowkill " + std::to_string(msg));

    // Closed as a window manager's close button does.
    ASSERT_TRUE(x.RequestClose(win));
    EXPECT_EQ(game.Wait(120), 0) << "see " << log;

    const auto r = ReadJson(report);
    ASSERT_TRUE(r.is_object()) << "no report";
    // The drag reached the game: the run started and landed tiles.
    ASSERT_FALSE(r["runs"].empty());
    EXPECT_GE(r["runs"][0]["landings"].size(), 3u);
    bool pausedOnFocusLoss = false;
    for (const auto& s : r["screens"])
        if (s.dump().find("PausePanel") != std::string::npos) pausedOnFocusLoss = true;
    EXPECT_TRUE(pausedOnFocusLoss);
    // Frames were paced, not spun as fast as the CPU allows (a slow machine only makes them
    // longer, and fewer in the session: a loaded machine drew 96 in one).
    EXPECT_GT(r["frames"]["count"].get<int>(), 30);
    EXPECT_GE(r["frames"]["p50Ms"].get<double>(), 12.0);
    EXPECT_TRUE(r["audio"].is_object());

    // Closing saved the window's placement and left a readable save.
    const auto place = ReadJson(data.path / "window.json");
    EXPECT_EQ(place.value("width", 0), 700);
    EXPECT_EQ(place.value("height", 0), 600);
    EXPECT_TRUE(ReadJson(data.path / "json" / "userData.json").is_object());

    // The next start comes back where the player left it.
    GameProcess again({"--data-dir", data.path.string(), "--until", "3"}, log + ".2", OnDisplay(x.name()));
    const unsigned long win2 = x.WaitForWindow("Zimvora", 120);
    ASSERT_NE(win2, 0u);
    const auto g2 = x.WindowGeometry(win2);
    EXPECT_EQ(g2.w, 700);
    EXPECT_EQ(g2.h, 600);
    EXPECT_EQ(again.Wait(180), 0);
}

}  // namespace
