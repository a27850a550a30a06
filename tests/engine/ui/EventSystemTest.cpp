#include "UITestUtil.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

using namespace engine;
using nlohmann::json;

namespace {
// A 200 x 100 button centred at (x, y) in canvas units (bottom-left origin).
json ButtonAt(const std::string& name, float x, float y, json extra = json::array()) {
    json comps = json::array({{{"type", "Image"}}, {{"type", "Button"}}});
    for (auto& c : extra) comps.push_back(c);
    return {{"name", name},
            {"rect", {{"anchor", "bottom-left"}, {"pos", {x, y}}, {"size", {200, 100}}}},
            {"components", comps}};
}

struct Clicks {
    std::map<std::string, int> count;
    void Watch(GameObject* root, const char* path) {
        auto* b = root->transform()->Find(path)->gameObject()->GetComponent<Button>();
        b->onClick.AddListener([this, p = std::string(path)] { ++count[p]; });
    }
};

// Records every event that reaches it.
class Recorder : public EventTrigger {
public:
    std::vector<std::string> seen;
    void OnPointerDown(PointerEventData&) override { seen.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { seen.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { seen.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { seen.push_back("begin"); }
    void OnDrag(PointerEventData&) override { seen.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { seen.push_back("end"); }
};
}  // namespace

TEST_F(UITest, PressGoesToTheTopmostTargetUnderThePointer) {
    // B overlaps A and comes later, so it is drawn above A; a second canvas sorts above both.
    GameObject* root = Canvas(json::array({ButtonAt("A", 300, 500), ButtonAt("B", 350, 500)}));
    Clicks clicks;
    clicks.Watch(root, "A");
    clicks.Watch(root, "B");
    Tap(230, 500);  // only A
    Tap(330, 500);  // both: B is on top
    Tap(430, 500);  // only B
    Tap(600, 900);  // nothing
    EXPECT_EQ(clicks.count["A"], 1);
    EXPECT_EQ(clicks.count["B"], 2);

    json overlay = {{"name", "Overlay"},
                    {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"size", {720, 1560}}}},
                    {"components", json::array({{{"type", "Canvas"}, {"sortingOrder", 5}}})},
                    {"children", json::array({ButtonAt("Cover", 300, 500)})}};
    GameObject* top = Build(overlay);
    clicks.Watch(top, "Cover");
    Tap(230, 500);
    EXPECT_EQ(clicks.count["A"], 1);
    EXPECT_EQ(clicks.count["Cover"], 1);
}

TEST_F(UITest, MasksGroupsAndInactiveObjectsDecideWhatIsHit) {
    GameObject* root = Canvas(json::array({
        ButtonAt("Below", 360, 800),
        {{"name", "Mask"},
         {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"pos", {0, 700}}, {"size", {360, 200}}}},
         {"components", json::array({{{"type", "RectMask2D"}}})},
         {"children", json::array({ButtonAt("Masked", 360, 100)})}},  // half inside the mask
        {{"name", "Group"},
         {"rect", {{"anchor", "stretch"}}},
         {"components", json::array({{{"type", "CanvasGroup"}}})},
         {"children", json::array({ButtonAt("Grouped", 360, 300)})}},
        ButtonAt("Lower", 360, 300),
    }));
    Clicks clicks;
    for (const char* p : {"Below", "Mask/Masked", "Group/Grouped", "Lower"}) clicks.Watch(root, p);
    Tap(300, 800);  // inside the mask: the masked button is above "Below"
    Tap(420, 800);  // outside the mask: the masked part is not there
    EXPECT_EQ(clicks.count["Mask/Masked"], 1);
    EXPECT_EQ(clicks.count["Below"], 1);

    auto* group = Find(root, "Group")->gameObject()->GetComponent<CanvasGroup>();
    auto* lower = Find(root, "Lower")->gameObject();
    // "Lower" is above "Grouped" and takes the tap; hidden, the grouped one gets it.
    lower->SetActive(false);
    Tap(360, 300);
    EXPECT_EQ(clicks.count["Group/Grouped"], 1);
    // A group that does not block raycasts lets the pointer through to nothing here.
    group->blocksRaycasts = false;
    Tap(360, 300);
    EXPECT_EQ(clicks.count["Group/Grouped"], 1);
    // A group that is not interactable still blocks, but its button does not click.
    group->blocksRaycasts = true;
    group->interactable = false;
    lower->SetActive(true);
    lower->transform()->SetAsFirstSibling();
    Tap(360, 300);
    EXPECT_EQ(clicks.count["Group/Grouped"], 1);
    EXPECT_EQ(clicks.count["Lower"], 0);
    EXPECT_FALSE(Find(root, "Group/Grouped")->gameObject()->GetComponent<Button>()->IsInteractable());
}

TEST_F(UITest, ClickNeedsPressAndReleaseOnTheSameWidgetWithoutADrag) {
    GameObject* root = Canvas(json::array({ButtonAt("A", 200, 500), ButtonAt("B", 500, 500)}));
    Clicks clicks;
    clicks.Watch(root, "A");
    clicks.Watch(root, "B");
    auto* a = Find(root, "A")->gameObject()->GetComponent<Button>();
    Down(200, 500);
    EXPECT_TRUE(a->pressed());
    Move(505, 500);
    Up(505, 500);  // released over B: nobody clicks
    EXPECT_FALSE(a->pressed());
    EXPECT_EQ(clicks.count["A"] + clicks.count["B"], 0);
    // Wandering off and back before releasing still clicks (no drag handler above A).
    Down(200, 500);
    Move(500, 500);
    Move(210, 500);
    Up(210, 500);
    EXPECT_EQ(clicks.count["A"], 1);
}

TEST_F(UITest, DragStartsPastTheThresholdAndCancelsTheClickBelow) {
    GameObject* root = Canvas(json::array(
        {{{"name", "List"},
          {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"pos", {0, 0}}, {"size", {720, 800}}}},
          {"components", json::array({{{"type", "Image"}},
                                      {{"type", "RectMask2D"}},
                                      {{"type", "ScrollRect"}, {"content", "Content"}, {"horizontal", false}}})},
          {"children", json::array({{{"name", "Content"},
                                     {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"size", {0, 2000}}}},
                                     {"children", json::array({ButtonAt("Row", 360, 1700)})}}})}}}));
    Clicks clicks;
    clicks.Watch(root, "List/Content/Row");
    auto* scroll = Find(root, "List")->gameObject()->GetComponent<ScrollRect>();
    auto* content = Rect(root, "List/Content");
    // Row's centre on screen: content top at 800, row 300 below the top.
    const float y = 800 - 300;
    const float threshold = EventSystem::Get().dragThreshold;
    Down(360, y);
    Move(360, y + threshold * 0.5f);
    Up(360, y + threshold * 0.5f);
    EXPECT_EQ(clicks.count["List/Content/Row"], 1) << "a small wobble is still a tap";
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);

    Down(360, y);
    Move(360, y + threshold + 1);
    Move(360, y + 150);
    EXPECT_TRUE(scroll->dragging());
    EXPECT_FALSE(Find(root, "List/Content/Row")->gameObject()->GetComponent<Button>()->pressed());
    Up(360, y + 150);
    EXPECT_EQ(clicks.count["List/Content/Row"], 1) << "a drag is not a click";
    EXPECT_NEAR(content->anchoredPosition().y, 150, 0.01) << "the content follows the finger";
}

TEST_F(UITest, DragReachesTheRelayAndTheScrollAreaUnderIt) {
    // Relay as an ancestor of the row inside the list, and relay as an overlay sibling above it.
    for (bool overlay : {false, true}) {
        Scene::Get().Clear();
        json relayNode = {{"name", "Relay"},
                          {"rect", {{"anchor", "stretch"}}},
                          {"components", json::array({{{"type", "Image"}, {"color", "#00000000"}}})}};
        json content = {{"name", "Content"},
                        {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"size", {0, 2000}}}}};
        if (!overlay) content["children"] = json::array({relayNode});
        json list = {
            {"name", "List"},
            {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"size", {720, 800}}}},
            {"components", json::array({{{"type", "Image"}},
                                        {{"type", "ScrollRect"}, {"content", "Content"}, {"horizontal", false}}})},
            {"children", json::array({content})}};
        json kids = json::array({list});
        if (overlay) {
            relayNode["rect"] = {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"size", {720, 400}}};
            kids.push_back(relayNode);
        }
        GameObject* root = Canvas(kids);
        Transform* relayT = overlay ? Find(root, "Relay") : Find(root, "List/Content/Relay");
        auto* rec = relayT->gameObject()->AddComponent<Recorder>();
        Down(360, 200);
        Move(360, 260);
        Move(360, 320);
        Up(360, 320);
        const std::vector<std::string> want = {"down", "begin", "drag", "drag", "up", "end"};
        EXPECT_EQ(rec->seen, want) << (overlay ? "overlay" : "ancestor");
        EXPECT_NEAR(Rect(root, "List/Content")->anchoredPosition().y, 120, 0.01) << (overlay ? "overlay" : "ancestor");
    }
}
