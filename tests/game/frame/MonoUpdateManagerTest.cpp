/*
 * Drives per-frame callback lists, one for the update phase and one for the late phase, by
 * stepping the engine frame by frame. Registering creates the scene object that runs the lists if
 * there is none yet. Each dispatch works on the list as it stood at its start, so additions and
 * removals take effect in the next frame. The last test covers the singleton base on its own.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "frame/MonoUpdateManager.h"
#include "frame/Singleton.h"

using namespace engine;

namespace {
// Runs one frame of 1/60 s in engine order. Time moves first, and the start phase precedes the
// updates so that a manager object created just before the call is ready to dispatch.
void Frame() {
    Time::Advance(1.0f / 60, Time::realtimeSinceStartup() + 1.0 / 60);
    Scene::Get().RunStart();
    Scene::Get().RunUpdate();
    Scene::Get().RunLateUpdate();
    Scene::Get().EndOfFrame();
}

struct Target {
    int calls = 0;
    void Tick() { ++calls; }
};

class MonoUpdateManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override {
        Scene::Get().Clear();  // destroying the manager empties its lists
        Log::SetConsoleEnabled(true);
    }
};
}  // namespace

TEST_F(MonoUpdateManagerTest, FirstRegistrationCreatesOneObjectAndLaterOnesReuseIt) {
    Target t;
    MonoUpdateManager::RegisterUpdate(Action(&t, &Target::Tick));
    MonoUpdateManager::RegisterLateUpdate(Action(&t, &Target::Tick));
    int named = 0;
    for (Transform* r : Scene::Get().roots()) named += r->gameObject()->name() == "MonoUpdateManager";
    EXPECT_EQ(named, 1);
    Frame();
    // One call from the update list and one from the late list, within the same frame.
    EXPECT_EQ(t.calls, 2);
}

TEST_F(MonoUpdateManagerTest, ACallbackAddedDuringDispatchRunsFromTheNextFrame) {
    Target second;
    bool added = false;
    MonoUpdateManager::RegisterUpdate(Action::Anonymous([&] {
        // Without the flag this callback would add another registration on each frame and
        // second.calls would no longer be 1.
        if (!added) {
            added = true;
            MonoUpdateManager::RegisterUpdate(Action(&second, &Target::Tick));
        }
    }));
    Frame();
    EXPECT_EQ(second.calls, 0);
    Frame();
    EXPECT_EQ(second.calls, 1);
}

TEST_F(MonoUpdateManagerTest, ARemovedCallbackStillRunsInTheCurrentDispatch) {
    Target t;
    const Action tick(&t, &Target::Tick);
    // Registered ahead of tick, so the removal happens while tick is still waiting in the same
    // dispatch; it runs once there and never again.
    MonoUpdateManager::RegisterUpdate(Action::Anonymous([&] { MonoUpdateManager::RemoveUpdate(tick); }));
    MonoUpdateManager::RegisterUpdate(tick);
    Frame();
    EXPECT_EQ(t.calls, 1);
    Frame();
    EXPECT_EQ(t.calls, 1);
}

TEST_F(MonoUpdateManagerTest, DuplicatesRunTwiceAndRemovalTakesTheLastOccurrence) {
    Target t;
    MonoUpdateManager::RegisterUpdate(Action(&t, &Target::Tick));
    MonoUpdateManager::RegisterUpdate(Action(&t, &Target::Tick));
    Frame();
    EXPECT_EQ(t.calls, 2);
    MonoUpdateManager::RemoveUpdate(Action(&t, &Target::Tick));
    Frame();
    // Two calls in the first frame, then one from the registration that is left: 2 + 1 = 3.
    EXPECT_EQ(t.calls, 3);
}

TEST_F(MonoUpdateManagerTest, AnExceptionStopsOnlyTheRestOfThatListForThatFrame) {
    Target before, after;
    int frame = 0;
    MonoUpdateManager::RegisterUpdate(Action(&before, &Target::Tick));
    MonoUpdateManager::RegisterUpdate(Action::Anonymous([&] {
        if (++frame == 1) throw std::runtime_error("bad frame");
    }));
    MonoUpdateManager::RegisterUpdate(Action(&after, &Target::Tick));
    MonoUpdateManager::RegisterLateUpdate(Action(&after, &Target::Tick));
    LogCapture log;
    Frame();
    EXPECT_EQ(before.calls, 1);
    EXPECT_EQ(after.calls, 1) << "the late list still ran";
    EXPECT_TRUE(log.Has(LogLevel::Error, "bad frame"));
    Frame();
    EXPECT_EQ(before.calls, 2);
    // The first frame gives one late call, as the throw cut off the update entry; the second gives
    // both, so 1 + 2 = 3.
    EXPECT_EQ(after.calls, 3);
}

namespace {
// Init asks for the instance while it is being set up. If the pointer were stored after Init, that
// call would construct and initialise again without end. The friend declaration lets the base
// reach the private constructor.
class Nested : public Singleton<Nested> {
public:
    bool initialised = false;
    Nested* seenInsideInit = nullptr;
    void Dispose() override {}

protected:
    void Init() override {
        seenInsideInit = &Instance();
        initialised = true;
    }

private:
    friend class Singleton<Nested>;
    Nested() = default;
};
}  // namespace

TEST(Singleton, IsStoredBeforeInitRuns) {
    Nested& n = Nested::Instance();
    EXPECT_TRUE(n.initialised);
    EXPECT_EQ(n.seenInsideInit, &n);
    EXPECT_EQ(&Nested::Instance(), &n);
}
