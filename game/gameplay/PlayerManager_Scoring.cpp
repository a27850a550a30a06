// Score, fragments, diamonds and stars of a run, and the start of each endless lap.
#include <algorithm>
#include <cmath>

#include "core/Common.h"
#include "engine/core/Report.h"
#include "engine/scene/Transform.h"
#include "gameplay/BlockManager.h"
#include "gameplay/Bonus.h"
#include "gameplay/ItemBase.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerManager.h"

#include "gameplay/Bonus.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

// A num below 2 gives 1 point and 1 diamond; from 2 up it gives num points and 2 diamonds, so 3
// gives 3 and 2. Fragments stop after the fifth lap, while hits go on counting.
void PlayerManager::OnHandleHit(int num) {
    if (EndlessTimes < 6) playingFragment += FragmentScale;
    HitBlockNum += 1;
    int gain;
    if (num < 2) {
        PlayingScore += 1;
        gain = 1;
    } else {
        PlayingScore += num;
        gain = 2;
    }
    // The cap limits what landings add; diamonds picked up on the track may already have
    // taken the count past it, and a landing never takes them back.
    if (PlayingGoldNum < Common::MaxDiamondValue)
        PlayingGoldNum = std::min(Common::MaxDiamondValue, PlayingGoldNum + gain);
}

void PlayerManager::OnHandleFlyStar(int index) { StarCount = index + 1; }

void PlayerManager::UpdatePropertyVal(int score, int jewel) {
    ScoreScale = Common::PropertyScale * static_cast<float>(score);
    JewelScale = Common::PropertyScale * static_cast<float>(jewel);
    scorePercent = score;
    jewelPercent = jewel;
}

// playingFragment stays raw and the percentage is applied on reading, so the bonus does not
// compound from hit to hit.
int PlayerManager::PlayingFragment() const { return Bonus::Apply(playingFragment, scorePercent); }

// A flat box with its edges included; height is left out, so a ball high in its jump still
// collects.
bool PlayerManager::InReach(Vector3 ball, Vector3 item, float rx, float rz) {
    return std::fabs(ball.z - item.z) <= rz && std::fabs(ball.x - item.x) <= rx;
}

void PlayerManager::CheckDiamonds() {
    const Vector3 ball = PlayerPos();
    for (ItemBase* item : blockManager->diamondList) {
        if (item->IsChecked) continue;
        const Vector3 pos = item->ItemPos();
        if (InReach(ball, pos, disX, disZ)) {
            PlayingGoldNum += 2;
            // Nothing in this loop marks the item as taken; HitDiamond has to, or the next frame
            // in reach would add another 2.
            item->HitDiamond();
            RunServices::Get().PlayOneShot("diamond");
        } else if (ball.z - pos.z > 5) {
            // More than 5 units behind the ball it counts as missed, and later frames skip its
            // distance test.
            item->IsChecked = true;
        }
    }
}

void PlayerManager::CheckBonusDiamonds() {
    const Vector3 ball = PlayerPos();
    for (ItemBase* item : blockManager->items) {
        if (item->IsChecked) continue;
        const Vector3 pos = item->ItemPos();
        if (InReach(ball, pos, disX, disZ)) {
            PlayingGoldNum += 2;
            item->HitItem();
            RunServices::Get().PlayOneShot("diamond");
        } else if (ball.z - pos.z > 2) {
            // A bonus diamond left more than 2 units behind goes through the same HitItem, but
            // adds no diamonds and plays no sound.
            item->HitItem();
        }
    }
}

void PlayerManager::StartNextLap() {
    const int n = EndlessTimes;
    EndlessTimes = n + 1;
    // n is the lap just finished: 1 gives 1.2, 2 gives 1.4. Motions and music get the same factor,
    // which keeps the jumps in step with the beat.
    speedScale = 1 + 0.2f * static_cast<float>(n);
    RunMotion::SetGlobalSpeed(speedScale);
    RunServices::Get().StopMusic();
    blockCheckIndex = 0;
    if (player) player->SetShadowState(false);
    blockManager->StartEndlessMode();
    blockManager->ResetBlockHit();
    blockManager->ResetBlockTint();
    RunServices::Get().PlayMusic(speedScale);
    record.laps = EndlessTimes;
}

void PlayerManager::RecordLanding(int tile, double beat, double clock, double judged, bool perfect) {
    RunRecord::Landing l;
    l.tile = tile;
    l.lap = EndlessTimes;
    l.beat = beat;
    l.clock = clock;
    // Positive means late: a beat at 10.000 judged at 10.012 gives 12 ms. The frame's clock is
    // stored beside it but does not enter the error.
    l.errorMs = (judged - beat) * 1000.0;
    l.perfect = perfect;
    record.landings.push_back(l);
    record.tilesLanded = HitBlockNum;
}

void PlayerManager::FinishRecord(const char* outcome) {
    // The flag is cleared on the first call, so later calls for the same run do nothing and it is
    // appended once.
    if (!record.active) return;
    record.active = false;
    record.outcome = outcome;
    record.score = PlayingScore;
    record.diamonds = PlayingGoldNum;
    record.stars = StarCount;
    record.tilesLanded = HitBlockNum;
    record.deaths = DieCount;
    record.laps = EndlessTimes;
    record.fragments = PlayingFragment();
    record.ball = RunServices::Get().PlayerID();
    record.scene = RunServices::Get().SceneID();
    record.fragmentScale = FragmentScale;
    record.enterType = RunRecord::nextEnterType;
    record.placement = RunRecord::nextPlacement;
    engine::Report::Append("runs", record.ToJson());
}

void PlayerManager::FlushRecord() {
    // A run whose song never loaded never started: nothing to report.
    if (!audioReady) {
        record.active = false;
        return;
    }
    FinishRecord(IsDied ? "died" : "quit");
}
