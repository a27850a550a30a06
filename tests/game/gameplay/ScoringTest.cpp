// Landing score, the diamond cap, fragments and the pick-up reach of the run controller.
#include <gtest/gtest.h>

#include "gameplay/Bonus.h"
#include "gameplay/PlayerManager.h"

namespace {
PlayerManager& Fresh() {
    auto& pm = PlayerManager::Instance();
    pm.PlayingScore = pm.playingFragment = pm.PlayingGoldNum = pm.HitBlockNum = 0;
    pm.FragmentScale = 1;
    pm.EndlessTimes = 1;
    pm.UpdatePropertyVal(0, 0);
    return pm;
}
}  // namespace

TEST(Scoring, StreaksScoreAndPayDiamonds) {
    const struct { int streak, points, diamonds; } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 2}, {9, 9, 2}};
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

// A bonus rounds the amount up, summed in whole percents: in floats 1.07f * 1200 lands
// above 1284 and would round up to 1285.
TEST(Scoring, BonusRoundsUpInWholePercents) {
    const struct {
        int n, percent, expected;
    } cases[] = {{10, 10, 11}, {7, 25, 9},       {100, 7, 107},   {3, 10, 4},      {0, 50, 0},  {29, 10, 32},
                 {1, 0, 1},    {1500, 15, 1725}, {1200, 7, 1284}, {1400, 7, 1498}, {5, -100, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Bonus::Apply(c.n, c.percent), c.expected) << c.n << " with " << c.percent << "%";
    auto& pm = Fresh();
    pm.UpdatePropertyVal(10, 0);
    pm.playingFragment = 10;
    EXPECT_EQ(pm.PlayingFragment(), 11);
    pm.UpdatePropertyVal(0, 0);
}
