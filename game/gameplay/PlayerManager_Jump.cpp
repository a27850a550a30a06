// Jumps, landings, steering and the camera of a run.
#include <cmath>

#include "core/GameCommons.h"
#include "engine/render/Camera.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameLoop.h"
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

Vector3 PlayerManager::PlayerPos() const {
    if (player) return player->Pos();
    return playerParentTrans ? playerParentTrans->position() : Vector3{};
}

float PlayerManager::JumpElapsed() const { return moveSequence ? moveSequence->Elapsed() : 0; }
bool PlayerManager::Jumping() const { return moveSequence && moveSequence->Active(); }

void PlayerManager::PlayerMove(float t, float dis) {
    if (moveSequence) moveSequence->Kill();
    if (!playerParentTrans) return;
    cameraSpeed = EndlessTimes <= 1 ? 1.8f : static_cast<float>(EndlessTimes) + 0.5f;
    const bool fast = blockManager->GetSpeedPowerState(blockCheckIndex);
    if (fast && EndlessTimes <= 1) cameraSpeed = 2.5f;
    const Vector3 here = playerParentTrans->position();
    jump = JumpPlan::Make(t, dis, fast, PlayerPos().z, here.z, here.y, FrameLoop::fixedDelta());
    Transform* tr = playerParentTrans;
    const int skin = player ? player->PlayerID() : 0;
    moveSequence = RunMotion::Start(
        jump.duration,
        [this, tr, skin](float elapsed) {
            Vector3 p = tr->position();
            p.z = jump.ZAt(elapsed);
            p.y = jump.YAt(elapsed);
            tr->SetPosition(p);
            if (!player) return;
            player->Rotate(550);
            const float f = jump.duration > 0 ? elapsed / jump.duration : 1;
            switch (skin) {
                case 23: player->UpdateAnimatorProgress("MH_Player_6_jump", f); break;
                case 24: player->UpdateAnimatorProgress("MH_Player_7_jump", f); break;
                case 25: player->UpdateAnimatorProgress("MH_Player_8_jump", f); break;
                case 26: player->UpdateAnimatorProgress("Cat_jump", f); break;
                default: break;
            }
        },
        [this] { OnJumpDone(); });
}

bool PlayerManager::GroundTest() {
    const Vector3 p = PlayerPos();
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
    const float clock = RunServices::Get().PlayingTime();
    if (!GroundTest()) {
        record.deaths += 1;
        RequestState(GameState::GameDie);
        IsDied = true;
        return;
    }
    const int landed = blockCheckIndex;
    const float bt = blockManager->GetBlockTime(landed);
    blockManager->HitBlock(landed, PlayerPos(), EndlessTimes, IsEndless);
    CountTilesAhead(landed);
    RecordLanding(landed, bt, clock, blockManager->LastPerfect(landed));
    if (player) player->SetOutlineColor(blockManager->GetBlockColor(landed));
    const float p = RunServices::Get().PlayingTime();
    blockCheckIndex += 1;
    const float d = blockManager->GetDisTime(blockCheckIndex, IsEndless);
    if (d != -1) {
        PlayerMove(d, bt - p);
    } else if (!IsEndless) {
        RequestState(GameState::GameDiamond);
    } else {
        StartNextLap();
        PlayerMove(blockManager->GetDisTime(0, IsEndless), 0);
    }
}

void PlayerManager::Steer() {
    auto& rs = RunServices::Get();
    curPlayingTime = rs.PlayingTime() + 0.5f;
    if (!player) return;
    const bool held = rs.PointerHeld();
    const Vector3 next = steering.Step(held, rs.PointerDown(), rs.TouchCount(), rs.PointerPosition(), player->LocalPos(),
                                       Time::deltaTime(), rs.Sensitivity());
    if (held) player->SetLocalPos(next);
}

void PlayerManager::OnUpdate() {
    Steer();
    if (cameraTrans) blockManager->UpdateScenePos(cameraTrans->position().x, PlayerPos().z);
    const float r = curMP3Length > 0 ? curPlayingTime / curMP3Length : 0;
    if (!(r <= 0.9f && HitBlockNum >= blockManager->BlockLength) && Messages::Progress.Heard())
        Messages::Progress.Broadcast(r);
    CheckDiamonds();
}

void PlayerManager::OnLateUpdate() {
    if (IsDied || !cameraTrans) return;
    cameraTrans->SetPosition(CameraFraming::Follow(cameraTrans->position(), PlayerPos(), Time::deltaTime(), cameraSpeed));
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
