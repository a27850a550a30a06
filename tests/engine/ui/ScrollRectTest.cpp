/*
 * Drags a ScrollRect with simulated pointer input and reads back where its content sits. Down,
 * Move and Up make the drag, and Frame lets inertia and the return from an edge run. The scroll
 * offset is the content's anchoredPosition().y: with the usual 2000 units in a view of 800 it is 0
 * at the top and 1200 at the end. All tests share one list layout, varied by movement type or
 * content height.
 */
#include "UITestUtil.h"

#include "engine/ui/ScrollRect.h"

using namespace engine;
using nlohmann::json;

namespace {
// A 720 x 800 vertical list at the bottom of the screen over 2000 units of content.
json List(const char* movement, float contentHeight = 2000) {
    // Both contents hang from the list's top edge by a pivot at y 1, so raising one by some amount
    // scrolls down by that amount. The ScrollRect refers to Content only; Other lies unused until
    // the swap test hands it over.
    return json::array(
        {{{"name", "List"},
          {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"size", {720, 800}}}},
          {"components",
           json::array(
               {{{"type", "Image"}},
                {{"type", "ScrollRect"}, {"content", "Content"}, {"horizontal", false}, {"movementType", movement}}})},
          {"children",
           json::array({{{"name", "Content"},
                         {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"size", {0, contentHeight}}}}},
                        {{"name", "Other"},
                         {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"size", {0, 1000}}}}}})}}});
}
}  // namespace

TEST_F(UITest, ScrollClampsOrStretchesAtItsEdges) {
    const struct {
        const char* movement;
        // dragBy is the pointer's travel in y, upwards positive, so a positive drag scrolls
        // towards the end. duringDrag is the offset while the pointer is still down, settled the
        // one after release and 120 frames. RubberDelta gets the overshoot as a positive length,
        // so its result is negated for a pull past the top.
        float dragBy, duringDrag, settled;
    } cases[] = {
        {"clamped", -300, 0, 0},                                   // past the top: held at the edge
        {"clamped", 1500, 1200, 1200},                             // past the end: 2000 - 800
        {"elastic", -300, -ScrollRect::RubberDelta(300, 800), 0},  // rubber band, then back
        {"elastic", 500, 500, 500},                                // inside: stays
        {"unrestricted", -300, -300, -300},
    };
    for (const auto& c : cases) {
        Scene::Get().Clear();
        GameObject* root = Canvas(List(c.movement));
        auto* content = Rect(root, "List/Content");
        Down(360, 400);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            // The last step has i equal to steps and lands exactly on dragBy. With 1500 the
            // pointer ends at 1900, far outside the 800 high list, and the press goes on driving
            // it.
            Move(360, 400 + c.dragBy * static_cast<float>(i) / steps);
            Frame();
        }
        EXPECT_NEAR(content->anchoredPosition().y, c.duringDrag, 0.5) << c.movement << " " << c.dragBy;
        Up(360, 400 + c.dragBy);
        auto* scroll = Find(root, "List")->gameObject()->GetComponent<ScrollRect>();
        scroll->StopMovement();  // no fling: only the edge behaviour
        // Gives an elastic list time to travel back to its edge.
        for (int i = 0; i < 120; ++i) Frame();
        EXPECT_NEAR(content->anchoredPosition().y, c.settled, 0.5) << c.movement << " " << c.dragBy;
    }
}

TEST_F(UITest, FlungContentCoastsSlowsAndStopsInsideTheBounds) {
    GameObject* root = Canvas(List("elastic"));
    auto* content = Rect(root, "List/Content");
    auto* scroll = Find(root, "List")->gameObject()->GetComponent<ScrollRect>();
    Down(360, 200);
    for (int i = 1; i <= 6; ++i) {
        Move(360, 200 + 40.0f * static_cast<float>(i));
        Frame();
    }
    Up(360, 440);
    const float released = content->anchoredPosition().y;
    // Fatal, because the rest of the test means nothing unless the release left the content
    // moving.
    ASSERT_GT(scroll->velocity().y, 1000);
    std::vector<float> speeds;
    float last = released;
    for (int i = 0; i < 600; ++i) {
        Frame();
        // Distance covered in one frame, not a velocity per second.
        speeds.push_back(content->anchoredPosition().y - last);
        last = content->anchoredPosition().y;
    }
    EXPECT_GT(last, released + 100) << "inertia carries the content on";
    EXPECT_GT(speeds[0], speeds[30]) << "and it slows down";
    // Compared for equality: the velocity has to end at exactly zero, not merely fade towards it.
    EXPECT_EQ(scroll->velocity().y, 0) << "until it stops";
    // An elastic list may overshoot while it coasts, so the end at 1200 is checked only after the
    // 600 frames.
    EXPECT_LE(last, 1200.5f) << "never beyond the end once settled";
}

TEST_F(UITest, NormalizedPositionAndValueChangedEvents) {
    GameObject* root = Canvas(List("elastic"));
    auto* scroll = Find(root, "List")->gameObject()->GetComponent<ScrollRect>();
    auto* content = Rect(root, "List/Content");
    std::vector<Vector2> events;
    scroll->onValueChanged.AddListener([&](Vector2 v) { events.push_back(v); });
    Frame();
    EXPECT_TRUE(events.empty()) << "nothing moved";
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4) << "top shown";
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->anchoredPosition().y, 1200, 0.01);
    // 1 is the top and 0 the end, so 0.25 lies at (1 - 0.25) * 1200 = 900.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(content->anchoredPosition().y, 900, 0.01);
    Frame();
    Frame();
    // Two positions were set before the first Frame, yet they give one event, which carries the
    // last of them. The second Frame moves nothing and adds none.
    ASSERT_EQ(events.size(), 1u) << "one event for the frame it moved in";
    EXPECT_NEAR(events[0].y, 0.25f, 1e-4);

    // Content smaller than the view sits at the top and cannot scroll away.
    Scene::Get().Clear();
    // The pointers taken above belong to the tree just cleared, so Content is looked up again from
    // the new root.
    root = Canvas(List("clamped", 300));
    Down(360, 400);
    Move(360, 700);
    Up(360, 700);
    Frame();
    EXPECT_NEAR(Rect(root, "List/Content")->anchoredPosition().y, 0, 0.01);
}

TEST_F(UITest, ScrollContentCanBeSwapped) {
    GameObject* root = Canvas(List("elastic"));
    auto* scroll = Find(root, "List")->gameObject()->GetComponent<ScrollRect>();
    RectTransform* first = Rect(root, "List/Content");
    RectTransform* other = Rect(root, "List/Other");
    scroll->SetContent(other);
    Down(360, 200);
    Move(360, 300);
    Up(360, 300);
    // Read without a Frame in between, so the offset is the drag's 100 units alone, with no
    // inertia added.
    EXPECT_NEAR(other->anchoredPosition().y, 100, 0.01);
    EXPECT_NEAR(first->anchoredPosition().y, 0, 0.01);
}
