#include <gtest/gtest.h>

#include <ctime>

#include "engine/core/Time.h"

using engine::Time;

// The pinned device clock counts real time from the moment it was pinned, whole seconds
// truncated, and a reset puts the system clock back.
TEST(TimeNow, PinnedClockAdvancesWithRealTimeAndResetUnpins) {
    Time::Reset();
    Time::Advance(0.0f, 10.0);  // ten seconds of real time before the pin
    Time::SetNow(1700000000);
    EXPECT_EQ(Time::Now(), 1700000000);
    const struct {
        double realtime;
        std::int64_t now;
    } cases[] = {{10.5, 1700000000}, {10.999, 1700000000}, {11.0, 1700000001}, {10.0 + 86400.25, 1700086400}};
    for (const auto& c : cases) {
        Time::Advance(0.0f, c.realtime);
        EXPECT_EQ(Time::Now(), c.now) << "realtime " << c.realtime;
    }
    EXPECT_NEAR(Time::NowExact(), 1700086400.25, 1e-3);
    Time::Reset();
    const auto sys = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_LE(std::llabs(Time::Now() - sys), 2);
}
