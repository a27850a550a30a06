#include <gtest/gtest.h>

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
    EXPECT_FALSE(Input::GetMouseButtonDown(0));     // the second finger is not the primary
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
