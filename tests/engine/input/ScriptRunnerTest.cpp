/*
 * Checks the input script from its text to its effect. Parse turns lines into steps sorted by
 * time, or names the line it refuses; Schedule hands the steps to the frame loop, which plays them
 * as pointer input while it is stepped; ObjectPoint finds the screen point a press aims at. The
 * later tests change the shared frame loop, input, screen size or scene, and put them back at the
 * end for the tests that follow.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptRunner.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Options.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

TEST(ScriptRunner, ParsesGoodLinesInTimeOrder) {
    const char* text =
        "# a comment, then a blank line\n"
        "\n"
        "at 4 drag 100 1200 600 1200 0.3\n"
        "at 3.5 tap 360 1200\r\n"
        "  at 5 key escape  \n"
        "at 6 shot home.png\n"
        "at 6 down 0 0\n"
        "at 6.5 move 720 1560\n"
        "at 7 up 720 1560\n"
        "at 9 quit\n";
    std::vector<ScriptStep> s;
    std::string error;
    ASSERT_TRUE(ScriptRunner::Parse(text, "play.txt", s, &error)) << error;
    // Ten lines less the comment and the blank one. The drag at 4 is written before the tap at
    // 3.5, so the steps have to be sorted.
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0].kind, ScriptStep::Kind::Tap);
    EXPECT_EQ(s[0].at, 3.5);
    // Line numbers count from 1 and include comments and blank lines: comment 1, blank 2, drag 3,
    // tap 4. This one also ends in \r\n, which must not spoil its last number.
    EXPECT_EQ(s[0].line, 4);
    EXPECT_EQ(s[1].kind, ScriptStep::Kind::Drag);
    EXPECT_EQ(s[1].to, Vector2(600, 1200));
    EXPECT_NEAR(s[1].duration, 0.3, 1e-9);
    EXPECT_EQ(s[2].text, "escape");
    EXPECT_EQ(s[3].kind, ScriptStep::Kind::Shot);
    EXPECT_EQ(s[3].text, "home.png");
    EXPECT_EQ(s[4].kind, ScriptStep::Kind::Down);  // same time: file order kept
    EXPECT_EQ(s[7].kind, ScriptStep::Kind::Quit);
}

TEST(ScriptRunner, BadLinesNameFileAndLine) {
    const struct {
        const char* line;
        const char* expect;
    } cases[] = {
        {"tap 360 1200", "expected \"at SECONDS COMMAND"},
        {"at soon tap 1 2", "bad time 'soon'"},
        {"at -1 tap 1 2", "bad time '-1'"},
        {"at 1,5 tap 1 2", "bad time '1,5'"},
        {"at 1 tap 360", "'tap' takes X Y"},
        {"at 1 tap 360 1200 5", "'tap' takes X Y"},
        {"at 1 tap 360 abc", "'tap' takes X Y"},
        {"at 1 tap 800 100", "outside the 720 x 1560 canvas"},
        {"at 1 drag 0 0 10 10", "'drag' takes X1 Y1 X2 Y2 SECONDS"},
        {"at 1 drag 0 0 10 10 -1", "negative drag duration"},
        {"at 1 key", "'key' takes one key name"},
        {"at 1 key hyper", "unknown key 'hyper'"},
        {"at 1 shot", "'shot' takes one file name"},
        {"at 1 quit now", "'quit' takes nothing"},
        {"at 1 press", "'press' takes one object path"},
        {"at 1 press A/B C", "'press' takes one object path"},
        {"at 1 jump", "unknown command 'jump'"},
        {"at", "expected \"at SECONDS COMMAND"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptStep> s;
        std::string error;
        const std::string text = std::string("at 0 tap 1 1\n") + c.line + "\nat 2 quit\n";
        EXPECT_FALSE(ScriptRunner::Parse(text, "s.txt", s, &error)) << c.line;
        EXPECT_TRUE(s.empty()) << c.line;
        // rfind with position 0 can only match at the start, so this asks whether the error begins
        // with file and line.
        EXPECT_EQ(error.rfind("s.txt:2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.line << " -> " << error;
    }
}

// The script drives input through the frame loop, in game time, with canvas coordinates
// (top-left origin) turned into screen pixels (bottom-left origin).
TEST(ScriptRunner, TapAndDragArriveThroughInputOnTheirFrames) {
    FrameLoop::Reset();
    Input::Reset();
    Options o;
    o.headless = true;
    // Ten frames a second make each step 0.1 s, so every time in the script below falls on a
    // frame.
    o.fps = 10;
    FrameLoop::Configure(o);
    Device::SetScreenSize(360, 780);  // half the canvas
    Input::Start();
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(
        ScriptRunner::Parse("at 0.2 tap 360 1200\nat 0.5 drag 100 1500 300 1500 0.2\nat 1 quit\n", "s", steps, &error));
    ScriptRunner::Schedule(steps);

    struct Seen {
        double t;
        bool down, held, up;
        Vector2 pos;
    };
    std::vector<Seen> seen;
    // The script quits at 1 s, long before 30 frames; the count only ends the loop if the quit
    // never arrives.
    for (int i = 0; i < 30 && !FrameLoop::quitting(); ++i) {
        FrameLoop::Step();
        // Sampled after the step, so each entry shows the input state that frame left behind.
        seen.push_back({Time::time(), Input::GetMouseButtonDown(0), Input::GetMouseButton(0),
                        Input::GetMouseButtonUp(0), Input::mousePosition()});
    }
    EXPECT_TRUE(FrameLoop::quitting());
    // Looks a frame up by its time with a small tolerance, as sums of 0.1 are not exact.
    auto at = [&](double t) -> const Seen& {
        for (const auto& s : seen)
            if (std::abs(s.t - t) < 1e-6) return s;
        // Static, so the returned reference stays valid. ADD_FAILURE records the miss and lets the
        // test go on.
        static Seen none{};
        ADD_FAILURE() << "no frame at " << t;
        return none;
    };
    EXPECT_FALSE(at(0.1).held);
    EXPECT_TRUE(at(0.2).down);
    EXPECT_EQ(at(0.2).pos, Vector2(180, 180));  // (360, 1200) top-left -> (180, (1560-1200)/2)
    // A tap is a press on its own frame and a release on the next.
    EXPECT_TRUE(at(0.3).up);
    EXPECT_TRUE(at(0.5).down);
    // (100, 1500) on the canvas: 100 / 2 = 50 across, (1560 - 1500) / 2 = 30 up.
    EXPECT_EQ(at(0.5).pos, Vector2(50, 30));
    EXPECT_TRUE(at(0.6).held);
    // The drag runs from 100 to 300 in 0.2 s; after 0.1 s it is at 200, which is 100 in screen
    // pixels.
    EXPECT_NEAR(at(0.6).pos.x, 100, 1e-3f);  // halfway
    EXPECT_TRUE(at(0.7).up);
    EXPECT_NEAR(at(0.7).pos.x, 150, 1e-3f);
    FrameLoop::Reset();
    Input::Reset();
    Scene::Get().Clear();
    Device::SetScreenSize(720, 1560);
}

// A press finds its object by the whole path or by the end of one, skips hidden objects,
// and taps the centre of its rectangle.
TEST(ScriptRunner, PressFindsTheActiveObjectByPathOrPathEnd) {
    Scene::Get().Clear();
    GameObject* root = GameObject::Create("Root", nullptr, true);
    GameObject* hidden = GameObject::Create("Panel", root->transform(), true);
    GameObject::Create("Btn", hidden->transform(), true);
    // This panel comes first and has the same path as the shown one. Its button is hidden only
    // through its parent, so a search that looks at the button's own flag alone would pick the
    // wrong object.
    hidden->SetActive(false);
    GameObject* shown = GameObject::Create("Panel", root->transform(), true);
    GameObject* btn = GameObject::Create("Btn", shown->transform(), true);
    btn->rectTransform()->SetSizeDelta({100, 40});
    btn->rectTransform()->SetAnchoredPosition({30, 10});
    Vector3 c[4];
    btn->rectTransform()->GetWorldCorners(c);
    // Corners 0 and 2 lie opposite each other, so their midpoint is the centre.
    const Vector2 centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    for (const char* path : {"Root/Panel/Btn", "Panel/Btn", "Btn"}) {
        const auto p = ScriptRunner::ObjectPoint(path);
        ASSERT_TRUE(p.has_value()) << path;
        EXPECT_EQ(*p, centre) << path;
    }
    // A button exists, but the part of the path before it must match too.
    EXPECT_FALSE(ScriptRunner::ObjectPoint("Other/Btn").has_value());
    EXPECT_FALSE(ScriptRunner::ObjectPoint("Root/Nothing").has_value());
    // Now both panels are hidden and the same path finds nothing.
    shown->SetActive(false);
    EXPECT_FALSE(ScriptRunner::ObjectPoint("Panel/Btn").has_value());
    Scene::Get().Clear();
}

}  // namespace
}  // namespace engine
