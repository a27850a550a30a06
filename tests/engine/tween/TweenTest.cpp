// Tween engine: eases, timing, loops, kill rules, speeds, sequences, destroyed targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Timer.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

// 64 frames per second: the step (1/64 s) is exact in binary, so times add up exactly.
class TweenTest : public ::testing::Test {
protected:
    // The order matters: the loop is reset and configured before Tweens::Install, and the first
    // Step is spent here, so that in the tests n frames are exactly n/64 s.
    void SetUp() override {
        FrameLoop::Reset();
        Options o;
        o.headless = true;
        o.fps = 64;
        FrameLoop::Configure(o);
        Tweens::Reset();
        Timers::Reset();
        Tweens::Install();
        FrameLoop::Step();  // the first frame has no delta
    }
    // The callbacks capture locals of the test body, which are gone by now, so tweens and timers
    // are dropped before anything else and no frame may run ahead of that.
    void TearDown() override {
        Tweens::Reset();
        Timers::Reset();
        Scene::Get().Clear();
        FrameLoop::Reset();
    }
    // Real time moves by n/64 s; game time does so as long as the time scale is 1.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::Step();
    }
    static constexpr float kStep = 1.0f / 64;
};

// Needs no fixture, since EvaluateEase works from its two arguments alone.
TEST(EaseTest, KnownPoints) {
    // Expected values come from the curve's formula. InOutQuad, for instance, gives 2 x 0.25 x
    // 0.25 = 0.125 in its first half and 1 - 2 x 0.25 x 0.25 = 0.875 in its second.
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.25f, 0.0625f},  {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},   {Ease::InOutQuart, 0.75f, 0.96875f}, {Ease::InCirc, 0.5f, 0.1339746f},
        {Ease::OutCirc, 0.5f, 0.8660254f}, {Ease::InOutCirc, 0.5f, 0.5f},       {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f}, {Ease::InOutSine, 0.5f, 0.5f},       {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InOutBack, 0.5f, 0.5f},       {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const auto& c : cases) EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease);

    // Every curve starts at 0 and ends at 1, and clamps outside 0..1.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        // The loop counts through the enum's numbers, so it relies on the values having no gaps
        // and on InOutBounce being the last; an ease added behind it would go unchecked.
        EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 0), 0, 1e-5f) << e;
        EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 1), 1, 1e-5f) << e;
        EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 2), 1, 1e-5f) << e;
    }
    // The out-back curve overshoots, then settles.
    float maxValue = 0;
    // The samples include t = 0.5, where the table above already gives 1.0877, so the limit of
    // 1.05 leaves room.
    for (int i = 0; i <= 100; ++i) maxValue = std::max(maxValue, EvaluateEase(Ease::OutBack, i / 100.0f));
    EXPECT_GT(maxValue, 1.05f);
    Ease parsed;
    EXPECT_TRUE(EaseFromName("OutCirc", parsed));
    EXPECT_EQ(parsed, Ease::OutCirc);
    // Names are matched with their exact case.
    EXPECT_FALSE(EaseFromName("outcirc", parsed));
}

TEST_F(TweenTest, ValueTweenRunsFromCreationAndCompletesOnce) {
    // -1 lies outside the tween's range of 0 to 10, so a setter call in the frame of creation
    // would show.
    float v = -1;
    int completes = 0;
    std::vector<float> fractions;
    Tween t = Tweens::Float(0, 10, 1, [&](float x) { v = x; })
                  .SetEase(Ease::Linear)
                  .OnUpdate([&](float f) { fractions.push_back(f); })
                  .OnComplete([&] { ++completes; });
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(v, -1);  // nothing happens in the frame of creation
    Frames(16);
    EXPECT_FLOAT_EQ(v, 2.5f);
    EXPECT_FLOAT_EQ(fractions.back(), 0.25f);
    // 16 + 47 = 63 frames are 0.984 s, one step short of the end.
    Frames(47);
    EXPECT_EQ(completes, 0);
    Frames(1);  // 64 frames = 1 s
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_EQ(completes, 1);
    // OnUpdate receives the fraction of the run, not the value: 1 here, while v is 10.
    EXPECT_FLOAT_EQ(fractions.back(), 1);
    EXPECT_FALSE(t.IsActive());
    Frames(10);
    // The finished tween has been removed, so ten more frames cannot complete it again.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayFromAndRelative) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->SetLocalPosition({1, 2, 3});
    // Start value read when the tween starts (after its delay), not at creation.
    Tweens::LocalMoveY(go->transform(), 10, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    Frames(8);
    // Only 0.125 s of the 0.25 s delay have passed, so the start value has not been read yet.
    go->transform()->SetLocalPosition({1, 6, 3});
    Frames(8);  // delay over: starts from 6
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, 6);
    Frames(16);
    // Half of the 0.5 s run: 6 + (10 - 6) / 2 = 8.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, 8);
    Frames(16);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, 10);

    float v = 0;
    // From replaces the getter's 100 as the start. After 8 of 16 frames the value is 2 + (4 - 2) /
    // 2 = 3.
    Tweens::ToFloat([] { return 100.0f; }, [&](float x) { v = x; }, 4, 0.25f).From(2).SetEase(Ease::Linear);
    Frames(8);
    EXPECT_FLOAT_EQ(v, 3);  // halfway from the explicit start 2, not 100

    // Relative makes the 1 a distance, not a goal: z goes from 3 to 3 + 1 = 4.
    Tweens::LocalMoveZ(go->transform(), 1, 0.25f).SetRelative().SetEase(Ease::Linear);
    Frames(16);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().z, 4);
}

// Three tweens share one clock, with loops of 0.5 s, 0.5 s and 0.25 s, so each stop below checks a
// different place in each of them.
TEST_F(TweenTest, Loops) {
    float restart = 0, yoyo = 0, forever = 0;
    int restartSteps = 0, restartDone = 0, foreverSteps = 0, foreverDone = 0;
    Tweens::Float(0, 1, 0.5f, [&](float x) { restart = x; })
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Restart)
        .OnStepComplete([&] { ++restartSteps; })
        .OnComplete([&] { ++restartDone; });
    Tween y = Tweens::Float(0, 1, 0.5f, [&](float x) { yoyo = x; }).SetEase(Ease::Linear).SetLoops(3, LoopType::Yoyo);
    Tweens::Float(0, 1, 0.25f, [&](float x) { forever = x; })
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo)
        .OnStepComplete([&] { ++foreverSteps; })
        .OnComplete([&] { ++foreverDone; });

    Frames(16);  // 0.25 s
    EXPECT_FLOAT_EQ(restart, 0.5f);
    EXPECT_FLOAT_EQ(yoyo, 0.5f);
    EXPECT_FLOAT_EQ(forever, 1);
    Frames(24);  // 0.625 s: second loop
    // 0.625 s is 0.125 s into the second loop: 0.125 / 0.5 = 0.25 on the way up, and 1 - 0.25 =
    // 0.75 for the yoyo.
    EXPECT_FLOAT_EQ(restart, 0.25f);
    EXPECT_FLOAT_EQ(yoyo, 0.75f);  // on the way back
    EXPECT_EQ(restartSteps, 1);
    EXPECT_EQ(y.CompletedLoops(), 1);
    Frames(24);  // 1.0 s
    // With its loops used up the tween rests at its end value instead of jumping back to 0.
    EXPECT_FLOAT_EQ(restart, 1);
    EXPECT_EQ(restartSteps, 2);
    EXPECT_EQ(restartDone, 1);
    // The second yoyo leg ends where the first began.
    EXPECT_FLOAT_EQ(yoyo, 0);
    Frames(32);  // 1.5 s: three yoyo legs end at the far end
    EXPECT_FLOAT_EQ(yoyo, 1);
    EXPECT_FALSE(y.IsActive());
    Frames(64 * 10);
    EXPECT_EQ(foreverDone, 0);
    // 16 + 24 + 24 + 32 + 640 = 736 frames are 11.5 s. Each leg counts as one step, in either
    // direction.
    EXPECT_EQ(foreverSteps, 46);  // 11.5 s / 0.25 s
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenTest, KillNeverCompletesUnlessAsked) {
    GameObject* go = GameObject::Create("Target");
    float a = 0, b = 0, c = 0, d = 0;
    int completes = 0;
    // All the tweens of this test share one counter, so a completion that should not happen shows
    // up whichever tween it comes from.
    auto count = [&] { ++completes; };
    Tween ta = Tweens::Float(0, 1, 1, [&](float x) { a = x; }).SetEase(Ease::Linear).OnComplete(count);
    Tween tb = Tweens::Float(0, 1, 1, [&](float x) { b = x; }).SetEase(Ease::Linear).OnComplete(count);
    Tweens::Float(0, 1, 1, [&](float x) { c = x; }).SetId("blockTween").OnComplete(count);
    Tweens::Float(0, 1, 1, [&](float x) { d = x; }).SetTarget(go->transform()).OnComplete(count);
    Tween moving = Tweens::LocalMoveX(go->transform(), 5, 1).OnComplete(count);
    Frames(32);

    ta.Kill();
    EXPECT_FALSE(ta.IsActive());
    // At 32 frames b stands at 0.5. Killing with true sets the end value and fires OnComplete
    // within this call, with no frame in between.
    tb.Kill(true);  // jumps to the end and completes
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_EQ(completes, 1);
    // The return value is the number of tweens killed, so an id that nobody uses gives 0.
    EXPECT_EQ(Tweens::KillId("arrowTween"), 0);
    EXPECT_EQ(Tweens::KillId("blockTween"), 1);
    // The game object as target matches tweens on its transform.
    EXPECT_TRUE(Tweens::IsTweening(go));
    // Two match: the one given the transform through SetTarget, and the move, whose target is the
    // transform it was made for.
    EXPECT_EQ(Tweens::KillTarget(go), 2);
    EXPECT_FALSE(moving.IsActive());
    const float aAt = a, cAt = c, dAt = d, xAt = go->transform()->localPosition().x;
    // The killed tweens had 32 frames left, so 64 would have carried them to their ends.
    Frames(64);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(a, aAt);
    EXPECT_EQ(c, cAt);
    EXPECT_EQ(d, dAt);
    EXPECT_EQ(go->transform()->localPosition().x, xAt);
    ta.Kill();  // killing again, or through a stale handle, is harmless
    ta.Restart();
    EXPECT_FALSE(ta.IsActive());

    // Killed from inside its own update: stops at once.
    int updates = 0;
    // The handle is declared ahead of the tween because the callback captures it by reference and
    // it is filled by the assignment below.
    Tween self;
    self = Tweens::Float(0, 1, 1, [](float) {})
               .OnUpdate([&] {
                   if (++updates == 3) self.Kill();
               })
               .OnComplete(count);
    // 100 frames exceed the tween's 64, so a kill that had not worked would show both as more
    // updates and as a completion.
    Frames(100);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, SpeedsAndTimeModes) {
    // Each callback stores the next number of order, so the checks show the sequence of
    // completions as well as the fact.
    int order = 0, ownFast = 0, globalSlow = 0, gameTime = 0, unscaled = 0;
    Tweens::Delay(1).SetSpeed(2).OnComplete([&] { ownFast = ++order; });
    // At double speed 1 s takes 32 frames, so 31 are one short.
    Frames(31);
    EXPECT_EQ(ownFast, 0);
    Frames(1);
    EXPECT_EQ(ownFast, 1);  // 0.5 s at double speed

    Tweens::SetGlobalTimeScale(0.5f);
    // The two speeds multiply: 2 x 0.5 = 1, which makes this delay last its full 64 frames.
    Tween slow = Tweens::Delay(1).SetSpeed(2).OnComplete([&] { globalSlow = ++order; });  // 2 x 0.5
    Frames(63);
    EXPECT_EQ(globalSlow, 0);
    Frames(1);
    EXPECT_EQ(globalSlow, 2);
    Tweens::SetGlobalTimeScale(1);

    // The game's own time scale stops game-time tweens; unscaled ones go on.
    Time::SetTimeScale(0);
    Tweens::Delay(0.5f).OnComplete([&] { gameTime = ++order; });
    Tweens::Delay(0.5f).SetUnscaled().OnComplete([&] { unscaled = ++order; });
    Frames(32);
    EXPECT_EQ(unscaled, 3);
    EXPECT_EQ(gameTime, 0);
    Time::SetTimeScale(1);
    // No game time passed while the scale was 0, so this delay still needs all of its 32 frames.
    Frames(32);
    EXPECT_EQ(gameTime, 4);

    // Own speed 0 freezes, pause holds, play resumes where it was.
    float v = 0;
    Tween t = Tweens::Float(0, 1, 1, [&](float x) { v = x; }).SetEase(Ease::Linear);
    Frames(16);
    t.SetSpeed(0);
    Frames(16);
    EXPECT_FLOAT_EQ(v, 0.25f);
    // Speed goes back to 1 before the pause, so in the next 16 frames nothing but the pause can
    // hold the value.
    t.SetSpeed(1);
    t.Pause();
    Frames(16);
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Frames(16);
    // Of the 64 frames so far 32 counted: the first 16 and the last 16.
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(TweenTest, SequenceOrdersTweensIntervalsAndCallbacks) {
    std::vector<std::string> log;
    float a = 0, b = 0, c = 0;
    Sequence s = Tweens::NewSequence();
    s.AppendCallback([&] { log.push_back("start"); })
        .Append(Tweens::Float(0, 1, 0.25f, [&](float x) { a = x; }).SetEase(Ease::Linear).OnComplete([&] {
            log.push_back("a");
        }))
        .Join(Tweens::Float(0, 2, 0.5f, [&](float x) { b = x; }).SetEase(Ease::Linear))
        .AppendInterval(0.25f)
        .AppendCallback([&] { log.push_back("after interval"); })
        .Insert(0.125f, Tweens::Float(5, 6, 0.125f, [&](float x) { c = x; }).SetEase(Ease::Linear))
        .InsertCallback(0.375f, [&] { log.push_back("inserted"); })
        .OnComplete([&] { log.push_back("done"); });
    // The joined tween starts together with the one appended before it and lasts longer, so the
    // interval begins at 0.5 s and ends at 0.75 s. The inserted parts lie within that span and add
    // nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_EQ(c, 0);  // not reached yet: its start value is not even read
    Frames(15);       // 0.25 s
    // At 0.25 s a is through, b is halfway to 2, and c, which ran from 0.125 s to 0.25 s, has
    // reached its 6.
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_FLOAT_EQ(c, 6);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "a"}));
    Frames(16);  // 0.5 s: joined tween ends, interval begins
    EXPECT_FLOAT_EQ(b, 2);
    // The inserted callback was due at 0.375 s; it fires by its place in time, not by the order in
    // which the parts were added.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "a", "inserted"}));
    Frames(16);  // 0.75 s
    // A callback placed at the very end still fires, and does so before OnComplete.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "a", "inserted", "after interval", "done"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, JumpArcStartsEachLegWhereThePreviousEnded) {
    // The ball's jump: z linear over T, y up over T/2 (out-circ), then down over T/2 (in-circ).
    GameObject* ball = GameObject::Create("Ball");
    Transform* t = ball->transform();
    t->SetPosition({0, 0.5f, 0});
    Sequence jump = Tweens::NewSequence();
    // This move alone sets the length of 1 s. The two height legs are laid over it at fixed times.
    jump.Append(Tweens::MoveZ(t, 4, 1).SetEase(Ease::Linear))
        .Insert(0, Tweens::MoveY(t, 3, 0.5f).SetEase(Ease::OutCirc))
        .Insert(0.5f, Tweens::MoveY(t, 1.4f, 0.5f).SetEase(Ease::InCirc));
    Frames(32);
    EXPECT_FLOAT_EQ(t->position().z, 2);
    EXPECT_NEAR(t->position().y, 3, 1e-5f);
    Frames(16);
    // The third leg is a quarter second in and has to start from the 3 that the second leg
    // reached, not from the 0.5 at which the ball stood when the sequence was built: 3 - 1.6 x
    // 0.134 = 2.786.
    EXPECT_NEAR(t->position().y, 3 + (1.4f - 3) * EvaluateEase(Ease::InCirc, 0.5f), 1e-4f);
    Frames(16);
    EXPECT_NEAR(t->position().y, 1.4f, 1e-5f);
    EXPECT_FLOAT_EQ(t->position().z, 4);
    EXPECT_FALSE(jump.IsActive());
}

TEST_F(TweenTest, SequenceLoops) {
    // Restart: the callbacks fire every loop and the children start over.
    int calls = 0, loops = 0;
    float v = 0;
    Sequence r = Tweens::NewSequence();
    r.AppendCallback([&] { ++calls; })
        .Append(Tweens::Float(0, 1, 0.25f, [&](float x) { v = x; }).SetEase(Ease::Linear))
        .SetLoops(3)
        .OnStepComplete([&] { ++loops; });
    Frames(24);  // 0.375 s: second loop, halfway
    // One call at the start of each loop begun so far; 0.375 s is 0.125 s into the second loop of
    // 0.25 s.
    EXPECT_EQ(calls, 2);
    EXPECT_FLOAT_EQ(v, 0.5f);
    Frames(24);
    // 48 frames are exactly three loops, and reaching the end does not fire the opening callback a
    // fourth time.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(loops, 3);
    EXPECT_FALSE(r.IsActive());

    // Yoyo: plays the timeline backwards on odd loops.
    GameObject* go = GameObject::Create("Deco");
    Sequence y = Tweens::NewSequence();
    y.Append(Tweens::LocalMoveX(go->transform(), 1, 0.25f).SetEase(Ease::Linear))
        .Append(Tweens::LocalMoveY(go->transform(), 1, 0.25f).SetEase(Ease::Linear))
        .SetLoops(-1, LoopType::Yoyo);
    Frames(32);  // end of the first pass
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{1, 1, 0}));
    Frames(16);  // back through the second child
    // Going back, the second child is undone first: y returns to 0 while x still holds its end
    // value.
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{1, 0, 0}));
    Frames(8);
    // 8 of the 16 frames of the first child, played backwards. The exact comparison works because
    // the frame step has no rounding in binary.
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{0.5f, 0, 0}));
    Frames(8);
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{0, 0, 0}));
    Frames(16);
    // The third pass runs forwards again and has finished the move in x, with y not yet begun.
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{1, 0, 0}));
    EXPECT_TRUE(y.IsActive());
}

TEST_F(TweenTest, SequenceKillStopsCallbacksAndChildrenCannotBeShared) {
    int calls = 0, completes = 0;
    Sequence s = Tweens::NewSequence();
    s.AppendInterval(0.5f).AppendCallback([&] { ++calls; }).OnComplete([&] { ++completes; });
    // 0.25 s in, the interval is only half over, so the callback at 0.5 s is still ahead when the
    // sequence is killed.
    Frames(16);
    s.Kill();
    Frames(64);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(completes, 0);

    // A tween already in one sequence is not taken by another.
    float v = 0;
    Tween child = Tweens::Float(0, 1, 0.25f, [&](float x) { v = x; });
    Sequence one = Tweens::NewSequence();
    Sequence two = Tweens::NewSequence();
    one.Append(child);
    two.Append(child);
    EXPECT_FLOAT_EQ(one.Duration(), 0.25f);
    // The refused child adds no length, so the second sequence stays empty.
    EXPECT_FLOAT_EQ(two.Duration(), 0);
    Frames(16);
    // The child runs at its normal pace, driven by the sequence that took it first.
    EXPECT_FLOAT_EQ(v, 1);
}

TEST_F(TweenTest, DestroyedTargetStopsByItself) {
    GameObject* go = GameObject::Create("Tile");
    Ptr<GameObject> handle(go);
    int completes = 0, seqCompletes = 0;
    Tween t = Tweens::Scale(go->transform(), 2, 1).OnComplete([&] { ++completes; });
    GameObject* other = GameObject::Create("Other");
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalMoveX(go->transform(), 3, 0.5f))
        .Append(Tweens::LocalMoveX(other->transform(), 3, 0.5f))
        .OnComplete([&] { ++seqCompletes; });
    Frames(8);
    Scene::Destroy(go);  // at the end of this frame
    // Destroy is deferred, so it takes this step for the object to disappear and the handle to
    // read null.
    Frames(1);
    EXPECT_TRUE(handle == nullptr);
    // With the 9 frames before it this makes 109, more than the 64 that both parts of the sequence
    // need, so the second part has time to finish.
    Frames(100);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(t.IsActive());
    // The sequence goes on with its other parts.
    EXPECT_EQ(seqCompletes, 1);
    EXPECT_FLOAT_EQ(other->transform()->localPosition().x, 3);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndReturns) {
    GameObject* go = GameObject::Create("Btn");
    go->transform()->SetLocalPosition({10, 20, 0});
    Tweens::ShakePosition(go->transform(), 1, Vector3{5, 5, 0}, 10, 90, false, true);
    float maxDist = 0;
    bool moved = false;
    // 63 of the 64 frames are checked for range; the last one, stepped separately below, must land
    // exactly on the starting position.
    for (int i = 0; i < 63; ++i) {
        Frames(1);
        const Vector3 off = go->transform()->localPosition() - Vector3{10, 20, 0};
        // The strength in z is 0, so no movement at all is allowed there. The limit for x and y is
        // a little above 5 because subtracting the base position rounds.
        EXPECT_EQ(off.z, 0);
        EXPECT_LE(std::abs(off.x), 5.0001f);
        EXPECT_LE(std::abs(off.y), 5.0001f);
        maxDist = std::max(maxDist, off.Magnitude());
        // A shake that did nothing would pass the range checks, so at least one clear movement is
        // asked for.
        moved = moved || off.Magnitude() > 0.5f;
    }
    EXPECT_TRUE(moved);
    Frames(1);
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{10, 20, 0}));

    // The same calls give the same shake.
    auto run = [&] {
        // Both runs need the same beginning: the earlier tween is dropped and the object put back,
        // since the run before stopped partway.
        Tweens::Reset();
        go->transform()->SetLocalPosition({0, 0, 0});
        Tweens::ShakePosition(go->transform(), 1, 3.0f);
        // 20 of 64 frames, so the positions are compared in mid-shake; at the end they would agree
        // for any shake.
        Frames(20);
        return go->transform()->localPosition();
    };
    EXPECT_EQ(run(), run());
}

TEST_F(TweenTest, NestedSequenceAndCallbackCreatingTweens) {
    // A completion that starts the next bounce: the chain keeps going, one at a time.
    int bounces = 0;
    // Held in a std::function because the lambda calls itself by name. It is captured by
    // reference, so it has to live as long as a delay that may still fire.
    std::function<void(float)> bounce = [&](float t) {
        Tweens::Delay(t).OnComplete([&] {
            ++bounces;
            bounce(0.25f);
        });
    };
    bounce(0.5f);
    Frames(32);
    EXPECT_EQ(bounces, 1);
    Frames(17);  // the next one starts counting in the frame after its creation
    EXPECT_EQ(bounces, 2);
    // The completed delays are gone, and the one just created by the second bounce is waiting.
    EXPECT_EQ(Tweens::ActiveCount(), 1);

    std::vector<int> log;
    Sequence inner = Tweens::NewSequence();
    // The callback after the interval sits at the end of this sequence, the same moment at which
    // the outer one reaches its own last callback.
    inner.AppendCallback([&] { log.push_back(1); }).AppendInterval(0.25f).AppendCallback([&] { log.push_back(2); });
    Sequence outer = Tweens::NewSequence();
    outer.AppendInterval(0.125f).Append(inner).AppendCallback([&] { log.push_back(3); });
    // 0.125 s of interval plus the inner sequence's 0.25 s.
    EXPECT_FLOAT_EQ(outer.Duration(), 0.375f);
    Frames(24);
    // 1 is due at 0.125 s. 2 and 3 both fall on 0.375 s, and the inner sequence's callback goes
    // first.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

// Stand-ins for widgets: a colour field (images, texts), accessors, an alpha field (groups).
struct FieldColour : Component {
    Color color = Color::White();
};
// The colour is reached here through a getter and a setter, while the component above offers a
// plain field; ColorTo has to work with both.
struct AccessorColour : Component {
    Color c{0, 0, 0, 1};
    Color color() const { return c; }
    void SetColor(Color v) { c = v; }
};
// Has no colour at all, so FadeTo must write the alpha field directly.
struct GroupAlpha : Component {
    float alpha = 1;
};

TEST_F(TweenTest, ColourAndFadeOnWidgets) {
    GameObject* go = GameObject::Create("Widget");
    auto* image = go->AddComponent<FieldColour>();
    auto* label = go->AddComponent<AccessorColour>();
    auto* group = go->AddComponent<GroupAlpha>();
    Tweens::ColorTo(image, Color{1, 0, 0, 1}, 0.5f).SetEase(Ease::Linear);
    Tweens::ColorTo(label, Color{1, 1, 1, 1}, 0.5f).SetEase(Ease::Linear);
    Tweens::FadeTo(group, 0, 0.5f).SetEase(Ease::Linear);
    // The delay lets the colour tween on the same label finish first. Both write the colour, alpha
    // included, so running together they would overwrite each other.
    Tween fade = Tweens::FadeTo(label, 0.5f, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(16);
    // Halfway from white to red, green has dropped to 0.5; the label is halfway from black to
    // white.
    EXPECT_FLOAT_EQ(image->color.g, 0.5f);
    EXPECT_FLOAT_EQ(label->c.r, 0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    Frames(16);
    EXPECT_EQ(image->color, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(group->alpha, 0);
    Frames(32);
    // The fade has run 0.5 s of its 1 s: 1 - 0.5 / 2 = 0.75. It changes alpha alone, so red keeps
    // the value left by the colour tween.
    EXPECT_FLOAT_EQ(label->c.a, 0.75f);
    EXPECT_FLOAT_EQ(label->c.r, 1);
    // The widget is the target: destroying it stops the fade.
    Scene::DestroyImmediate(label);
    Frames(64);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(TweenTest, RestartKeptTween) {
    float v = 0;
    int completes = 0;
    // With auto-kill off the finished tween stays in place, which is what lets its handle restart
    // it.
    Tween t =
        Tweens::Float(0, 1, 0.25f, [&](float x) { v = x; }).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] {
            ++completes;
        });
    // Four frames past the end of the 16-frame run; they do not carry over into the restart.
    Frames(20);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsValid());
    t.Restart();
    // Restart puts the start value back at once, without waiting for a frame.
    EXPECT_FLOAT_EQ(v, 0);
    Frames(8);
    EXPECT_FLOAT_EQ(v, 0.5f);
    Frames(8);
    // The second run fires OnComplete again.
    EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, TimersInGameAndRealTime) {
    std::vector<float> updates;
    int done = 0, real = 0, cancelled = 0, looped = 0;
    Timer t = Timers::Register(
        0.5f, [&] { ++done; }, [&](float e) { updates.push_back(e); });
    Frames(31);
    EXPECT_EQ(done, 0);
    Frames(1);
    EXPECT_EQ(done, 1);
    // One call per frame, the finishing frame included, so the last elapsed time is the full 0.5
    // s.
    ASSERT_EQ(updates.size(), 32u);
    EXPECT_FLOAT_EQ(updates.front(), kStep);
    EXPECT_FLOAT_EQ(updates.back(), 0.5f);
    EXPECT_TRUE(t.IsDone());

    // The global tween speed does not touch timers; the game's time scale does, unless the
    // timer counts real time.
    Tweens::SetGlobalTimeScale(3);
    Time::SetTimeScale(0);
    // This timer counts game time and the next one real time, so with a time scale of 0 just the
    // second can finish.
    Timer g = Timers::Register(0.25f, [&] { ++done; });
    Timer r = Timers::Register(
        0.25f, [&] { ++real; }, nullptr, false, true);
    Frames(16);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(done, 1);
    Time::SetTimeScale(1);
    // The first timer had not moved during the stop and needs its full 16 frames. The global tween
    // scale of 3 is still set and does not shorten it.
    Frames(16);
    EXPECT_EQ(done, 2);
    Tweens::SetGlobalTimeScale(1);

    // Pause holds the count, resume goes on, cancel silences both callbacks.
    int ticks = 0;
    Timer p = Timers::Register(
        0.25f, [&] { ++done; }, [&](float) { ++ticks; });
    Frames(8);
    p.Pause();
    Frames(32);
    // Paused frames bring no update calls: 8 ticks from before the pause, and the elapsed time
    // stays at 8 / 64 = 0.125 s.
    EXPECT_EQ(ticks, 8);
    EXPECT_FLOAT_EQ(p.Elapsed(), 0.125f);
    p.Resume();
    Frames(8);
    // 8 more frames complete the 16, so the 32 paused ones did not count.
    EXPECT_EQ(done, 3);
    // Both callbacks raise the same counter, so after Cancel either of them firing would be
    // noticed.
    Timer c = Timers::Register(
        0.25f, [&] { ++cancelled; }, [&](float) { ++cancelled; });
    Frames(4);
    c.Cancel();
    Frames(32);
    // One update call for each of the 4 frames before Cancel.
    EXPECT_EQ(cancelled, 4);
    // A cancelled timer counts as done although its completion callback did not run.
    EXPECT_TRUE(c.IsDone());

    Timer l = Timers::Register(
        0.25f, [&] { ++looped; }, nullptr, true);
    Frames(64);
    // 64 frames hold four rounds of 16, each ending in one call.
    EXPECT_EQ(looped, 4);
    // A looping timer does not end by itself, and left running it would spoil the final count of
    // 0.
    l.Cancel();

    GameObject* owner = GameObject::Create("Owner");
    // The last argument ties the timer to an object. That object is destroyed before the time is
    // up, so the callback stays silent and the counter keeps its 4.
    Timers::Register(
        0.25f, [&] { ++cancelled; }, nullptr, false, false, owner);
    Scene::DestroyImmediate(owner);
    Frames(32);
    EXPECT_EQ(cancelled, 4);
    EXPECT_EQ(Timers::ActiveCount(), 0);
}

}  // namespace
