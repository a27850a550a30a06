// The rules of a run that can be checked without a scene: track geometry from a beat map,
// jump timing and arcs, steering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/CameraFraming.h"
#include "gameplay/GameState.h"
#include "gameplay/JumpPlan.h"
#include "gameplay/Steering.h"
#include "gameplay/TrackLayout.h"

namespace {
struct E {
    int id;
    float time;
    std::string type;
    float pos_x;
    int other;
};

std::vector<E> Even(int n, float gap, float start = 1.0f) {
    std::vector<E> v;
    for (int i = 0; i < n; ++i) v.push_back({i + 1, start + gap * static_cast<float>(i), "c1", 0, 0});
    return v;
}
}  // namespace

TEST(GameState, PumpRunsOnlyInTheMovingStates) {
    for (int v = 0; v <= 11; ++v) {
        const bool moving = v == 3 || v == 8 || v == 9;
        EXPECT_EQ(IsMovingState(static_cast<GameState>(v)), moving) << v;
    }
}

TEST(TrackLayout, FastMarkerSwitchesSpeedFromTheNextTileOn) {
    auto m = Even(8, 0.5f);
    m[3].other = 1;
    const auto L = TrackLayout::Build(m);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(L.tiles[i].speedPower, i >= 4) << i;
    EXPECT_FLOAT_EQ(L.tiles[3].z, 3 * 0.5f * 10);
    EXPECT_FLOAT_EQ(L.tiles[4].z - L.tiles[3].z, 0.5f * 15);
    EXPECT_FLOAT_EQ(L.tiles[7].z - L.tiles[6].z, 0.5f * 15);
    // A later marker changes nothing more.
    m[5].other = 1;
    EXPECT_FLOAT_EQ(TrackLayout::Build(m).tiles[7].z, L.tiles[7].z);
}

TEST(TrackLayout, JumpTimesAndLapGeometry) {
    const auto m = Even(6, 0.4f, 1.25f);
    const auto L = TrackLayout::Build(m);
    ASSERT_EQ(L.disList.size(), 6u);
    EXPECT_FLOAT_EQ(L.disList[0], 1.25f);
    for (int i = 1; i < 6; ++i) EXPECT_NEAR(L.disList[i], 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(L.StartZ(), -12.5f);
    // The first jump of the next lap starts on the last tile and advances 10 x time0: it
    // must land on the recycled tile 0, one lap length ahead.
    EXPECT_NEAR(L.LastZ() + 10 * L.disList[0], 0 + L.LapLength(), 1e-4f);
}

TEST(TrackLayout, CloseTilesStepDown) {
    auto m = Even(6, 0.3f);
    auto L = TrackLayout::Build(m);
    EXPECT_FLOAT_EQ(L.tiles[1].y, 0);  // from entry 2 on
    EXPECT_NEAR(L.tiles[2].y, -0.02f, 1e-6f);
    EXPECT_NEAR(L.tiles[5].y, -0.08f, 1e-6f);
    L = TrackLayout::Build(Even(6, 0.31f));
    for (const auto& t : L.tiles) EXPECT_FLOAT_EQ(t.y, 0);
    m[2].type = "c3";  // a long tile keeps its raise and passes it on
    L = TrackLayout::Build(m);
    EXPECT_NEAR(L.tiles[2].y, 0.35f, 1e-5f);
    EXPECT_NEAR(L.tiles[3].y, 0.33f, 1e-5f);
}

TEST(TrackLayout, StarsAndProgressNumbersInTheirWindows) {
    // 101 tiles, one per second from 0 to 100 s.
    std::vector<E> m;
    for (int i = 0; i <= 100; ++i) m.push_back({i + 1, static_cast<float>(i), "c1", 0, 0});
    auto L = TrackLayout::Build(m);
    EXPECT_EQ(L.starTiles[0], 25);
    EXPECT_EQ(L.starTiles[1], 55);
    EXPECT_EQ(L.starTiles[2], 100);
    EXPECT_EQ(L.progressTiles[0], 20);
    EXPECT_EQ(L.progressTiles[1], 40);
    EXPECT_EQ(L.progressTiles[2], 60);
    EXPECT_EQ(L.progressTiles[3], 80);

    // No tile between 20 s and 25 s: no number 20, and none of the later ones.
    std::vector<E> gap;
    for (const auto& e : m)
        if (e.time < 20 || e.time >= 25) gap.push_back(e);
    L = TrackLayout::Build(gap);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(L.progressTiles[k], -1);
    EXPECT_GE(L.starTiles[0], 0);

    // No tile in the first star window: no star at all.
    std::vector<E> noStar;
    for (const auto& e : m)
        if (e.time < 25 || e.time >= 55) noStar.push_back(e);
    L = TrackLayout::Build(noStar);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(L.starTiles[k], -1);
}

TEST(TrackLayout, DiamondArcsBetweenTiles) {
    const struct {
        int n;
        std::vector<float> fractions;
        std::vector<float> heights;
    } cases[] = {
        {2, {0.25f, 0.75f}, {1.3f, 1.3f}},
        {3, {0.25f, 0.5f, 0.75f}, {1.3f, 1.5f, 1.3f}},
        {4, {0.0f, 0.25f, 0.75f, 1.0f}, {1.1f, 1.3f, 1.3f, 1.1f}},
    };
    for (const auto& c : cases) {
        auto m = Even(4, 0.6f);
        m[1].other = c.n;
        m[2].pos_x = 2;
        const auto L = TrackLayout::Build(m);
        ASSERT_EQ(L.diamonds.size(), static_cast<size_t>(c.n));
        const float h = JumpPlan::ArcHeight(0.6f);
        const float z1 = L.tiles[1].z, z2 = L.tiles[2].z;
        for (int k = 0; k < c.n; ++k) {
            EXPECT_EQ(L.diamonds[k].first, 1);
            const auto p = L.diamonds[k].second;
            EXPECT_NEAR(p.z, z1 + (z2 - z1) * c.fractions[k], 1e-4f) << c.n << " " << k;
            EXPECT_NEAR(p.x, 2 * c.fractions[k], 1e-4f);
            EXPECT_NEAR(p.y, h * c.heights[k], 1e-4f);
        }
    }
    // A marker of 1 (the fast switch) or on the last entry lays nothing.
    auto m = Even(4, 0.6f);
    m[3].other = 3;
    EXPECT_TRUE(TrackLayout::Build(m).diamonds.empty());
}

TEST(TrackLayout, BonusDiamondField) {
    EXPECT_EQ(TrackLayout::BonusDiamondPos(0, 100).x, -2);
    EXPECT_EQ(TrackLayout::BonusDiamondPos(2, 100).x, 2);
    EXPECT_EQ(TrackLayout::BonusDiamondPos(0, 100).z, 140);
    EXPECT_EQ(TrackLayout::BonusDiamondPos(29, 100).z, 100 + 27 + 40);
    EXPECT_EQ(TrackLayout::BonusDiamondPos(29, 100).y, 2);
}

TEST(JumpPlan, ArcHeightsAreClamped) {
    const struct { float t, h; } cases[] = {{0.2f, 1.3f}, {0.6f, 1.8f}, {0.7f, 2.45f}, {1.0f, 2.8f}};
    for (const auto& c : cases) EXPECT_NEAR(JumpPlan::ArcHeight(c.t), c.h, 1e-5f) << c.t;
}

TEST(JumpPlan, CorrectionChangesOnlyTheDuration) {
    const float frame = 1.0f / 60;
    // Landed 0.1 s late: the music is ahead, the next jump is 0.1 s shorter and still as long.
    auto late = JumpPlan::Make(0.5f, -0.1f, false, 20, 20, 1.4f, frame);
    EXPECT_NEAR(late.duration, 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(late.zTo, 25);
    auto early = JumpPlan::Make(0.5f, 0.1f, true, 20, 20, 1.4f, frame);
    EXPECT_NEAR(early.duration, 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(early.zTo, 27.5f);
    // No time left at all: one frame.
    auto dense = JumpPlan::Make(0.1f, -0.15f, false, 0, 0, 1.4f, frame);
    EXPECT_FLOAT_EQ(dense.duration, frame);
    EXPECT_FLOAT_EQ(dense.ZAt(frame), 1);
}

TEST(JumpPlan, ArcRisesToTheTopAtHalfTimeAndComesBack) {
    const auto p = JumpPlan::Make(0.6f, 0, false, 0, 0, 1.4f, 1.0f / 60);
    EXPECT_FLOAT_EQ(p.YAt(0), 1.4f);
    EXPECT_NEAR(p.YAt(0.3f), 1.4f + 1.8f, 1e-5f);
    EXPECT_NEAR(p.YAt(0.6f), 1.4f, 1e-5f);
    EXPECT_GT(p.YAt(0.1f), 1.4f + 1.8f / 3);  // out-circ climbs faster than a straight line
    EXPECT_NEAR(p.ZAt(0.3f), 3, 1e-5f);
}

TEST(Steering, DragMovesTheBallFromWhereItWasAtThePress) {
    Steering s;
    engine::Vector3 ball{0.25f, 0, 0};
    const float dt = 1.0f / 60;
    ball = s.Step(true, true, 1, {100, 500}, ball, dt, 1);
    EXPECT_FLOAT_EQ(ball.x, 0.25f);
    ball = s.Step(true, false, 1, {460, 500}, ball, dt, 1);  // 360 px right at sensitivity 1
    EXPECT_FLOAT_EQ(ball.x, 0.75f);
    // Sensitivity scales the travel.
    Steering s2;
    engine::Vector3 b2{};
    b2 = s2.Step(true, true, 1, {0, 0}, b2, dt, 2);
    b2 = s2.Step(true, false, 1, {360, 0}, b2, dt, 2);
    EXPECT_FLOAT_EQ(b2.x, 1.0f);
}

TEST(Steering, EdgeHoldsAndReanchors) {
    Steering s;
    engine::Vector3 ball{};
    const float dt = 1.0f / 60;
    ball = s.Step(true, true, 1, {0, 0}, ball, dt, 1);
    ball = s.Step(true, false, 1, {5000, 0}, ball, dt, 1);
    EXPECT_FLOAT_EQ(ball.x, 3);
    ball = s.Step(true, false, 1, {6000, 0}, ball, dt, 1);
    EXPECT_FLOAT_EQ(ball.x, 3);
    // Dragging back 72 px moves the ball at once, although the pointer is far right of the press.
    ball = s.Step(true, false, 1, {5928, 0}, ball, dt, 1);
    EXPECT_NEAR(ball.x, 2.9f, 1e-5f);
}

TEST(Steering, TwoFingersOrNoPressStop) {
    Steering s;
    engine::Vector3 ball{};
    const float dt = 1.0f / 60;
    ball = s.Step(true, true, 1, {0, 0}, ball, dt, 1);
    ball = s.Step(true, false, 2, {360, 0}, ball, dt, 1);
    EXPECT_FLOAT_EQ(ball.x, 0);
    ball = s.Step(false, false, 0, {360, 0}, ball, dt, 1);
    EXPECT_FLOAT_EQ(ball.x, 0);
    // At a low frame rate the ball follows only part of the way.
    ball = s.Step(true, false, 1, {360, 0}, ball, 0.001f, 1);
    EXPECT_NEAR(ball.x, 0.5f * 0.2f, 1e-5f);
}

TEST(CameraFraming, FollowEasesButNeverTrailsBeyondItsBounds) {
    using engine::Vector3;
    const float dt = 1.0f / 60;
    // Running forward, from the first lap's pace to a tenth lap's: the rig settles where
    // the ready state put it relative to the ball, whatever the speed.
    const struct { float speed, zRate; } runs[] = {{10, 1.8f}, {15, 2.5f}, {28, 10.5f}};
    for (const auto& c : runs) {
        Vector3 ball{0, 1.4f, 0};
        Vector3 rig = CameraFraming::RestPos(ball);
        rig.y = 5;  // wherever it was
        for (int f = 0; f < 180; ++f) {
            ball.z += c.speed * dt;
            rig = CameraFraming::Follow(rig, ball, dt, c.zRate);
            ASSERT_LE(ball.z - rig.z, CameraFraming::Back + CameraFraming::MaxLagZ + 1e-3f) << c.speed;
        }
        EXPECT_NEAR(rig.z, CameraFraming::RestPos(ball).z, 1e-3f) << c.speed;
        EXPECT_NEAR(rig.y, CameraFraming::Height, 0.05f) << c.speed;
    }
    // Sideways: a small step is eased, a tile far aside pulls the rig along at its bound.
    const struct {
        float ballX, wantRigX;
    } side[] = {{0.3f, 0.3f * dt * CameraFraming::FollowX},
                {3.0f, 3.0f - CameraFraming::MaxLagX},
                {-3.0f, -3.0f + CameraFraming::MaxLagX}};
    for (const auto& c : side) {
        const Vector3 rig = CameraFraming::Follow(CameraFraming::RestPos({0, 1.4f, 0}), {c.ballX, 1.4f, 0}, dt, 1.8f);
        EXPECT_NEAR(rig.x, c.wantRigX, 1e-4f) << c.ballX;
    }
}
