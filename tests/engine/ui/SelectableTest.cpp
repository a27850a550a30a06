/*
 * Presses, taps and drags buttons, toggles and sliders, then checks their state and what they do
 * to the nodes they control. Widget places a component together with an image at a known spot, so
 * the tests can aim at it by pixel coordinates. Tap stands for a whole click, while Down and Up
 * are used apart where the held state matters. Listeners collect the events, which shows which
 * actions report a change and which stay silent. Where a test builds a second tree, it clears the
 * scene and fetches its pointers anew.
 */
#include "UITestUtil.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

using namespace engine;
using nlohmann::json;

namespace {
// With the pivot in the middle, the widget covers x 160 to 560 and y 450 to 550, so a press at
// (360, 500) hits its centre. The slider test derives its expected values from these edges.
json Widget(const std::string& name, json widget, json children = json::array()) {
    return {{"name", name},
            {"rect", {{"anchor", "bottom-left"}, {"pos", {360, 500}}, {"size", {400, 100}}}},
            {"components", json::array({{{"type", "Image"}}, widget})},
            {"children", children}};
}
}  // namespace

TEST_F(UITest, ButtonsShowPressAndDisabledStates) {
    GameObject* root = Canvas(
        json::array({Widget("Tint", {{"type", "Button"}, {"transition", "tint"}, {"pressedColor", "#808080"}})}));
    auto* img = Find(root, "Tint")->gameObject()->GetComponent<Image>();
    auto* btn = Find(root, "Tint")->gameObject()->GetComponent<Button>();
    Down(360, 500);
    // The image is white at rest, so while pressed it shows the pressed colour itself: #80 is 128
    // in each channel.
    EXPECT_EQ(img->tint, Color::FromBytes(128, 128, 128));
    Up(360, 500);
    EXPECT_EQ(img->tint, Color::White());
    btn->interactable = false;
    // Applies the disabled colour at once, without waiting for a press or a frame.
    btn->UpdateVisual();
    EXPECT_EQ(img->tint, btn->disabledColor);
    int clicks = 0;
    btn->onClick.AddListener([&] { ++clicks; });
    // The listener is in place before the tap, so a count of 0 means that the disabled button
    // swallowed the click.
    Tap(360, 500);
    EXPECT_EQ(clicks, 0);

    Scene::Get().Clear();
    root = Canvas(json::array({Widget("Scale", {{"type", "Button"}, {"style", "primary"}})}));
    Transform* t = Find(root, "Scale");
    Down(360, 500);
    EXPECT_NEAR(t->localScale().x, 0.94f, 1e-5);
    Move(900, 900);  // wandering off keeps the press until release
    EXPECT_NEAR(t->localScale().x, 0.94f, 1e-5);
    // Released away from the button, and the scale still has to return to what it was before the
    // press.
    Up(900, 900);
    EXPECT_NEAR(t->localScale().x, 1.0f, 1e-5);
    // A scale animation on the button is left alone between presses, and a press is
    // relative to it.
    t->SetLocalScale({1.2f, 1.2f, 1});
    Frame();
    EXPECT_NEAR(t->localScale().x, 1.2f, 1e-5);
    Down(360, 500);
    // The press multiplies the scale it finds: 1.2 * 0.94 = 1.128. Release then goes back to 1.2,
    // not to 1.
    EXPECT_NEAR(t->localScale().x, 1.2f * 0.94f, 1e-5);
    Up(360, 500);
    EXPECT_NEAR(t->localScale().x, 1.2f, 1e-5);
    // The style also dressed the image.
    EXPECT_NE(t->gameObject()->GetComponent<Image>()->sprite, nullptr);
}

TEST_F(UITest, ToggleFlipsOnClickAndShowsItsMark) {
    GameObject* root = Canvas(json::array(
        {Widget("T", {{"type", "Toggle"}, {"graphic", "Mark"}},
                json::array({{{"name", "Mark"},
                              {"rect", {{"anchor", "stretch"}}},
                              {"components", json::array({{{"type", "Image"}, {"raycastTarget", false}}})}}}))}));
    auto* toggle = Find(root, "T")->gameObject()->GetComponent<Toggle>();
    auto* mark = Find(root, "T/Mark")->gameObject()->GetComponent<Image>();
    std::vector<bool> changes;
    toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    EXPECT_FALSE(toggle->isOn());
    // The mark is shown and hidden through its image's enabled flag; its node stays where it is.
    EXPECT_FALSE(mark->enabled());
    Tap(360, 500);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(mark->enabled());
    Tap(360, 500);
    toggle->SetIsOn(true, false);  // set by code without telling listeners
    // Only the two taps were reported. The silent SetIsOn leaves no entry, yet the mark follows
    // it.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(mark->enabled());
}

TEST_F(UITest, ToggleGroupKeepsOneOn) {
    json kids = json::array();
    for (int i = 0; i < 3; ++i) {
        // The group path "/" leads to the root of the tree, where the ToggleGroup sits. Only T2
        // starts switched on.
        json w = Widget("T" + std::to_string(i), {{"type", "Toggle"}, {"group", "/"}, {"isOn", i == 2}});
        // Centres at y 300, 500 and 700. The widgets are 100 high, so they do not overlap and each
        // tap reaches just one.
        w["rect"]["pos"] = {360, 300 + 200 * i};
        kids.push_back(w);
    }
    // Put together by hand because the root has to carry the ToggleGroup next to its Canvas.
    json root = {{"name", "Root"},
                 {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"size", {720, 1560}}}},
                 {"components", json::array({{{"type", "Canvas"}}, {{"type", "ToggleGroup"}}})},
                 {"children", kids}};
    GameObject* r = Build(root);
    auto on = [&](int i) {
        return Find(r, ("T" + std::to_string(i)).c_str())->gameObject()->GetComponent<Toggle>()->isOn();
    };
    EXPECT_FALSE(on(0));
    EXPECT_TRUE(on(2));
    Tap(360, 300);
    EXPECT_TRUE(on(0));
    EXPECT_FALSE(on(2)) << "turning one on turns the others off";
    Tap(360, 300);
    EXPECT_TRUE(on(0)) << "the one that is on stays on";
    auto* group = r->GetComponent<ToggleGroup>();
    EXPECT_EQ(group->ActiveToggles().size(), 1u);
    // The same tap that was refused above now switches the last toggle off and leaves the group
    // empty.
    group->allowSwitchOff = true;
    Tap(360, 300);
    EXPECT_TRUE(group->ActiveToggles().empty());
}

TEST_F(UITest, SliderFollowsThePointerAlongItsDirection) {
    const struct {
        const char* direction;
        bool whole;
        Vector2 at;
        // The slider spans x 160 to 560, so x 260 is a quarter of the way: 2.5 out of 10 from the
        // left, 7.5 from the right. For whole numbers, 130 / 400 * 10 = 3.25 becomes 3.
        float value;
    } cases[] = {
        {"left-to-right", false, {160 + 100, 500}, 0.25f * 10},
        {"right-to-left", false, {160 + 100, 500}, 0.75f * 10},
        {"left-to-right", true, {160 + 130, 500}, 3},  // 3.25 rounds to 3
        {"left-to-right", false, {50, 500}, 0},        // clamped at the ends
        {"bottom-to-top", false, {360, 450 + 75}, 7.5f},
    };
    for (const auto& c : cases) {
        Scene::Get().Clear();
        GameObject* root =
            Canvas(json::array({Widget("S",
                                       {{"type", "Slider"},
                                        {"min", 0},
                                        {"max", 10},
                                        {"direction", c.direction},
                                        {"wholeNumbers", c.whole},
                                        {"fillRect", "Fill"},
                                        {"handleRect", "Handle"}},
                                       json::array({{{"name", "Fill"}, {"rect", {{"anchor", "stretch"}}}},
                                                    {{"name", "Handle"}, {"rect", {{"size", {20, 20}}}}}}))}));
        // Narrowed to 100 x 100 around the same centre. It still runs from y 450 to 550, so y 525
        // is three quarters of the way up.
        if (std::string(c.direction) == "bottom-to-top") Rect(root, "S")->SetSizeDelta({100, 100});
        auto* slider = Find(root, "S")->gameObject()->GetComponent<Slider>();
        Down(c.at.x, c.at.y);
        Up(c.at.x, c.at.y);
        EXPECT_NEAR(slider->value(), c.value, 1e-3) << c.direction << " " << c.at.x << "," << c.at.y;
        const float n = slider->normalizedValue();
        RectTransform* fill = Rect(root, "S/Fill");
        RectTransform* handle = Rect(root, "S/Handle");
        if (std::string(c.direction) == "left-to-right") {
            // The fill grows by moving one anchor, and the handle's anchor sits at the same
            // fraction.
            EXPECT_NEAR(fill->anchorMax().x, n, 1e-5);
            EXPECT_NEAR(handle->anchorMin().x, n, 1e-5);
        } else if (std::string(c.direction) == "right-to-left") {
            // Running from the right, the fill keeps its right side and moves the left one: a
            // value of 0.75 puts it at 0.25.
            EXPECT_NEAR(fill->anchorMin().x, 1 - n, 1e-5);
        } else {
            EXPECT_NEAR(fill->anchorMax().y, n, 1e-5);
        }
    }
    // Dragging moves it at once (no threshold) and reports each change.
    Scene::Get().Clear();
    GameObject* root = Canvas(json::array({Widget("S", {{"type", "Slider"}})}));
    auto* slider = Find(root, "S")->gameObject()->GetComponent<Slider>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // A press at the left edge gives 0, which the slider already holds, so it reports nothing. The
    // two moves make the two events, and the release adds none.
    Down(160, 500);
    Move(162, 500);
    Move(360, 500);
    Up(360, 500);
    ASSERT_EQ(values.size(), 2u);
    // No min or max is given, and the range is then 0 to 1: two pixels of 400 make 0.005.
    EXPECT_NEAR(values[0], 2.0f / 400, 1e-4);
    EXPECT_NEAR(values[1], 0.5f, 1e-4);
}
