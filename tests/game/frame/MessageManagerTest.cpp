/*
 * Exercises a static registry that maps a message name to an ordered list of delegates with one
 * argument signature. Adding the first listener fixes the signature for that name; adding or
 * broadcasting with another one logs an error and calls nobody. A broadcast walks a copy of the
 * list, and a name disappears with its last listener. Since the registry outlives a test, the
 * fixture empties it on both sides of each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "frame/MessageManager.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {
struct Listener {
    std::vector<int> got;
    int plain = 0;
    void OnInt(int v) { got.push_back(v); }
    void OnFloat(float) {}
    void OnPlain() { ++plain; }
};

class MessageManagerTest : public ::testing::Test {
protected:
    // Many of these tests provoke errors on purpose, so the console is silenced; LogCapture still
    // receives the lines.
    void SetUp() override {
        MessageManager::ClearAllMessage();
        engine::Log::SetConsoleEnabled(false);
    }
    void TearDown() override {
        MessageManager::ClearAllMessage();
        engine::Log::SetConsoleEnabled(true);
    }
};
}  // namespace

TEST_F(MessageManagerTest, ADifferentKindForTheSameNameIsRefused) {
    Listener l;
    LogCapture log;
    MessageManager::AddListener("OnHandleHit", Delegate<int>(&l, &Listener::OnInt));
    MessageManager::AddListener("OnHandleHit", Delegate<float>(&l, &Listener::OnFloat));
    // The two literals join without a space, so the expected text is "the messageName is
    // existOnHandleHit".
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "the messageName is exist"
                        "OnHandleHit"));
    EXPECT_EQ(MessageManager::ListenerCount("OnHandleHit"), 1u);
    MessageManager::BroadMessage("OnHandleHit", 7);
    EXPECT_EQ(l.got, std::vector<int>{7});
}

TEST_F(MessageManagerTest, BroadcastOfTheWrongKindInvokesNothing) {
    Listener l;
    LogCapture log;
    MessageManager::AddListener("OnHandleHit", Delegate<int>(&l, &Listener::OnInt));
    MessageManager::BroadMessage("OnHandleHit");
    MessageManager::BroadMessage("OnHandleHit", 1.5f);
    // One error for the call without an argument and one for the float: 1.5f is not converted to
    // fit the int listener.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "the call Back is null, the callBack type is not same"
                        "OnHandleHit"));
    EXPECT_TRUE(l.got.empty());
}

TEST_F(MessageManagerTest, RemovingWithAFreshDelegateRemovesTheRegisteredOneAndTheName) {
    Listener l;
    LogCapture log;
    MessageManager::AddListener("OnHandleGold", Delegate<>(&l, &Listener::OnPlain));
    // This delegate is a new object, so the match must rest on target and method rather than on
    // identity. It was the sole listener, hence the name goes too and the broadcast below reports
    // a missing name.
    MessageManager::RemoveListener("OnHandleGold", Delegate<>(&l, &Listener::OnPlain));
    EXPECT_FALSE(MessageManager::HasMessage("OnHandleGold"));
    MessageManager::BroadMessage("OnHandleGold");
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "the message name is not exist"
                        "OnHandleGold"));
    EXPECT_EQ(l.plain, 0);
}

TEST_F(MessageManagerTest, RemoveOfAnAbsentNameLogsByArity) {
    Listener l;
    LogCapture log;
    MessageManager::RemoveListener("A", Delegate<>(&l, &Listener::OnPlain));
    MessageManager::RemoveListener("B", Delegate<int>(&l, &Listener::OnInt));
    MessageManager::RemoveListener("C", Delegate<int, int>::Anonymous([](int, int) {}));
    MessageManager::RemoveListener("D", Delegate<int, int, int>::Anonymous([](int, int, int) {}));
    const auto errors = log.Texts(LogLevel::Error);
    // Four removals give three lines: the three-argument form stays silent on an absent name, and
    // the two-argument form puts a space before the name.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "the message name is not existA");
    EXPECT_EQ(errors[1], "the message name is not existB");
    EXPECT_EQ(errors[2], "the message name is not exist C");
}

TEST_F(MessageManagerTest, BroadcastRunsASnapshotInRegistrationOrder) {
    std::vector<std::string> order;
    Listener later;
    auto addLater = Delegate<int>::Anonymous([&](int) {
        order.push_back("first");
        MessageManager::AddListener("OnHandleFlyStar", Delegate<int>(&later, &Listener::OnInt));
    });
    MessageManager::AddListener("OnHandleFlyStar", addLater);
    MessageManager::AddListener("OnHandleFlyStar", Delegate<int>::Anonymous([&](int) { order.push_back("second"); }));
    MessageManager::BroadMessage("OnHandleFlyStar", 0);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(later.got.empty()) << "a listener added during a broadcast waits for the next one";
    // Here "first" registers the later listener a second time, but the copy was taken before that,
    // so it receives 1 once.
    MessageManager::BroadMessage("OnHandleFlyStar", 1);
    EXPECT_EQ(later.got, std::vector<int>{1});
}

TEST_F(MessageManagerTest, TwoRegistrationsRunTwiceAndOneRemovalLeavesOne) {
    Listener l;
    MessageManager::AddListener("OnHandleHit", Delegate<int>(&l, &Listener::OnInt));
    MessageManager::AddListener("OnHandleHit", Delegate<int>(&l, &Listener::OnInt));
    MessageManager::BroadMessage("OnHandleHit", 3);
    EXPECT_EQ(l.got.size(), 2u);
    MessageManager::RemoveListener("OnHandleHit", Delegate<int>(&l, &Listener::OnInt));
    MessageManager::BroadMessage("OnHandleHit", 4);
    // Two calls from the first broadcast plus one from the remaining registration make three.
    EXPECT_EQ(l.got.size(), 3u);
}

TEST_F(MessageManagerTest, AThrowingListenerStopsTheRestOfThatBroadcast) {
    int after = 0;
    MessageManager::AddListener("X", Delegate<>::Anonymous([] { throw std::runtime_error("boom"); }));
    MessageManager::AddListener("X", Delegate<>::Anonymous([&] { ++after; }));
    // The exception reaches the caller of BroadMessage. The thrower is registered first, so the
    // counter behind it must stay at zero.
    EXPECT_THROW(MessageManager::BroadMessage("X"), std::runtime_error);
    EXPECT_EQ(after, 0);
}
