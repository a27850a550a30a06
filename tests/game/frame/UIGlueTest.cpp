// The screens' UI glue: the pointer relay, the atlas cache, the recycling scroll view and
// the particle clip that follows a list.
#include <cstdlib>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SpriteAtlas.h"
#include "frame/AtlasManager.h"
#include "frame/EventTriggerListener.h"
#include "frame/ParticleMask.h"
#include "frame/ScrollView.h"

using namespace engine;
using nlohmann::json;

namespace {

class UIGlue : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::Get().Clear();
        Device::SetScreenSize(720, 1560);
        // The environment variable overrides the assets folder under the test build directory. The
        // fallback path is joined at compile time, so the macro has to be a string literal.
        const char* assets = std::getenv("ZIMVORA_ASSETS");
        Resources::SetRoot(assets ? assets : ZIMVORA_TEST_BINARY_DIR "/assets");
        RegisterEngineComponents();
        EventTriggerListener::RegisterComponent();
        ScrollView::RegisterComponent();
        ParticleMask::RegisterComponent();
        EventSystem::Get().Reset();
        // The manager is a singleton that outlives a test, so what an earlier test loaded through
        // it is dropped here.
        AtlasManager::Instance().Dispose();
    }
    void TearDown() override {
        // The event system is reset before the scene is cleared, so it is not left with a pressed
        // object that has been destroyed.
        EventSystem::Get().Reset();
        Scene::Get().Clear();
    }
    // Wraps the children in a 720 x 1560 canvas anchored at the bottom left, so rect positions of
    // direct children equal screen positions. Start runs before the forced canvas update, so the
    // layout takes in what the components set up there. The null check is a non-fatal EXPECT
    // because gtest's fatal assertions need a function returning void.
    GameObject* Build(json children) {
        json root = {{"name", "Root"},
                     {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"size", {720, 1560}}}},
                     {"components", json::array({{{"type", "Canvas"}}})},
                     {"children", std::move(children)}};
        std::string error;
        GameObject* go = TemplateLoader::Build(root, "test", nullptr, &error);
        EXPECT_NE(go, nullptr) << error;
        Scene::Get().RunStart();
        Canvas::ForceUpdateCanvases();
        return go;
    }
    // The sample is processed within the call, so its callbacks have run when Send returns.
    static void Send(PointerSample::Kind k, float x, float y) { EventSystem::Get().Process({k, {x, y}}); }
    // Advances time by 1/60 s and runs only the late updates, so a component's work in any other
    // update phase does not happen in these tests.
    void Frame() {
        t_ += 1.0 / 60;
        Time::Advance(1.0f / 60, t_);
        Scene::Get().RunLateUpdate();
    }
    double t_ = 0;
};

// Stretched over its whole parent, so a press at (300, 300) lands on it.
json Panel(const std::string& name) {
    return {{"name", name}, {"rect", {{"anchor", "stretch"}}}, {"components", json::array({{{"type", "Image"}}})}};
}

}  // namespace

TEST_F(UIGlue, ListenerIsAddedOnceAndItsSlotsReceiveThePointer) {
    GameObject* root = Build(json::array({Panel("Area")}));
    GameObject* area = root->transform()->Find("Area")->gameObject();
    EventTriggerListener* l = EventTriggerListener::Get(area);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(EventTriggerListener::Get(area), l);
    EXPECT_EQ(area->GetComponent<EventTriggerListener>(), l);

    // The callbacks capture this local by reference and stay in the listener until TearDown clears
    // the scene, so no pointer sample may be sent once the body has ended.
    std::vector<std::string> seen;
    // Only some slots set: the others are ignored without error.
    l->OnEventPointerDown = PointerEventDelegate(this, "down1", [&](PointerEventData&) { seen.push_back("down1"); });
    l->OnEventPointerDown = PointerEventDelegate(this, "down2", [&](PointerEventData& e) {
        seen.push_back("down2@" + std::to_string(static_cast<int>(e.position.x)));
    });
    LogCapture log;
    Send(PointerSample::Kind::Down, 300, 300);
    Send(PointerSample::Kind::Up, 300, 300);
    EXPECT_EQ(seen, (std::vector<std::string>{"down2@300"})) << "assigning a slot replaces its callback";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // The down slot keeps its second callback from above, which is why "down2" shows up in the
    // next sequence too.
    l->OnEventPointClick = PointerEventDelegate(this, "click", [&](PointerEventData&) { seen.push_back("click"); });
    l->OnEventBeginDrag = PointerEventDelegate(this, "begin", [&](PointerEventData&) { seen.push_back("begin"); });
    l->OnEventDrag = PointerEventDelegate(this, "drag", [&](PointerEventData& e) {
        seen.push_back("drag" + std::to_string(static_cast<int>(e.delta.y)));
    });
    l->OnEventEndDrag = PointerEventDelegate(this, "end", [&](PointerEventData&) { seen.push_back("end"); });
    seen.clear();
    // A press released in place gives down and click. The second press moves, so it gives no
    // click: the first Move yields both begin and a drag of 350 - 300 = 50, the second a drag of
    // 370 - 350 = 20, since delta counts from the previous sample and not from the press.
    Send(PointerSample::Kind::Down, 300, 300);
    Send(PointerSample::Kind::Up, 300, 300);
    Send(PointerSample::Kind::Down, 300, 300);
    Send(PointerSample::Kind::Move, 300, 350);
    Send(PointerSample::Kind::Move, 300, 370);
    Send(PointerSample::Kind::Up, 300, 370);
    EXPECT_EQ(seen, (std::vector<std::string>{"down2@300", "click", "down2@300", "begin", "drag50", "drag20", "end"}));
}

// One load per atlas, whoever asks: the manager, again after its Dispose, and the
// templates' sprite references all share the same picture (two copies would be decoded and
// uploaded twice).
TEST_F(UIGlue, AtlasManagerAndTemplatesShareOneLoadOfEachAtlas) {
    // The load counter runs for the whole process, so only differences mean anything. The later
    // check allows zero or one new load, because an earlier test may already have loaded this
    // atlas.
    const int before = SpriteAtlas::loadCount();
    auto round = AtlasManager::Instance().LoadSprite("Shapes", "rounded");
    auto star = AtlasManager::Instance().LoadSprite("Shapes", "star");
    ASSERT_NE(round, nullptr);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(round->name, "rounded");
    // Two sprites of one atlas differ in name but point to the same texture.
    EXPECT_EQ(round->texture, star->texture);
    auto fromTemplate = SpriteAtlas::FindSprite("Shapes/rounded");
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_EQ(fromTemplate->texture, round->texture);
    EXPECT_LE(SpriteAtlas::loadCount(), before + 1);
    EXPECT_EQ(AtlasManager::Instance().LoadSprite("Shapes", "no_such_sprite"), nullptr);
    // A missing atlas logs once and is not read again for every row that asks.
    LogCapture log;
    // A failed load counts as well, so two requests for the missing atlas must raise the counter
    // by exactly one.
    const int beforeMissing = SpriteAtlas::loadCount();
    EXPECT_EQ(AtlasManager::Instance().LoadSprite("NoSuchAtlas", "x"), nullptr);
    EXPECT_EQ(AtlasManager::Instance().LoadSprite("NoSuchAtlas", "y"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(SpriteAtlas::loadCount(), beforeMissing + 1);
    AtlasManager::Instance().Dispose();
    EXPECT_EQ(AtlasManager::Instance().LoadSprite("Shapes", "rounded")->texture, round->texture);
}

namespace {
// A 720 x 600 list whose content is a one-column grid of 100-high rows with 20 spacing.
json RecyclingList(int rows) {
    json items = json::array();
    for (int i = 0; i < rows; ++i) items.push_back({{"name", "Row" + std::to_string(i)}});
    // Each row takes 100 + 20 = 120, so six rows give a content height of 720 in a 600-high view,
    // a normal scroll range of 120. The unrestricted movement type lets the test place the content
    // at 300, beyond that range, without it being pulled back.
    return json::array(
        {{{"name", "List"},
          {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"size", {720, 600}}}},
          {"components", json::array({{{"type", "Image"}},
                                      {{"type", "ScrollView"},
                                       {"content", "Content"},
                                       {"horizontal", false},
                                       {"movementType", "unrestricted"}}})},
          {"children",
           json::array({{{"name", "Content"},
                         {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"size", {0, rows * 120}}}},
                         {"components", json::array({{{"type", "GridLayoutGroup"},
                                                      {"cellSize", {700, 100}},
                                                      {"spacing", {8, 20}},
                                                      {"constraint", "columns"},
                                                      {"constraintCount", 1}}})},
                         {"children", items}}})}}});
}
// Recycling shows up as a changed order of the content's children, so the names in sibling order
// tell which rows were moved.
std::vector<std::string> Order(RectTransform* content) {
    std::vector<std::string> out;
    for (Transform* t : content->children()) out.push_back(t->gameObject()->name());
    return out;
}
}  // namespace

// The view works in whole rows, k being the scroll offset divided by the cell height and rounded
// down: 119 / 120 gives 0, 300 / 120 gives 2, 290 / 120 gives 2. Rows move only when k differs
// from the stored startIndex.
TEST_F(UIGlue, ScrollViewRecyclesWholeRowsOnly) {
    GameObject* root = Build(RecyclingList(6));
    auto* view = root->transform()->Find("List")->gameObject()->GetComponent<ScrollView>();
    auto* content = dynamic_cast<RectTransform*>(root->transform()->Find("List/Content"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->gridLayoutGroup, content->gameObject()->GetComponent<GridLayoutGroup>());
    // Cell size plus spacing: 700 + 8 = 708 across and 100 + 20 = 120 down.
    EXPECT_FLOAT_EQ(view->cellWidth, 708);
    EXPECT_FLOAT_EQ(view->cellHeight, 120);
    const auto original = Order(content);
    const float height = content->sizeDelta().y;

    // Less than a row (k = 0): nothing moves.
    content->SetAnchoredPosition({0, 119});
    Frame();
    EXPECT_EQ(Order(content), original);
    EXPECT_EQ(view->startIndex, 0);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 119);

    // Two and a half rows: the first two rows go to the end, in their order.
    content->SetAnchoredPosition({0, 300});
    Frame();
    EXPECT_EQ(view->startIndex, 2);
    EXPECT_EQ(Order(content), (std::vector<std::string>{"Row2", "Row3", "Row4", "Row5", "Row0", "Row1"}));
    // This is the local position, not the anchored one used to scroll. The two count from
    // different points here, as the list's pivot is its bottom-left corner while the content hangs
    // from the top edge.
    EXPECT_EQ(content->localPosition(), Vector3(0, 0, 0));
    // The content grows by one row height, from 720 to 840, although two rows were moved.
    EXPECT_FLOAT_EQ(content->sizeDelta().y, height + 120);

    // The same k again: untouched.
    const auto after = Order(content);
    // 290 still lies in row 2, which equals startIndex, so the frame must leave order, position
    // and height alone; otherwise a list at rest would keep shuffling its rows.
    const float pos = 2 * 120 + 50;
    content->SetAnchoredPosition({0, pos});
    Frame();
    EXPECT_EQ(Order(content), after);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, pos);
    EXPECT_FLOAT_EQ(content->sizeDelta().y, height + 120);
}

TEST_F(UIGlue, ParticleClipFollowsTheListMask) {
    // The list covers x 100 to 600 and y 200 to 600 on screen. Its content is 2000 high in a
    // 400-high view, so there is room for the drag further down.
    json list = {
        {"name", "List"},
        {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"pos", {100, 200}}, {"size", {500, 400}}}},
        {"components",
         json::array(
             {{{"type", "Image"}}, {{"type", "RectMask2D"}}, {{"type", "ScrollRect"}, {"content", "Content"}}})},
        {"children",
         json::array({{{"name", "Content"},
                       {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"size", {0, 2000}}}},
                       {"children", json::array({{{"name", "Effect"},
                                                  {"components", json::array({{{"type", "ParticleSystem"}},
                                                                              {{"type", "ParticleMask"},
                                                                               {"mask", "/List"},
                                                                               {"scrollRect", "/List"}}})}}})}}})}};
    GameObject* root = Build(json::array({list}));
    (void)root;
    GameObject* fx = GameObject::Find("Effect");
    ASSERT_NE(fx, nullptr);
    auto* pm = fx->GetComponent<ParticleMask>();
    ASSERT_NE(pm, nullptr);
    ASSERT_NE(pm->mt, nullptr);
    // Both must be the same object: a clip written to a separate copy would not reach the material
    // the effect holds.
    EXPECT_EQ(pm->mt, fx->GetComponent<ParticleSystem>()->material()) << "the effect's own material";
    // The vector holds min x, min y, max x, max y: 100 + 500 = 600 and 200 + 400 = 600. It is
    // already set when Build returns, with no frame run.
    EXPECT_EQ(pm->mt->GetVector("_ClipRect"), Vector4(100, 200, 600, 600));
    EXPECT_EQ(pm->mt->GetFloat("_UseClipRect"), 1.0f);

    // The list moves (its screen slides) and scrolls: the clip is recomputed at the scroll.
    auto* listRt = dynamic_cast<RectTransform*>(GameObject::Find("List")->transform());
    listRt->SetAnchoredPosition({150, 260});
    EXPECT_EQ(pm->mt->GetVector("_ClipRect"), Vector4(100, 200, 600, 600)) << "only a scroll recomputes it";
    // Both points lie inside the moved list, which now spans (150, 260) to (650, 660), so the drag
    // scrolls its content by up to 100 pixels.
    Send(PointerSample::Kind::Down, 300, 300);
    Send(PointerSample::Kind::Move, 300, 400);
    Send(PointerSample::Kind::Up, 300, 400);
    Frame();
    // The new position plus the unchanged size: 150 + 500 = 650 and 260 + 400 = 660.
    EXPECT_EQ(pm->mt->GetVector("_ClipRect"), Vector4(150, 260, 650, 660));
}
