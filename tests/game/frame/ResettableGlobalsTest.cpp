// The registry of resettable globals: phases in order, latest first inside a phase,
// singletons registered on creation and forgotten once reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ResettableGlobals.h"
#include "engine/core/Log.h"
#include "frame/Message.h"
#include "frame/MessageManager.h"
#include "frame/Singleton.h"

namespace {
// Sets neither a reset phase nor a dispose flag, so it covers what Singleton does by default.
struct Probe : Singleton<Probe> {
    void Dispose() override {}
    int value = 0;
};
struct LateProbe : Singleton<LateProbe> {
    static constexpr auto kResetPhase = ResettableGlobals::Phase::Last;
    static constexpr bool kDisposeOnReset = true;
    // Static, because the count is read after the instance is gone.
    static inline int disposed = 0;
    void Dispose() override { ++disposed; }
};
// A late service that listens to a message while it lives, as the download manager does.
constexpr Message<> kProbeMessage{"OnHandleProbeLate"};
// Init and Dispose each build their own callback from the same object and method, so removal
// relies on the two comparing equal. Dispose needs the message table during the reset, which is
// the dependency the last test checks.
struct ListeningProbe : Singleton<ListeningProbe> {
    static constexpr auto kResetPhase = ResettableGlobals::Phase::Last;
    static constexpr bool kDisposeOnReset = true;
    void Init() override { kProbeMessage.Listen(MessageManager::CallBack(this, &ListeningProbe::OnProbe)); }
    void Dispose() override { kProbeMessage.Unlisten(MessageManager::CallBack(this, &ListeningProbe::OnProbe)); }
    void OnProbe() {}
};
bool Listed(const std::string& name) {
    const auto names = ResettableGlobals::Names();
    return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

// Registration order is mixed on purpose: "last" goes in first but must run last, and services b,
// registered after a, must run before it.
TEST(ResettableGlobals, PhasesRunInOrderLatestFirstAndInstancesAreForgotten) {
    using G = ResettableGlobals;
    std::vector<std::string> order;
    G::Register("t.last", G::Phase::Last, G::Lifetime::Instance, [&] { order.push_back("last"); });
    G::Register("t.services.a", G::Phase::Services, G::Lifetime::Instance, [&] { order.push_back("services a"); });
    G::Register("t.run", G::Phase::Run, G::Lifetime::Instance, [&] { order.push_back("run"); });
    G::Register("t.services.b", G::Phase::Services, G::Lifetime::Instance, [&] { order.push_back("services b"); });
    G::Register("t.scene", G::Phase::Scene, G::Lifetime::Process, [&] { order.push_back("scene"); });
    // Same name as the line above, so the registry must keep one entry, with the newer callback.
    G::Register("t.scene", G::Phase::Scene, G::Lifetime::Process, [&] { order.push_back("scene again"); });  // replaces
    G::ResetAll();
    const std::vector<std::string> expected = {"run", "scene again", "services b", "services a", "last"};
    // Other globals of the game may run between ours; only our order matters.
    std::vector<std::string> ours;
    // The bare "scene" is not in the expected list but is let through, so a replaced callback that
    // still ran would make the comparison fail.
    for (const auto& o : order)
        if (std::find(expected.begin(), expected.end(), o) != expected.end() || o == "scene") ours.push_back(o);
    EXPECT_EQ(ours, expected);
    EXPECT_FALSE(Listed("t.run"));
    EXPECT_TRUE(Listed("t.scene"));  // a process-wide entry stays
    // The process-wide entry would outlive this test while its callback refers to the local
    // vector. Registering the name again with no callback and instance lifetime lets the next
    // reset drop it.
    G::Register("t.scene", G::Phase::Scene, G::Lifetime::Instance, nullptr);
    G::ResetAll();
}

TEST(ResettableGlobals, SingletonsRegisterWhenCreatedAndComeBackFresh) {
    Probe::Instance().value = 5;
    EXPECT_TRUE(Listed(typeid(Probe).name()));
    LateProbe::Instance();
    ResettableGlobals::ResetAll();
    // HasInstance only asks, while Instance() would create the object; these checks must therefore
    // come before the next Instance() call.
    EXPECT_FALSE(Probe::HasInstance());
    EXPECT_FALSE(LateProbe::HasInstance());
    EXPECT_EQ(LateProbe::disposed, 1);
    // This call builds a new object, so the 5 stored earlier is gone and the field is back at 0.
    EXPECT_EQ(Probe::Instance().value, 0);
    EXPECT_TRUE(Listed(typeid(Probe).name()));  // registered again by the new instance
}

TEST(ResettableGlobals, TheMessageTableOutlivesEveryServiceThatUnlistensWhenDisposed) {
    ListeningProbe::Instance();
    ASSERT_TRUE(kProbeMessage.Heard());
    // Capture starts after the listener is in place, so only messages from the reset are counted.
    engine::LogCapture log;
    ResettableGlobals::ResetAll();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines().front().text);
    // False here would not by itself prove a proper Unlisten, since an emptied table has no
    // listeners either; the error count above covers the order.
    EXPECT_FALSE(kProbeMessage.Heard());
    EXPECT_FALSE(ListeningProbe::HasInstance());
}
