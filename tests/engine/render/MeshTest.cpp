#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Mesh.h"

namespace engine {
namespace {

// Every triangle must wind clockwise seen from the side its normals face (the renderer's
// front faces), and closed shapes must have normals pointing away from their centre.
void ExpectFrontFacing(const Mesh& m, bool closed, const char* what) {
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    int bad = 0, inward = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        const Vector3 n = Vector3::Cross(b.position - a.position, c.position - a.position);
        if (n.SqrMagnitude() < 1e-12f) continue;  // degenerate slivers at poles
        if (Vector3::Dot(n, a.normal + b.normal + c.normal) <= 0) ++bad;
    }
    for (const auto& v : m.vertices) {
        EXPECT_NEAR(v.normal.Magnitude(), 1.0f, 1e-3f) << what;
        if (closed && Vector3::Dot(v.normal, v.position) <= 0) ++inward;
    }
    EXPECT_EQ(bad, 0) << what << ": triangles wound against their normals";
    EXPECT_EQ(inward, 0) << what << ": normals pointing inwards";
    for (auto idx : m.indices) ASSERT_LT(idx, m.vertices.size()) << what;
}

void ExpectBounds(const Mesh& m, Vector3 size, const char* what) {
    Vector3 mn, mx;
    m.Bounds(mn, mx);
    EXPECT_NEAR(mx.x - mn.x, size.x, 1e-4f) << what;
    EXPECT_NEAR(mx.y - mn.y, size.y, 1e-4f) << what;
    EXPECT_NEAR(mx.z - mn.z, size.z, 1e-4f) << what;
    EXPECT_NEAR(mx.x + mn.x, 0, 1e-4f) << what;  // centred
    EXPECT_NEAR(mx.y + mn.y, 0, 1e-4f) << what;
}

TEST(Mesh, ProceduralShapesAreClosedSizedAndFrontFacing) {
    auto box = Mesh::Box({2.2f, 1.7f, 2.5f});
    EXPECT_EQ(box->vertices.size(), 24u);
    EXPECT_EQ(box->triangleCount(), 12);
    ExpectFrontFacing(*box, true, "box");
    ExpectBounds(*box, {2.2f, 1.7f, 2.5f}, "box");

    auto rounded = Mesh::RoundedBox({2.2f, 0.4f, 2.5f}, 0.15f, 4);
    ExpectFrontFacing(*rounded, true, "rounded box");
    ExpectBounds(*rounded, {2.2f, 0.4f, 2.5f}, "rounded box");
    // The corners are cut: no vertex lies at the sharp corner of the bounding box.
    for (const auto& v : rounded->vertices)
        EXPECT_FALSE(std::abs(std::abs(v.position.x) - 1.1f) < 1e-4f &&
                     std::abs(std::abs(v.position.y) - 0.2f) < 1e-4f &&
                     std::abs(std::abs(v.position.z) - 1.25f) < 1e-4f);
    // A radius larger than half the thinnest side is clamped, not inverted.
    ExpectBounds(*Mesh::RoundedBox({1, 0.2f, 1}, 5, 3), {1, 0.2f, 1}, "clamped rounded box");

    auto sphere = Mesh::Sphere(0.5f, 24, 16);
    ExpectFrontFacing(*sphere, true, "sphere");
    for (const auto& v : sphere->vertices) EXPECT_NEAR(v.position.Magnitude(), 0.5f, 1e-4f);

    auto plane = Mesh::Plane({10, 4}, 3);
    EXPECT_EQ(plane->triangleCount(), 18);
    ExpectFrontFacing(*plane, false, "plane");
    for (const auto& v : plane->vertices) EXPECT_EQ(v.normal, Vector3(0, 1, 0));

    ExpectFrontFacing(*Mesh::Quad({2, 1}), false, "quad");
}

TEST(Mesh, RibbonFollowsItsPathWithWidthsAndColours) {
    const std::vector<Vector3> pts = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    const std::vector<Vector3> side(3, Vector3{1, 0, 0});
    const std::vector<float> widths = {2, 1, 0};
    const std::vector<Color> colors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 0)};
    auto r = Mesh::Ribbon(pts, side, widths, colors);
    ASSERT_EQ(r->vertices.size(), 6u);
    EXPECT_EQ(r->triangleCount(), 4);
    EXPECT_NEAR(r->vertices[0].position.x, -1, 1e-6f);
    EXPECT_NEAR(r->vertices[1].position.x, 1, 1e-6f);
    EXPECT_NEAR(r->vertices[4].position.x, 0, 1e-6f);  // zero width at the tail
    EXPECT_EQ(r->vertices[2].color, colors[1]);
    EXPECT_NEAR(r->vertices[4].uv.x, 1, 1e-6f);
    // Too few points or mismatched lists give an empty mesh instead of reading past the end.
    EXPECT_TRUE(Mesh::Ribbon({{0, 0, 0}}, side, widths, colors)->indices.empty());
    EXPECT_TRUE(Mesh::Ribbon(pts, {Vector3{1, 0, 0}}, widths, colors)->indices.empty());
}

}  // namespace
}  // namespace engine
