// The flying icons that credit diamonds, fragments and stars on the screens.
#include "ScreensWorld.h"

#include "core/Common.h"
#include "frame/GamePoolManager.h"

namespace {

class FlyingIcons : public ScreensWorld {};

TEST_F(FlyingIcons, ThreeOrFourIconsBurstFlyToTheTargetAndAreParkedTheCallbackAtSevenTenths) {
    Until(4);
    engine::Transform* start = game_->transform()->Find("UIRoot/ThirdLayer");
    ASSERT_NE(start, nullptr);
    const engine::Vector3 target = start->position() + engine::Vector3{200, 500, 0};
    for (PoolType kind : {PoolType::UIDiamond, PoolType::UIFragment, PoolType::UIStar}) {
        int done = 0;
        const double t0 = engine::Time::time();
        double doneAt = -1;
        const int n = EffectManager::Instance().PlayDiamondEffect(
            start, target,
            [&] {
                ++done;
                doneAt = engine::Time::time();
            },
            kind);
        EXPECT_TRUE(n == 3 || n == 4) << n;
        auto& pool = GamePoolManager::Instance().poolDic[kind];
        ASSERT_GE(pool.size(), static_cast<size_t>(n));
        Frames(39);  // 0.65 s: the last icon is on its way, not yet arrived
        EXPECT_EQ(done, 0);
        for (int i = 0; i < n; ++i) EXPECT_NE(pool[static_cast<size_t>(i)]->transform()->position(), Common::HidePos);
        Frames(6);
        EXPECT_EQ(done, 1);
        EXPECT_NEAR(doneAt - t0, 0.7, 0.04);
        Frames(60);  // the last leaves at 0.3 s + 0.2 + 0.1 and flies 0.5 s
        for (int i = 0; i < n; ++i) EXPECT_EQ(pool[static_cast<size_t>(i)]->transform()->position(), Common::HidePos);
        EXPECT_EQ(done, 1);
    }
    // Without a callback the icons fly and nothing is called.
    EXPECT_GE(EffectManager::Instance().PlayDiamondEffect(start, target, nullptr, PoolType::UIDiamond), 3);
    Frames(80);
}

}  // namespace
