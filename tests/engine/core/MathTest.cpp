/*
 * Checks rotations, matrices and HTML colours against values worked out by hand or by a round
 * trip. Vectors are compared per component within a tolerance, since the float trigonometry is not
 * exact. The round trips use a looser one because their errors add up.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace engine;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerRotatesInTheGameConvention) {
    // Y up, Z forward, left-handed: a yaw of 90 turns forward into right; a pitch of 90
    // turns forward into down.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    // Down is -Y, so forward (0, 0, 1) must land on (0, -1, 0).
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), {0, -1, 0});
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{20, 0, 0}, {0, 45, 0}, {10, 20, 30}, {350, 180, 5}, {0, 0, 270}};
    for (const auto& e : cases) {
        const Quaternion q = Quaternion::Euler(e);
        // Different angle triples can describe one rotation, so the rotations are compared by what
        // they do to a vector, not angle by angle.
        const Quaternion back = Quaternion::Euler(q.EulerAngles());
        ExpectNear(back * Vector3{1, 2, 3}, q * Vector3{1, 2, 3}, 1e-3f);
    }
}

TEST(Math, MatrixInverseUndoesTRS) {
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    const Vector3 p{0.5f, -1, 7};
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f);
}

TEST(Math, ColorParsesHtml) {
    Color c;
    ASSERT_TRUE(Color::TryParseHtml("#4C4F59", c));
    EXPECT_NEAR(c.r, 0x4C / 255.0f, 1e-6f);
    EXPECT_NEAR(c.b, 0x59 / 255.0f, 1e-6f);
    EXPECT_EQ(c.a, 1.0f);
    // The '#' is optional, and a fourth pair is alpha: 0x80 is 128.
    ASSERT_TRUE(Color::TryParseHtml("7C4DFF80", c));
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
    EXPECT_FALSE(Color::TryParseHtml("#12345", c));
    EXPECT_FALSE(Color::TryParseHtml("#GG0000", c));
}
