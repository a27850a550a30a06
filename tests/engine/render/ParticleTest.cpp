#include <gtest/gtest.h>
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

class ParticleTest : public ::testing::Test {
protected:
    void TearDown() override { Scene::Get().Clear(); }
    ParticleSystem* Make() {
        auto* ps = GameObject::Create("FX")->AddComponent<ParticleSystem>();
        ps->rateOverTime = 0;
        ps->startLifetime = 1;
        ps->startSpeed = 0;
        ps->loop = false;
        ps->duration = 2;
        return ps;
    }
    static void Run(ParticleSystem* ps, float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) ps->Simulate(dt);
    }
};

TEST_F(ParticleTest, BurstsAndRateEmitExactCountsAndLifetimeEndsThem) {
    ParticleSystem* ps = Make();
    ps->bursts = {{0, 30}, {0.5f, 10}};
    ps->Play();
    ps->Simulate(1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 30);
    Run(ps, 0.5f);
    EXPECT_EQ(ps->particleCount(), 40);
    Run(ps, 0.55f);  // the first burst is past its 1 s life
    EXPECT_EQ(ps->particleCount(), 10);
    Run(ps, 1.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());

    ParticleSystem* rate = Make();
    rate->bursts.clear();
    rate->rateOverTime = 30;
    rate->startLifetime = 10;
    rate->Play();
    Run(rate, 1.0f);
    EXPECT_NEAR(rate->particleCount(), 30, 1);
    rate->maxParticles = 35;
    Run(rate, 1.0f);
    EXPECT_EQ(rate->particleCount(), 35);  // capped
}

TEST_F(ParticleTest, StopClearRestartAndChildren) {
    ParticleSystem* ps = Make();
    ps->bursts = {{0, 5}};
    auto* child = GameObject::Create("Glow", ps->transform())->AddComponent<ParticleSystem>();
    child->rateOverTime = 0;
    child->bursts = {{0, 3}};
    child->loop = false;
    ps->Play();
    ps->Simulate(0.01f);
    child->Simulate(0.01f);
    EXPECT_EQ(ps->particleCount() + child->particleCount(), 8);

    ps->Stop();  // stops emitting, particles live on
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_TRUE(ps->HasLiveParticles());
    ps->Stop(true, true);
    EXPECT_EQ(ps->particleCount() + child->particleCount(), 0);
    EXPECT_FALSE(ps->HasLiveParticles());

    ps->startColor = Color(1, 0, 0, 1);
    ps->Restart();  // rewinds: the burst at 0 fires again
    ps->Simulate(0.01f);
    child->Simulate(0.01f);
    ASSERT_EQ(ps->particleCount(), 5);
    EXPECT_EQ(child->particleCount(), 3);
    EXPECT_EQ(ps->particles()[0].color, Color(1, 0, 0, 1));
    ps->Clear(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 3);
}

TEST_F(ParticleTest, GravityLoopingAndColourOverLifetime) {
    ParticleSystem* ps = Make();
    ps->bursts = {{0, 1}};
    ps->gravityModifier = 1;
    ps->worldSpace = true;
    ps->shape = ParticleShape::Point;
    ps->startLifetime = 5;
    ps->Play();
    Run(ps, 1.0f, 0.001f);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_NEAR(ps->particles()[0].position.y, -0.5f * 9.81f, 0.05f);

    ParticleSystem* loop = Make();
    loop->loop = true;
    loop->duration = 0.5f;
    loop->startLifetime = 10;
    loop->bursts = {{0, 2}};
    loop->Play();
    Run(loop, 1.6f);
    EXPECT_EQ(loop->particleCount(), 8);  // at 0, 0.5, 1.0 and 1.5 s

    const Gradient g{{{0, Color(1, 1, 1, 1)}, {0.5f, Color(1, 0, 0, 1)}, {1, Color(0, 0, 0, 0)}}};
    EXPECT_EQ(g.Evaluate(-1), Color(1, 1, 1, 1));
    EXPECT_EQ(g.Evaluate(0.25f), Color(1, 0.5f, 0.5f, 1));
    EXPECT_EQ(g.Evaluate(0.75f), Color(0.5f, 0, 0, 0.5f));
    EXPECT_EQ(g.Evaluate(2), Color(0, 0, 0, 0));
}

TEST_F(ParticleTest, SystemsHaveTheirOwnRandomSourceAndPlayOnAwake) {
    // Each system draws from its own generator (seeded in creation order), so effects do
    // not consume the game's seeded random sequence.
    auto spawn = [&] {
        ParticleSystem* ps = Make();
        ps->startSpeed = {1, 5};
        ps->shape = ParticleShape::Sphere;
        ps->bursts = {{0, 4}};
        ps->Play();
        ps->Simulate(0.1f);
        return ps->particles();
    };
    auto a = spawn();
    auto b = spawn();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_NE(a[0].position, b[0].position);  // different systems differ
    EXPECT_NE(a[0].position, a[1].position);

    auto* go = GameObject::Create("Auto");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->rateOverTime = 100;
    Scene::Get().RunStart();
    EXPECT_TRUE(ps->isPlaying());
    auto* off = GameObject::Create("Manual")->AddComponent<ParticleSystem>();
    off->playOnAwake = false;
    Scene::Get().RunStart();
    EXPECT_FALSE(off->isPlaying());
}

TEST(Trail, RecordsPointsAndDropsOldOnes) {
    Time::Reset();
    auto* go = GameObject::Create("Ball");
    auto* t = go->AddComponent<TrailRenderer>();
    t->time = 0.5f;
    t->minVertexDistance = 0.1f;
    for (int f = 0; f < 60; ++f) {
        go->transform()->SetPosition({0, 0, f * 0.05f});  // 3 units per second
        Time::Advance(1.0f / 60, f / 60.0);
        t->LateUpdate();
    }
    // Half a second of travel (1.5 units), a point at least every 0.1 units, at most one
    // frame's step (0.05) later than that.
    EXPECT_GE(t->positionCount(), 10);
    EXPECT_LE(t->positionCount(), 16);
    for (int i = 1; i < t->positionCount(); ++i) EXPECT_GE(t->GetPosition(i).z - t->GetPosition(i - 1).z, 0.1f - 1e-4f);
    EXPECT_GT(t->GetPosition(0).z, 2.95f - 1.5f - 0.05f);  // nothing older than half a second
    EXPECT_GE(t->GetPosition(t->positionCount() - 1).z, 2.95f - 0.15f - 1e-4f);
    t->emitting = false;
    for (int f = 60; f < 100; ++f) {
        Time::Advance(1.0f / 60, f / 60.0);
        t->LateUpdate();
    }
    EXPECT_EQ(t->positionCount(), 0);
    Scene::Get().Clear();
    Time::Reset();
}

// The visible radius of a soft dot is where its blended change falls to half an 8-bit step:
// inside it the dot shows, outside it every pixel rounds to what it was.
TEST(SoftDot, VisibleRadiusIsWhereTheChangeFallsToHalfAStep) {
    auto falloff = [](float d) {
        const float a = std::clamp(1 - d, 0.0f, 1.0f);
        return a * a * (3 - 2 * a);
    };
    struct Case {
        Color colour, tint;
        bool additive;
    };
    const Case cases[] = {
        {Color(0, 0.9f, 1, 0.4f), Color(0.07f, 0.07f, 0.07f, 1), true},   // a big faint road glow
        {Color(1, 1, 1, 1), Color(0.5f, 0.5f, 0.5f, 1), true},            // a bright spark
        {Color(1, 0.5f, 0.2f, 0.6f), Color(0.5f, 0.5f, 0.5f, 1), false},  // an alpha-blended puff
        {Color(0.2f, 0.2f, 0.2f, 1), Color(1, 1, 1, 1), true},            // colour clamped at 1 by the tint
    };
    for (const Case& c : cases) {
        const float r = ParticleSystem::SoftDotVisibleRadius(c.colour, c.tint, c.additive);
        ASSERT_GT(r, 0.0f);
        ASSERT_LE(r, 1.0f);
        float peak = std::min(1.0f, 2 * c.tint.a * c.colour.a);
        if (c.additive)
            peak *= std::min(1.0f, 2 * std::max({c.tint.r * c.colour.r, c.tint.g * c.colour.g, c.tint.b * c.colour.b}));
        EXPECT_NEAR(peak * falloff(r), 0.5f / 255, 1e-5f) << r;
        EXPECT_GT(peak * falloff(r * 0.98f), 0.5f / 255) << r;
    }
    // A faint glow needs well under the whole dot; a dot that can never change a pixel has
    // nothing to draw.
    EXPECT_LT(ParticleSystem::SoftDotVisibleRadius(Color(0, 0.9f, 1, 0.05f), cases[0].tint, true), 0.8f);
    EXPECT_EQ(ParticleSystem::SoftDotVisibleRadius(Color(0.01f, 0.01f, 0.01f, 0.1f), cases[0].tint, true), 0.0f);
}

}  // namespace
}  // namespace engine
