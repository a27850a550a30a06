/*
 * Checks that a LogCapture records messages by exact text and level for as long as it lives. The
 * console switch is shared by the whole process, so each test turns it back on at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

using namespace engine;

TEST(Log, CaptureSeesExactLinesAndLevels) {
    Log::SetConsoleEnabled(false);
    LogCapture capture;
    Log::Error("the message name is not existOnHandleX");
    Log::Info("hello");
    Log::Warning("careful");
    EXPECT_TRUE(capture.Has(LogLevel::Error, "the message name is not existOnHandleX"));
    EXPECT_FALSE(capture.Has(LogLevel::Info, "the message name is not existOnHandleX"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_EQ(capture.Count(LogLevel::Info), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    Log::SetConsoleEnabled(true);
}

TEST(Log, RemovedCaptureStopsReceiving) {
    Log::SetConsoleEnabled(false);
    LogCapture outer;
    {
        LogCapture inner;
        // Both captures receive this line; after the scope ends only outer is left to count the
        // second.
        Log::Error("one");
        EXPECT_EQ(inner.Count(LogLevel::Error), 1);
    }
    Log::Error("two");
    EXPECT_EQ(outer.Count(LogLevel::Error), 2);
    Log::SetConsoleEnabled(true);
}
