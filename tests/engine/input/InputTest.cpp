#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    static void Frame() { Input::ProcessFrame(); }
};

TEST_F(InputTest, PressHoldReleaseAcrossFrames) {
    Input::InjectPointerDown(100, 200);
    EXPECT_FALSE(Input::GetMouseButton(0));  // queued until the next input step
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 200));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    Input::InjectPointerMove(130, 180);
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -20));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Input::InjectPointerUp(140, 170);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);  // the ended touch is still reported this frame
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::mousePosition(), Vector2(140, 170));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, DownAndUpInOneFrameIsAClick) {
    Input::InjectPointerDown(50, 60);
    Input::InjectPointerUp(52, 61);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    const auto& ev = Input::pointerEvents();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, PointerEventKind::Down);
    EXPECT_EQ(ev[1].kind, PointerEventKind::Up);
    EXPECT_TRUE(ev[0].primary && ev[1].primary);
    EXPECT_EQ(ev[1].position, Vector2(52, 61));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::pointerEvents().empty());
    // A release or move of a finger that is not down changes nothing but the hover position.
    Input::InjectPointerUp(1, 1);
    Input::InjectPointerMove(7, 8);
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::pointerEvents().empty());
    EXPECT_EQ(Input::mousePosition(), Vector2(7, 8));
}

TEST_F(InputTest, SecondFingerCountsAndTakesOverAfterThePrimaryLifts) {
    Input::InjectPointerDown(10, 10, 1);
    Frame();
    Input::InjectPointerDown(500, 500, 2);
    Frame();
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));  // the second finger is not the primary
    EXPECT_EQ(Input::mousePosition(), Vector2(10, 10));
    Input::InjectPointerMove(600, 600, 2);
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vector2(10, 10));

    Input::InjectPointerUp(10, 10, 1);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Frame();  // the remaining finger becomes primary with a fresh press
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(600, 600));
    EXPECT_EQ(Input::touchCount(), 1);
    Input::InjectPointerCancel(2);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, PrimaryAtAnswersWhereThePointerWasAtAPastMoment) {
    // A press, two moves and a release inside frames of 0.1 s, each event stamped with its
    // own moment; then a new press. The path answers for moments between the events.
    Input::InjectPointerDown(100, 500, Input::kMouseFinger, 1.00);
    Input::InjectPointerMove(150, 500, Input::kMouseFinger, 1.03);
    Frame();
    Input::InjectPointerMove(220, 500, Input::kMouseFinger, 1.08);
    Input::InjectPointerUp(230, 500, Input::kMouseFinger, 1.12);
    Frame();
    Input::InjectPointerDown(400, 500, Input::kMouseFinger, 1.25);
    Frame();
    const struct {
        double at;
        bool held;
        float x;
        bool pressedSince;
    } cases[] = {
        {1.00, true, 100, true},  // at the first press itself (the second one is later)
        {1.02, true, 100, true},  // between the press and the first move
        {1.05, true, 150, true},  {1.10, true, 220, true}, {1.20, false, 230, true},  // released, before the next press
        {1.30, true, 400, false},                                                     // the current press
        {0.50, false, 100, true},  // before anything kept: nothing held, pressed since
    };
    for (const auto& c : cases) {
        const Input::PointerAt p = Input::PrimaryAt(c.at);
        EXPECT_EQ(p.held, c.held) << "at " << c.at;
        if (c.at >= 1.0) {
            EXPECT_EQ(p.position.x, c.x) << "at " << c.at;
        }
        EXPECT_EQ(p.pressedSince, c.pressedSince) << "at " << c.at;
    }
    // The latest press is the one at 1.25, whatever moves follow it.
    EXPECT_DOUBLE_EQ(Input::PrimaryPressTime(), 1.25);
    // A stamp older than one already applied cannot reorder the path.
    Input::InjectPointerMove(410, 500, Input::kMouseFinger, 1.10);
    Frame();
    EXPECT_EQ(Input::PrimaryAt(1.26).position.x, 410);
    EXPECT_DOUBLE_EQ(Input::PrimaryPressTime(), 1.25);
}

TEST_F(InputTest, EventTicksMapOntoTheFrameClock) {
    // An SDL event 40 ms before "now" happened 40 ms before this frame's moment; the
    // difference is taken across the tick counter's wrap, and a stamp from the future
    // counts as now.
    Time::Advance(0.0f, 5.0);
    EXPECT_NEAR(Input::TimeFromTicks(960, 1000), Time::realtimeSinceStartup() - 0.04, 1e-9);
    EXPECT_NEAR(Input::TimeFromTicks(0xFFFFFFF0u, 24), Time::realtimeSinceStartup() - 0.04, 1e-9);
    EXPECT_DOUBLE_EQ(Input::TimeFromTicks(1010, 1000), Time::realtimeSinceStartup());
    Time::Reset();
}

// A reset loop rewinds the clock the pointer path is stamped on: the next world's presses
// keep their own moments rather than the last one of the world before.
TEST_F(InputTest, ALoopResetForgetsThePointerPathOfTheWorldBefore) {
    Input::InjectPointerDown(10, 10, Input::kMouseFinger, 20.0);
    Frame();
    Input::InjectPointerUp(10, 10, Input::kMouseFinger, 20.1);
    Frame();
    ASSERT_DOUBLE_EQ(Input::PrimaryPressTime(), 20.0);
    FrameLoop::Reset();
    EXPECT_LT(Input::PrimaryPressTime(), 0);
    Input::InjectPointerDown(10, 10, Input::kMouseFinger, 0.5);
    Frame();
    EXPECT_DOUBLE_EQ(Input::PrimaryPressTime(), 0.5);
}

TEST_F(InputTest, KeysAndKeyNames) {
    Input::InjectKeyPress(KeyCode::Escape);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_EQ(KeyCodeFromName("back"), KeyCode::Escape);
    EXPECT_EQ(KeyCodeFromName("ENTER"), KeyCode::Return);
    EXPECT_EQ(KeyCodeFromName("hyper"), KeyCode::None);
}

}  // namespace
}  // namespace engine
