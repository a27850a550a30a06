// Jumps, landings, steering and the camera of a run.
#include <cmath>

#include "core/GameCommons.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameLoop.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "gameplay/BlockBase.h"
#include "gameplay/BlockManager.h"
#include "gameplay/CameraFraming.h"
#include "gameplay/EffectManager.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerManager.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

namespace {
constexpr int ObstacleLayer = 12;
constexpr int IgnoredLayer = 8;
}  // namespace

// Without a player it gives the parent's position, and the origin when that is missing too.
Vector3 PlayerManager::PlayerPos() const {
    if (player) return player->Pos();
    return playerParentTrans ? playerParentTrans->position() : Vector3{};
}

float PlayerManager::JumpElapsed() const { return moveSequence ? moveSequence->Elapsed() : 0; }
bool PlayerManager::Jumping() const { return moveSequence && moveSequence->Active(); }

// t is the time to the next tile; dis is the beat minus the playing time at the landing, negative
// when it came late. The previous motion may be killed from inside its own completion, because
// StepAll has moved that callback out and its snapshot keeps the state alive.
void PlayerManager::PlayerMove(float t, float dis) {
    if (moveSequence) moveSequence->Kill();
    if (!playerParentTrans) return;
    // Lap 1 follows at 1.8, or 2.5 on a speed tile; lap 2 gives 2 + 0.5 = 2.5 and lap 3 gives 3.5,
    // whatever the tile.
    cameraSpeed = EndlessTimes <= 1 ? 1.8f : static_cast<float>(EndlessTimes) + 0.5f;
    const bool fast = blockManager->GetSpeedPowerState(blockCheckIndex);
    if (fast && EndlessTimes <= 1) cameraSpeed = 2.5f;
    const Vector3 here = playerParentTrans->position();
    jump = JumpPlan::Make(t, dis, fast, PlayerPos().z, here.z, here.y, FrameLoop::fixedDelta());
    // The jump first moves on the next frame, as the clock read now does: tween time and
    // the clock run in step (the music's pitch is the global tween speed of the lap), so
    // the jump comes down at the clock's now + its duration.
    jumpEndClock = RunServices::Get().MusicClock() + static_cast<double>(jump.duration);
    Transform* tr = playerParentTrans;
    const int skin = player ? player->PlayerID() : 0;
    // The jump writes the parent's y and z and keeps its x; steering sets the ball's local
    // position under that parent, so neither overwrites the other.
    moveSequence = RunMotion::Start(
        jump.duration,
        [this, tr, skin](float elapsed) {
            Vector3 p = tr->position();
            p.z = jump.ZAt(elapsed);
            p.y = jump.YAt(elapsed);
            tr->SetPosition(p);
            if (!player) return;
            player->Rotate(550);
            // StepAll sets elapsed to the duration on the last step, so the fraction ends at
            // exactly 1; a zero-length jump counts as finished.
            const float f = jump.duration > 0 ? elapsed / jump.duration : 1;
            switch (skin) {
                case 23:
                    player->UpdateAnimatorProgress("MH_Player_6_jump", f);
                    break;
                case 24:
                    player->UpdateAnimatorProgress("MH_Player_7_jump", f);
                    break;
                case 25:
                    player->UpdateAnimatorProgress("MH_Player_8_jump", f);
                    break;
                case 26:
                    player->UpdateAnimatorProgress("Cat_jump", f);
                    break;
                default:
                    break;
            }
        },
        [this] { OnJumpDone(); });
}

Vector3 PlayerManager::JudgedBallPos(int tile, double at) {
    auto& rs = RunServices::Get();
    Vector3 p = PlayerPos();
    if (!player) return p;
    // How long ago the landing's moment was, in clock and in real seconds.
    const double ago = std::max(0.0, rs.MusicClock() - at);
    // The clock runs at speedScale times real time, but the pointer is looked up in real seconds:
    // in lap 2, at 1.2, a landing 0.012 s ago on the clock was 0.010 s ago for the finger. The
    // 0.05 floor keeps the division off zero.
    const double realAgo = ago / std::max(0.05, static_cast<double>(speedScale));
    const RunServices::PointerThen then = rs.PointerAt(realAgo);
    const float localX = player->LocalPos().x;
    float x = localX;
    if (rs.TouchCount() <= 1) x = steering.XAt(then.held, then.position, then.pressedSince, localX, rs.Sensitivity());
    p.x += x - localX;
    // A sliding tile has moved on since that moment: judge against where it was then.
    const auto& blocks = blockManager->Blocks();
    if (tile >= 0 && tile < static_cast<int>(blocks.size())) {
        const BlockBase& b = *blocks[static_cast<size_t>(tile)];
        // Adds the tile's travel since the landing to the ball, so their offset is that of the
        // judged moment while the tile stays where it is now. If the tile went from 0.9 to 1.0, a
        // ball at 0.9 is judged at 1.0, still centred.
        p.x += b.PredictX(0) -
               b.PredictX(-static_cast<float>(ago * RunMotion::GlobalSpeed() / std::max(0.05f, speedScale)));
    }
    return p;
}

// Searches a capsule reaching 2 units down from the ball. No hits is a miss, and an obstacle among
// the hits fails the landing even if a tile was hit too, in whatever order they come. Call it
// before blockCheckIndex moves on, since the obstacle is reported for that tile.
bool PlayerManager::GroundTest(Vector3 p) {
    const unsigned mask = ~(1u << IgnoredLayer);
    const auto hits = RunServices::Get().OverlapCapsule(p, p - Vector3{0, 2, 0}, 0.5f, mask);
    for (const GameObject* c : hits) {
        if (c->layer() == ObstacleLayer) {
            RunServices::Get().PlayOneShot("ding");
            blockManager->SetHinderState(blockCheckIndex, p.x);
            EffectManager::Instance().PlayEffect(EffectPoolType::DieBlockEffect, p + Vector3{0, -1, 0}, 1);
            return false;
        }
    }
    return !hits.empty();
}

void PlayerManager::OnJumpDone() {
    const double clock = RunServices::Get().MusicClock();
    const int landed = blockCheckIndex;
    const double judged = jumpEndClock;
    const Vector3 at = JudgedBallPos(landed, judged);
    if (!GroundTest(at)) {
        record.deaths += 1;
        RequestState(GameState::GameDie);
        // Stops the camera follow in OnLateUpdate and makes FlushRecord report the run as died.
        IsDied = true;
        return;
    }
    const float bt = blockManager->GetBlockTime(landed);
    blockManager->HitBlock(landed, at, EndlessTimes, IsEndless);
    CountTilesAhead(landed);
    RecordLanding(landed, bt, clock, judged, blockManager->LastPerfect(landed));
    if (player) player->SetOutlineColor(blockManager->GetBlockColor(landed));
    const float p = RunServices::Get().PlayingTime();
    blockCheckIndex += 1;
    const float d = blockManager->GetDisTime(blockCheckIndex, IsEndless);
    // -1 stands for no further tile. Otherwise the lateness goes into the next jump: a beat at
    // 12.00 reached at playing time 12.02 passes -0.02.
    if (d != -1) {
        PlayerMove(d, bt - p);
    } else if (!IsEndless) {
        RequestState(GameState::GameDiamond);
    } else {
        // The lap is reset first because PlayerMove reads the lap number, the tile index and the
        // restarted music clock. The 0 means no lateness is carried over.
        StartNextLap();
        PlayerMove(blockManager->GetDisTime(0, IsEndless), 0);
    }
}

void PlayerManager::Steer() {
    auto& rs = RunServices::Get();
    // Progress runs half a second ahead of the music, and is set before the player check so it
    // advances without a ball.
    curPlayingTime = rs.PlayingTime() + 0.5f;
    if (!player) return;
    const bool held = rs.PointerHeld();
    const Vector3 next = steering.Step(held, rs.PointerDown(), rs.TouchCount(), rs.PointerPosition(),
                                       player->LocalPos(), Time::deltaTime(), rs.Sensitivity());
    if (held) player->SetLocalPos(next);
}

void PlayerManager::OnUpdate() {
    Steer();
    if (cameraTrans) blockManager->UpdateScenePos(cameraTrans->position().x, PlayerPos().z);
    const float r = curMP3Length > 0 ? curPlayingTime / curMP3Length : 0;
    // Once HitBlockNum reaches BlockLength, progress up to 0.9 is held back: with a BlockLength of
    // 100, 130 hits and r = 0.3 send nothing, while r = 0.95 is sent.
    if (!(r <= 0.9f && HitBlockNum >= blockManager->BlockLength) && Messages::Progress.Heard())
        Messages::Progress.Broadcast(r);
    CheckDiamonds();
}

void PlayerManager::OnLateUpdate() {
    if (IsDied || !cameraTrans) return;
    cameraTrans->SetPosition(
        CameraFraming::Follow(cameraTrans->position(), PlayerPos(), Time::deltaTime(), cameraSpeed));
    if (const auto v = BallOnScreen()) record.AddFraming(EndlessTimes, v->x, v->y);
}

std::optional<Vector2> PlayerManager::BallOnScreen() const {
    const Camera* cam = GameCommons::DisplayCamera;
    if (!cam || !player) return std::nullopt;
    const Vector3 v = cam->WorldToViewportPoint(PlayerPos());
    if (v.z <= 0) return Vector2{0.5f, -1};  // behind the camera: as far off the screen as it gets
    return Vector2{v.x, v.y};
}

void PlayerManager::CountTilesAhead(int landed) {
    const Camera* cam = GameCommons::PlayerCamera;
    const auto& blocks = blockManager->Blocks();
    const int n = static_cast<int>(blocks.size());
    if (!cam || n == 0) return;
    int readable = 0;
    for (int k = 1; k <= BlockManager::TilesAhead; ++k) {
        int j = landed + k;
        if (j >= n) {
            if (!IsEndless) return;  // near the end of a song there are fewer tiles to show
            // An endless song wraps to its first tiles: with 50 tiles and a landing on 47, k = 3
            // gives 50, which becomes 0. The return above adds no figure, so the short tail of an
            // ordinary song does not lower the minimum.
            j -= n;
        }
        const BlockBase* b = blocks[static_cast<size_t>(j)].get();
        const Vector3 p = b->TransPos();
        if (std::fabs(p.z - b->ZValue()) > 0.5f) continue;  // still parked ahead or moving in
        const Vector3 v = cam->WorldToViewportPoint(p);
        if (v.z > 0 && v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1) ++readable;
    }
    record.AddTilesAhead(readable);
}
