/*
 * Drives motions by hand, one chosen time step per frame, and checks their elapsed time and
 * callbacks. Motions and the global speed are static state, so the fixture clears both before and
 * after each case. A motion does not move in the frame it was started in, so the cases spend one
 * Step on that before any time counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "gameplay/RunMotion.h"

namespace {
// One frame: the motions' step, then the clock moves on to the next frame.
void Step(float dt) {
    RunMotion::StepAll(dt);
    engine::Time::Advance(dt, engine::Time::realtimeSinceStartup() + dt);
}

struct Fresh : ::testing::Test {
    void SetUp() override {
        RunMotion::KillAll();
        RunMotion::SetGlobalSpeed(1);
    }
    void TearDown() override {
        RunMotion::KillAll();
        RunMotion::SetGlobalSpeed(1);
    }
};
}  // namespace

TEST_F(Fresh, CompletesOnTheFirstFrameThatReachesTheDuration) {
    std::vector<float> seen;
    int done = 0;
    auto m = RunMotion::Start(
        0.05f, [&](float e) { seen.push_back(e); }, [&] { ++done; });
    const float dt = 1.0f / 60;
    Step(dt);  // started this frame: waits for the next
    EXPECT_TRUE(seen.empty());
    Step(dt);
    Step(dt);
    EXPECT_EQ(done, 0);
    Step(dt);  // 3 frames = 0.05 s
    EXPECT_EQ(done, 1);
    // Four steps but three updates: the starting frame gives none, and the completing frame still
    // reports its elapsed time.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen.back(), 0.05f);
    EXPECT_FALSE(m->Active());
}

TEST_F(Fresh, SpeedsMultiplyAndZeroFreezes) {
    int done = 0;
    auto m = RunMotion::Start(1.0f, {}, [&] { ++done; });
    Step(0.1f);
    RunMotion::SetGlobalSpeed(1.2f);
    Step(0.5f);
    EXPECT_NEAR(m->Elapsed(), 0.6f, 1e-5f);
    m->SetSpeed(0);
    Step(0.5f);
    EXPECT_NEAR(m->Elapsed(), 0.6f, 1e-5f);
    // Resuming with the own factor back at 1 runs at the global speed only, not its square.
    m->SetSpeed(1);
    Step(0.25f);
    EXPECT_NEAR(m->Elapsed(), 0.9f, 1e-5f);
}

TEST_F(Fresh, KilledOrDroppedMotionsNeverComplete) {
    int done = 0;
    auto a = RunMotion::Start(0.1f, {}, [&] { ++done; });
    {
        auto b = RunMotion::Start(0.1f, {}, [&] { ++done; });
    }
    auto c = RunMotion::Start(0.1f, {}, [&] { done += 100; });
    c->Detach();
    c.reset();
    a->Kill();
    // Uses up the starting frame, so the next step alone carries c past 0.1 s. A completion of a
    // or b would add 1 and spoil the exact 100.
    Step(0);
    Step(1);
    EXPECT_EQ(done, 100);
    EXPECT_EQ(RunMotion::ActiveCount(), 0);
}

TEST_F(Fresh, CompletionMayStartTheNextMotion) {
    std::unique_ptr<RunMotion> cur;
    int landings = 0;
    // Assigning cur destroys the previous motion's handle while that motion's own completion
    // callback is still running.
    std::function<void()> jump = [&] {
        cur = RunMotion::Start(0.1f, {}, [&] {
            ++landings;
            if (landings < 3) jump();
        });
    };
    jump();
    for (int i = 0; i < 20; ++i) Step(0.05f);
    EXPECT_EQ(landings, 3);
}
