// Landing score, the diamond cap, fragments and the pick-up reach of the run controller.
#include <gtest/gtest.h>

#include "gameplay/PlayerManager.h"

namespace {
PlayerManager& Fresh() {
    auto& pm = PlayerManager::Instance();
    pm.PlayingScore = pm.playingFragment = pm.PlayingGoldNum = pm.HitBlockNum = 0;
    pm.FragmentScale = 1;
    pm.EndlessTimes = 1;
    pm.ScoreScale = 0;
    return pm;
}
}  // namespace

TEST(Scoring, StreaksScoreAndPayDiamonds) {
    const struct {
        int streak, points, diamonds;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 2}, {9, 9, 2}};
    for (const auto& c : cases) {
        auto& pm = Fresh();
        pm.OnHandleHit(c.streak);
        EXPECT_EQ(pm.PlayingScore, c.points) << "streak " << c.streak;
        EXPECT_EQ(pm.PlayingGoldNum, c.diamonds) << "streak " << c.streak;
        EXPECT_EQ(pm.HitBlockNum, 1);
    }
}

TEST(Scoring, TheCapLimitsLandingsButNeverTakesPickedUpDiamondsBack) {
    auto& pm = Fresh();
    pm.PlayingGoldNum = 1499;
    pm.OnHandleHit(5);
    EXPECT_EQ(pm.PlayingGoldNum, 1500);
    pm.PlayingGoldNum += 2;  // a diamond picked up on the track is not capped
    pm.OnHandleHit(6);
    EXPECT_EQ(pm.PlayingGoldNum, 1502);
}

TEST(Scoring, FragmentsScaleAndStopAfterLapFive) {
    auto& pm = Fresh();
    pm.FragmentScale = 2;
    for (int i = 0; i < 10; ++i) pm.OnHandleHit(0);
    EXPECT_EQ(pm.playingFragment, 20);
    pm.UpdatePropertyVal(15, 0);
    EXPECT_EQ(pm.PlayingFragment(), 23);  // ceil(1.15 x 20), not 24 from float rounding
    pm.EndlessTimes = 5;
    pm.OnHandleHit(0);
    EXPECT_EQ(pm.playingFragment, 22);
    pm.EndlessTimes = 6;
    pm.OnHandleHit(0);
    EXPECT_EQ(pm.playingFragment, 22);
    pm.UpdatePropertyVal(0, 0);
}

TEST(Scoring, DiamondReach) {
    const engine::Vector3 ball{0, 1.4f, 10};
    EXPECT_TRUE(PlayerManager::InReach(ball, {0.9f, 2, 10.9f}, 1, 1));
    EXPECT_FALSE(PlayerManager::InReach(ball, {1.1f, 2, 10}, 1, 1));
    EXPECT_FALSE(PlayerManager::InReach(ball, {0, 2, 11.1f}, 1, 1));
}
