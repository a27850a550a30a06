// The visualiser's band arithmetic and its worker's life: computing only while open, its
// last heights kept while closed, and stopped and joined by its owner.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "screens/home/MusicVisualiser.h"

namespace {
bool WaitUntil(const std::function<bool()>& ok) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ok()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
}  // namespace

TEST(MusicVisualiser, RunningDivisorAndClamp) {
    MusicVisualiser::Spectrum s{};
    EXPECT_EQ(MusicVisualiser::Compute(s)[0], 0.1f) << "silence sits at the floor";
    // Band 0 has bins 0 and 1: sum = 0*a + 1*b, divided by 2.
    s[0] = 1.0f;
    s[1] = 0.04f;
    EXPECT_FLOAT_EQ(MusicVisualiser::Compute(s)[0], 0.04f / 2 * 10);
    // Band 1 has bins 2..5, divided by the 6 bins consumed so far (not by its own 4).
    s = {};
    s[2] = 0.3f;
    EXPECT_FLOAT_EQ(MusicVisualiser::Compute(s)[1], 0.3f * 2 / 6 * 10);
    // The last band ends at bin 238; bins above it never count.
    s = {};
    s[239] = 1.0f;
    s[255] = 1.0f;
    for (float b : MusicVisualiser::Compute(s)) EXPECT_EQ(b, 0.1f);
    s[238] = 0.1f;
    EXPECT_FLOAT_EQ(MusicVisualiser::Compute(s)[15], 0.1f * 238 / 239 * 10);
    s.fill(1.0f);
    for (float b : MusicVisualiser::Compute(s)) EXPECT_EQ(b, 5.0f) << "a loud spectrum is capped";
}

TEST(MusicVisualiser, WorkerComputesOnlyWhileOpenAndKeepsTheLastHeights) {
    MusicVisualiser v;
    v.Start();
    MusicVisualiser::Spectrum loud{};
    loud[1] = 0.5f;
    v.PushSpectrum(loud);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(v.Updates(), 0) << "closed: the worker idles";
    v.SetOpen(true);
    ASSERT_TRUE(WaitUntil([&] { return v.Updates() > 0; }));
    ASSERT_TRUE(WaitUntil([&] { return v.ReadBands()[0] > 2.4f; }));
    v.SetOpen(false);
    const long after = v.Updates();
    v.PushSpectrum(MusicVisualiser::Spectrum{});
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // At most the computation that was under way when it closed.
    EXPECT_LE(v.Updates(), after + 1);
    if (v.Updates() == after) {
        EXPECT_FLOAT_EQ(v.ReadBands()[0], 2.5f) << "closed: the last heights stay";
    }
    v.Stop();
    EXPECT_FALSE(v.Running());
    v.Stop();  // twice is harmless
}

TEST(MusicVisualiser, ManyPushesAndReadsAgainstTheWorker) {
    // Run under the thread sanitizer this shows the buffers are only shared under the lock.
    MusicVisualiser v;
    v.SetOpen(true);
    v.Start();
    MusicVisualiser::Spectrum s{};
    for (int i = 0; i < 2000; ++i) {
        s[static_cast<size_t>(i % 200)] = static_cast<float>(i % 7) / 7.0f;
        v.PushSpectrum(s);
        const auto b = v.ReadBands();
        for (float x : b) ASSERT_TRUE(x >= 0.0f && x <= 5.0f);
        if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(WaitUntil([&] { return v.Updates() > 2; }));
}

TEST(MusicVisualiser, DestroyingTheOwnerJoinsTheWorker) {
    auto v = std::make_unique<MusicVisualiser>();
    v->SetOpen(true);
    v->Start();
    ASSERT_TRUE(v->Running());
    ASSERT_TRUE(WaitUntil([&] { return v->Updates() > 0; }));
    v.reset();  // joins: a worker left running would touch freed buffers (seen by the sanitizers)
}
