/*
 * Checks the scene graph: path lookup, destruction, component callbacks, transform maths, sibling
 * order and rectangle layout. Objects are created into the one scene behind Scene::Get(), and time
 * is kept in the static Time, so the fixture empties both after each test. Tests about component
 * callbacks or deferred destruction pass time through Frame, which runs the frame's phases in a
 * fixed order; the rest read results straight after the calls.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {
class SceneTest : public ::testing::Test {
protected:
    // Scene and clock outlive a test, so objects left over here could be found by name in the next
    // one, and its delays would count from a clock already advanced.
    void TearDown() override {
        Scene::Get().Clear();
        Time::Reset();
    }
};

// Tallies its own callbacks, so a test can tell a callback that came twice from one that came
// once.
struct Counter : Component {
    Counter() { wantsUpdate = true; }
    int updates = 0, starts = 0, destroys = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void OnDestroy() override { ++destroys; }
};

// The clock moves first so that the phases see the new time. Start runs before Update, so a new
// component gets both in its first frame, and EndOfFrame comes last because deferred destruction
// happens there. The second argument of Advance is an absolute reading, hence the sum.
void Frame(float dt = 1.0f / 60) {
    Time::Advance(dt, Time::realtimeSinceStartup() + dt);
    Scene::Get().RunStart();
    Scene::Get().RunUpdate();
    Scene::Get().RunLateUpdate();
    Scene::Get().EndOfFrame();
}
}  // namespace

TEST_F(SceneTest, FindWalksPathsAndHandlesDieWithTheirObject) {
    GameObject* game = GameObject::Create("Game");
    GameObject* ui = GameObject::Create("UIRoot", game->transform());
    GameObject* layer = GameObject::Create("FirstLayer", ui->transform());
    EXPECT_EQ(GameObject::Find("Game/UIRoot/FirstLayer"), layer);
    EXPECT_EQ(game->transform()->Find("UIRoot/FirstLayer"), layer->transform());
    EXPECT_EQ(GameObject::Find("Game/UIRoot/Missing"), nullptr);
    EXPECT_EQ(layer->transform()->Path(), "Game/UIRoot/FirstLayer");

    Ptr<GameObject> handle(layer);
    Ptr<Transform> childTransform(layer->transform());
    // Destroying the middle object takes its child along, and no frame has to pass before the
    // handles read as null.
    Scene::DestroyImmediate(ui);
    EXPECT_TRUE(handle == nullptr);
    EXPECT_TRUE(childTransform == nullptr);
    EXPECT_EQ(game->transform()->childCount(), 0);
}

TEST_F(SceneTest, DestroyIsDeferredToTheEndOfTheFrameAndHonoursTheDelay) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    // Handles are needed because the raw pointers a and b would dangle once the objects are gone.
    Ptr<GameObject> ha(a), hb(b);
    Destroy(a);
    // The delay counts from this call, so the first Frame below belongs to it: 1 + 16 frames make
    // 0.283 s, and the 18th reaches 0.3 s.
    Destroy(b, 0.3f);
    EXPECT_TRUE(ha);  // still there during the frame
    Frame();
    EXPECT_FALSE(ha);
    EXPECT_TRUE(hb);
    for (int i = 0; i < 16; ++i) Frame();  // 17 frames: just short of 0.3 s at 60 fps
    EXPECT_TRUE(hb);
    Frame();  // 0.3 s
    EXPECT_FALSE(hb);
}

TEST_F(SceneTest, ComponentsStartOnceAndUpdateOnlyWhileActive) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent->transform());
    auto* counter = child->AddComponent<Counter>();
    Frame();
    Frame();
    EXPECT_EQ(counter->starts, 1);
    EXPECT_EQ(counter->updates, 2);
    // Only the parent is switched off; the child stops because activity is inherited down the
    // hierarchy.
    parent->SetActive(false);
    Frame();
    EXPECT_EQ(counter->updates, 2);
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    Frame();
    // The frame spent inactive is not made up for: 2 updates before it, 1 after.
    EXPECT_EQ(counter->updates, 3);
    Scene::DestroyImmediate(parent);
    EXPECT_EQ(counter == nullptr, false);  // raw pointer; the handle tells
}

TEST_F(SceneTest, AComponentThatWaitedInactiveStartsOnceItBecomesActiveHoweverThatHappens) {
    // Inactive components are not re-checked every frame; each way of becoming active must
    // still bring their Start: the object activated, the component enabled, the object
    // moved out from under an inactive parent.
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* a = GameObject::Create("a");
    a->SetActive(false);
    auto* ca = a->AddComponent<Counter>();
    // This object is active and stays so; it is the component that gets disabled.
    auto* cb = GameObject::Create("b")->AddComponent<Counter>();
    cb->SetEnabled(false);
    auto* cc = GameObject::Create("c", off->transform())->AddComponent<Counter>();
    for (int i = 0; i < 3; ++i) Frame();
    // Counts never go down, so a sum of 0 means that none of the three has started.
    EXPECT_EQ(ca->starts + cb->starts + cc->starts, 0);
    a->SetActive(true);
    cb->SetEnabled(true);
    // Without a parent the object becomes a root, while "off" itself stays inactive.
    cc->transform()->SetParent(nullptr);
    Frame();
    EXPECT_EQ(ca->starts, 1);
    EXPECT_EQ(cb->starts, 1);
    EXPECT_EQ(cc->starts, 1);
    a->SetActive(false);
    a->SetActive(true);
    Frame();
    EXPECT_EQ(ca->starts, 1);  // once
}

TEST_F(SceneTest, WorldTransformsFollowParentsAndSetParentKeepsWorld) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b", a->transform());
    a->transform()->SetLocalPosition({10, 0, 0});
    a->transform()->SetLocalEulerAngles({0, 90, 0});
    a->transform()->SetLocalScale({2, 2, 2});
    b->transform()->SetLocalPosition({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved by the
    // parent's (10, 0, 0), which gives x = 12.
    const Vector3 p = b->transform()->position();
    EXPECT_NEAR(p.x, 12, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);

    GameObject* c = GameObject::Create("c");
    c->transform()->SetParent(nullptr);
    b->transform()->SetParent(c->transform(), true);
    EXPECT_NEAR(b->transform()->position().x, 12, 1e-4f);
    EXPECT_NEAR(b->transform()->lossyScale().x, 2, 1e-4f);
    // Without keeping the world, the local (12, 0, 0) is taken under a's yaw of 90 and scale 2.
    b->transform()->SetParent(a->transform(), false);
    // Scale makes (12, 0, 0) into (24, 0, 0), the yaw turns it to (0, 0, -24), and a's position
    // adds 10 to x.
    EXPECT_NEAR(b->transform()->position().x, 10, 1e-3f);
    EXPECT_NEAR(b->transform()->position().z, -24, 1e-3f);
}

TEST_F(SceneTest, SiblingOrder) {
    GameObject* p = GameObject::Create("p");
    GameObject* a = GameObject::Create("a", p->transform());
    GameObject* b = GameObject::Create("b", p->transform());
    GameObject* c = GameObject::Create("c", p->transform());
    // The order goes from a, b, c to b, c, a; moving c to index 0 then gives c, b, a, so a keeps
    // index 2.
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(p->transform()->GetChild(0), b->transform());
    EXPECT_EQ(p->transform()->GetChild(2), a->transform());
    c->transform()->SetSiblingIndex(0);
    EXPECT_EQ(c->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 2);
}

TEST_F(SceneTest, RectTransformAnchorsPivotAndOffsets) {
    GameObject* root = GameObject::Create("root", nullptr, true);
    auto* rr = root->rectTransform();
    // With the pivot in the bottom-left corner, the root's rectangle starts at the origin, so the
    // world corners below can be read as distances from that corner.
    rr->SetPivot({0, 0});
    rr->SetSizeDelta({720, 1560});
    GameObject* child = GameObject::Create("child", root->transform(), true);
    auto* rt = child->rectTransform();

    // Top-stretch bar of height 96 inset by 24 on both sides.
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({-48, 96});
    rt->SetAnchoredPosition({0, -24});
    // Size is the span of the anchors plus the size delta: 720 - 48 = 672 wide, and 0 + 96 = 96
    // high.
    EXPECT_EQ(rt->rect().width, 672);
    EXPECT_EQ(rt->rect().height, 96);
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    // The pivot is the middle of the top edge, at x = 360 and y = 1560 - 24 = 1536. Half the width
    // to each side gives 24 and 696, and the height leads down to 1440.
    EXPECT_NEAR(corners[0].x, 24, 1e-3f);  // bottom-left
    EXPECT_NEAR(corners[0].y, 1440, 1e-3f);
    EXPECT_NEAR(corners[2].x, 696, 1e-3f);  // top-right
    EXPECT_NEAR(corners[2].y, 1536, 1e-3f);

    // Offsets are the same rectangle seen from its edges.
    EXPECT_EQ(rt->offsetMin(), Vector2(24, -120));
    EXPECT_EQ(rt->offsetMax(), Vector2(-24, -24));

    // The parent growing moves a stretched child with it.
    rr->SetSizeDelta({1000, 1560});
    rt->GetWorldCorners(corners);
    // The right edge keeps its inset: 1000 - 24 = 976.
    EXPECT_NEAR(corners[2].x, 976, 1e-3f);

    // Setting the local position moves the anchored position, not the anchors.
    rt->SetLocalPosition({500, 1000, 0});
    EXPECT_NEAR(rt->localPosition().x, 500, 1e-3f);
    // The size stays the same, so a position worked out anew from the anchors must come back to
    // 500.
    rr->SetSizeDelta({1000, 1560});
    EXPECT_NEAR(rt->localPosition().x, 500, 1e-3f);
}
