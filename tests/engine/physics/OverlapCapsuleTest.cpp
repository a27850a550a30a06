// Capsule against oriented boxes: exact distances (edges and corners, where an inflated
// box would be wrong), rotation, scale, centre offsets, layer masks, inactive colliders.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

using namespace engine;

namespace {

// The scene is shared global state, so it is emptied after each test. A collider left over from
// one test would otherwise turn up in the next one's hit lists and break the exact counts.
class OverlapCapsuleTest : public ::testing::Test {
protected:
    void TearDown() override { Scene::Get().Clear(); }
    // With the defaults the box spans -1 to 1 on each axis, because size is the full edge length
    // and not the half extent. Size and centre are set after the component is attached, so the
    // expected hits rely on queries seeing values assigned later.
    static BoxCollider* Box(Vector3 pos, Vector3 euler = {}, Vector3 scale = {1, 1, 1}, Vector3 size = {2, 2, 2},
                            Vector3 center = {}, int layer = 0) {
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        go->transform()->SetLocalScale(scale);
        go->SetLayer(layer);
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->center = center;
        return c;
    }
};

// Each row puts one box alone in the scene and asks about one capsule. Many rows come in pairs
// whose radii or positions lie just either side of contact, so a small error in the distance flips
// one of them.
TEST_F(OverlapCapsuleTest, TableOfCases) {
    struct Case {
        const char* what;
        // Angles are in degrees, and scale multiplies size: size 2 with a y scale of 0.2 gives a
        // tile reaching only 0.2 above and below its centre. In the landing row the capsule at x
        // 1.4 is 0.4 from the face at x 1, inside radius 0.5; at x 1.6 it is 0.6 away and misses.
        Vector3 boxPos, euler, scale, size, center;
        // The ends of the capsule's core segment, without the round caps. Equal ends make it a
        // sphere, which the corner and centre rows use.
        Vector3 p0, p1;
        // May be 0: the row with a segment inside the box expects a hit at radius 0, so a distance
        // equal to the radius has to count as touching there.
        float radius;
        // For the diagonal rows the nearest point is the segment's middle. From (3, 0) to (0, 3)
        // that is (1.5, 1.5), 0.707 from the corner (1, 1), so radius 0.2 misses; from (2.5, 0) to
        // (0, 2.5) it is (1.25, 1.25), 0.354 away, so 0.36 hits.
        bool hit;
    } cases[] = {
        {"above, gap 0.6, radius 0.5", {}, {}, {1, 1, 1}, {2, 2, 2}, {}, {0, 3, 0}, {0, 1.6f, 0}, 0.5f, false},
        {"above, gap 0.6, radius 0.61", {}, {}, {1, 1, 1}, {2, 2, 2}, {}, {0, 3, 0}, {0, 1.6f, 0}, 0.61f, true},
        {"segment through the box", {}, {}, {1, 1, 1}, {2, 2, 2}, {}, {-5, 0, 0}, {5, 0, 0}, 0.01f, true},
        {"segment wholly inside", {}, {}, {1, 1, 1}, {2, 2, 2}, {}, {0, 0, 0}, {0.1f, 0.1f, 0}, 0, true},
        // Past an edge: the distance is 0.707, though each axis is only 0.5 outside.
        {"along an edge, radius 0.7", {}, {}, {1, 1, 1}, {2, 2, 2}, {}, {-3, 1.5f, 1.5f}, {3, 1.5f, 1.5f}, 0.7f, false},
        {"along an edge, radius 0.71",
         {},
         {},
         {1, 1, 1},
         {2, 2, 2},
         {},
         {-3, 1.5f, 1.5f},
         {3, 1.5f, 1.5f},
         0.71f,
         true},
        {"near a corner, radius 0.86",
         {},
         {},
         {1, 1, 1},
         {2, 2, 2},
         {},
         {1.5f, 1.5f, 1.5f},
         {1.5f, 1.5f, 1.5f},
         0.86f,
         false},
        {"near a corner, radius 0.87",
         {},
         {},
         {1, 1, 1},
         {2, 2, 2},
         {},
         {1.5f, 1.5f, 1.5f},
         {1.5f, 1.5f, 1.5f},
         0.87f,
         true},
        {"diagonal segment missing a corner", {}, {}, {1, 1, 1}, {2, 2, 2}, {}, {3, 0, 0}, {0, 3, 0}, 0.2f, false},
        {"diagonal segment clipping a corner",
         {},
         {},
         {1, 1, 1},
         {2, 2, 2},
         {},
         {2.5f, 0, 0},
         {0, 2.5f, 0},
         0.36f,
         true},
        // Rotated 45 degrees about y: the corners reach 1.414 along x, the faces fall back.
        {"rotated: corner reaches x 1.3",
         {},
         {0, 45, 0},
         {1, 1, 1},
         {2, 2, 2},
         {},
         {1.3f, 0, 0},
         {1.3f, 0, 0},
         0.01f,
         true},
        {"unrotated: x 1.3 is outside", {}, {}, {1, 1, 1}, {2, 2, 2}, {}, {1.3f, 0, 0}, {1.3f, 0, 0}, 0.01f, false},
        {"rotated: (0.9, 0, 0.9) is 0.273 out",
         {},
         {0, 45, 0},
         {1, 1, 1},
         {2, 2, 2},
         {},
         {0.9f, 0, 0.9f},
         {0.9f, 0, 0.9f},
         0.26f,
         false},
        {"rotated: (0.9, 0, 0.9) with radius 0.28",
         {},
         {0, 45, 0},
         {1, 1, 1},
         {2, 2, 2},
         {},
         {0.9f, 0, 0.9f},
         {0.9f, 0, 0.9f},
         0.28f,
         true},
        // Tilted 30 degrees about x: at z 1.5 the plate has dipped to y -0.87.
        {"tilted plate, capsule through the dip",
         {},
         {30, 0, 0},
         {1, 1, 1},
         {4, 0.2f, 4},
         {},
         {0, -2, 1.5f},
         {0, -0.5f, 1.5f},
         0.05f,
         true},
        {"tilted plate, where a flat one would be",
         {},
         {30, 0, 0},
         {1, 1, 1},
         {4, 0.2f, 4},
         {},
         {0, 0.15f, 1.5f},
         {0, 2, 1.5f},
         0.05f,
         false},
        {"flat plate, same capsule", {}, {}, {1, 1, 1}, {4, 0.2f, 4}, {}, {0, 0.15f, 1.5f}, {0, 2, 1.5f}, 0.05f, true},
        // Scale and centre offsets move the box.
        {"flat tile scaled, ball landing",
         {0, 0, 10},
         {},
         {1, 0.2f, 1},
         {2, 2, 2},
         {},
         {1.4f, 1.5f, 10},
         {1.4f, -0.5f, 10},
         0.5f,
         true},
        {"flat tile scaled, ball beside",
         {0, 0, 10},
         {},
         {1, 0.2f, 1},
         {2, 2, 2},
         {},
         {1.6f, 1.5f, 10},
         {1.6f, -0.5f, 10},
         0.5f,
         false},
        {"centre offset", {}, {}, {1, 1, 1}, {2, 2, 2}, {5, 0, 0}, {5, 0, 0}, {5, 0, 0}, 0.1f, true},
        {"centre offset, origin empty", {}, {}, {1, 1, 1}, {2, 2, 2}, {5, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.1f, false},
    };
    for (const auto& c : cases) {
        BoxCollider* box = Box(c.boxPos, c.euler, c.scale, c.size, c.center);
        const auto hits = Physics::OverlapCapsule(c.p0, c.p1, c.radius);
        // A hit means exactly one result and that it is this very box, so a duplicate entry would
        // fail the rows that expect a hit.
        EXPECT_EQ(hits.size() == 1 && hits[0] == box, c.hit) << c.what;
        // The same with the capsule's ends swapped.
        EXPECT_EQ(Physics::CheckCapsule(c.p1, c.p0, c.radius), c.hit) << c.what << " (reversed)";
        // The box must go before the next row is built, or it would still be in the scene and
        // could add hits to later rows.
        Scene::DestroyImmediate(box->gameObject());
    }
}

// Tests the distance function directly, without scene or colliders: the box is axis-aligned about
// the origin and the result is squared, so no root is taken in the expected values.
TEST_F(OverlapCapsuleTest, SegmentDistanceInClosedForm) {
    // Half extents, unlike the collider's size: this is the same box as one of size 2.
    const Vector3 h{1, 1, 1};
    // The segment runs parallel to an edge, 0.5 outside in y and in z, so 0.25 + 0.25 = 0.5.
    EXPECT_NEAR(Physics::SegmentBoxSqrDistance({-3, 1.5f, 1.5f}, {3, 1.5f, 1.5f}, h), 0.5, 1e-9);
    // A segment of zero length must work as a point: three axes each 0.5 outside give 0.75.
    EXPECT_NEAR(Physics::SegmentBoxSqrDistance({1.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}, h), 0.75, 1e-9);
    EXPECT_NEAR(Physics::SegmentBoxSqrDistance({3, 0, 0}, {0, 3, 0}, h), 0.5, 1e-6);  // (1.5,1.5) to (1,1)
    // Both ends are outside but the segment crosses the box, so the result must be exactly 0, not
    // merely small.
    EXPECT_EQ(Physics::SegmentBoxSqrDistance({0, 5, 0}, {0, -5, 0}, h), 0);
    EXPECT_NEAR(Physics::SegmentBoxSqrDistance({4, 0, 0}, {9, 0, 0}, h), 9, 1e-9);  // nearest end
}

TEST_F(OverlapCapsuleTest, LayerMasksAndInactiveColliders) {
    // The ground test: a capsule 2 units down from the ball, radius 0.5, every layer but 8.
    BoxCollider* tile = Box({0, 0, 0}, {}, {1, 1, 1}, {2, 0.5f, 2}, {}, 0);
    // Spans x 0.25 to 0.75, so the capsule around x 0 with radius 0.5 reaches it from the side
    // while passing straight through the tile.
    BoxCollider* obstacle = Box({0.5f, 0, 0}, {}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {}, 12);
    // Same place and shape as the tile; only its layer can keep it out of the results.
    BoxCollider* ignored = Box({0, 0, 0}, {}, {1, 1, 1}, {2, 0.5f, 2}, {}, 8);
    // Bit n of the mask stands for layer n, so this clears bit 8 and leaves the others set.
    const int mask = ~(1 << 8);
    const Vector3 ball{0, 1, 0};
    auto hits = Physics::OverlapCapsule(ball, ball - Vector3{0, 2, 0}, 0.5f, mask);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], tile);  // creation order
    EXPECT_EQ(hits[1], obstacle);
    EXPECT_EQ(hits[1]->gameObject()->layer(), 12);

    hits = Physics::OverlapCapsule(ball, ball - Vector3{0, 2, 0}, 0.5f, 1 << 12);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], obstacle);
    // The box on layer 8 is found once its own bit is asked for, which shows that the mask hid it
    // before and not its geometry.
    EXPECT_EQ(Physics::OverlapCapsule(ball, ball - Vector3{0, 2, 0}, 0.5f, 1 << 8).size(), 1u);
    // An empty mask selects no layer, so nothing is returned even though three boxes overlap.
    EXPECT_TRUE(Physics::OverlapCapsule(ball, ball - Vector3{0, 2, 0}, 0.5f, 0).empty());

    // Two separate switches are covered: the whole object turned off, and only the collider
    // component disabled. Either must take the box out of queries.
    obstacle->gameObject()->SetActive(false);
    tile->SetEnabled(false);
    EXPECT_TRUE(Physics::OverlapCapsule(ball, ball - Vector3{0, 2, 0}, 0.5f, mask).empty());
    obstacle->gameObject()->SetActive(true);
    // Only the obstacle comes back; the tile's collider is still disabled.
    EXPECT_EQ(Physics::OverlapCapsule(ball, ball - Vector3{0, 2, 0}, 0.5f, mask).size(), 1u);

    // A parent's rotation and position carry over to a child's collider.
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({0, 0, 20});
    parent->transform()->SetEulerAngles({0, 90, 0});
    // With false the child keeps its local position and rotation, so it moves to the parent's
    // place at z 20 and turns with it. Had it kept its world pose, it would still lie at the
    // origin and the first check below would miss.
    ignored->gameObject()->transform()->SetParent(parent->transform(), false);
    // Leaves layer 8, which the mask excludes; otherwise neither check below could see the box.
    ignored->gameObject()->SetLayer(0);
    ignored->size = {6, 0.5f, 0.5f};  // long along the child's x, which is the world's z now
    // Half of the length 6 reaches from z 20 to z 23, so z 22.5 is over the box. The next check
    // goes 2.5 along world x instead, where the turned box is only 0.25 deep.
    EXPECT_TRUE(Physics::CheckCapsule({0, 1, 22.5f}, {0, -1, 22.5f}, 0.1f, mask));
    EXPECT_FALSE(Physics::CheckCapsule({2.5f, 1, 20}, {2.5f, -1, 20}, 0.1f, mask));
}

TEST_F(OverlapCapsuleTest, TemplateKind) {
    // Must come before Build, which looks up component types by name.
    RegisterEngineComponents();
    std::string error;
    GameObject* go = TemplateLoader::Build(nlohmann::json::parse(R"({ "name": "Tile", "layer": 12,
            "components": [ { "type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 0.2, 3] } ] })"),
                                           "test", nullptr, &error);
    ASSERT_NE(go, nullptr) << error;
    auto* c = go->GetComponent<BoxCollider>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->center, (Vector3{0, 0.5f, 0}));
    EXPECT_EQ(c->size, (Vector3{1, 0.2f, 3}));
    // The centre lifts the box to y 0.4 to 0.6 and it reaches z 1.5, so this small sphere is
    // inside. Asking for layer 12 alone also proves that the template's layer was applied.
    EXPECT_TRUE(Physics::CheckCapsule({0, 0.55f, 1.4f}, {0, 0.55f, 1.4f}, 0.01f, 1 << 12));

    // One negative extent must reject the whole object, and the message has to name the component
    // at fault.
    EXPECT_EQ(TemplateLoader::Build(nlohmann::json::parse(R"({ "name": "Bad",
            "components": [ { "type": "BoxCollider", "size": [1, -1, 1] } ] })"),
                                    "test", nullptr, &error),
              nullptr);
    EXPECT_NE(error.find("BoxCollider"), std::string::npos) << error;
}

}  // namespace
