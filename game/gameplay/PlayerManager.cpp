#include "gameplay/PlayerManager.h"

#include <algorithm>

#include "core/Common.h"
#include "core/GameCommons.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/BlockBase.h"
#include "gameplay/BlockManager.h"
#include "gameplay/CameraFraming.h"
#include "gameplay/EffectManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/Player.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

PlayerManager::PlayerManager() = default;
PlayerManager::~PlayerManager() = default;

void PlayerManager::Init() {
    blockManager = &BlockManager::Instance();
    cameraTrans = GameCommons::SceneCameraTrans;
    playerParentTrans = GameCommons::PlayerTrans();
    if (playerParentTrans) playerOriginPos = playerParentTrans->position();
    if (cameraTrans) cameraOriginPos = cameraTrans->position();
    Messages::FlyStar.Listen(Delegate<int>(this, &PlayerManager::OnHandleFlyStar));
    InitPlayer();
}

void PlayerManager::RegisterDelegate(OnHandleGameState callBack) {
    if (callBack) handleGameState = std::move(callBack);
}

void PlayerManager::RequestState(GameState s) {
    if (handleGameState) handleGameState(s);
}

void PlayerManager::GameReady(int id, int scale) {
    IsEndless = RunServices::Get().IsEndless(id);
    EndlessTimes = 1;
    speedScale = 1;
    RunMotion::SetGlobalSpeed(1);
    InitPlayer();
    RunServices::Get().StopMusic();
    blockManager->LoadConfigByID(id);
    if (blockManager->BlockLength == 0) {
        // No beat map (an unknown or broken song): there is nothing to play, so the run
        // is not readied and the state machine goes back to None.
        Log::Error("the song has no beat map, it cannot be played: " + std::to_string(id));
        audioReady = false;
        record.active = false;
        RequestState(GameState::None);
        return;
    }
    PlayingSongName = RunServices::Get().SongName(id);
    curPlayingTime = 0;
    ToPalyMp3ID = id;
    HitBlockNum = 0;
    blockCheckIndex = 0;
    StarCount = 0;
    PlayingScore = 0;
    playingFragment = 0;
    PlayingGoldNum = 0;
    cameraSpeed = 2;
    DieCount = 0;
    FragmentScale = scale;
    IsDied = false;
    waitingForMusic = false;
    if (moveSequence) moveSequence->Kill();
    if (flySequence) flySequence->Kill();
    DisplayPlayerState(false);
    if (cameraTrans) cameraTrans->SetPosition(cameraOriginPos);
    // The ball waits one first jump before tile 0, so that jump (10 x the first entry's
    // time) comes down on it whatever the song's first beat.
    if (playerParentTrans)
        playerParentTrans->SetPosition({playerOriginPos.x, playerOriginPos.y, blockManager->StartZ()});
    // The camera rig waits behind the ball at its rest offset, so the ready screen shows
    // the ball on the start tile with the track ahead of it.
    if (cameraTrans) cameraTrans->SetPosition(CameraFraming::RestPos({0, playerOriginPos.y, blockManager->StartZ()}));
    if (player && blockManager->BlockLength > 0) player->SetOutlineColor(blockManager->GetBlockColor(0));

    flightDone = false;
    audioReady = false;
    record = RunRecord{};
    record.song = id;
    record.tiles = blockManager->BlockLength;
    record.active = true;
    RunServices::Get().LoadSong(id, [this](int loaded) { OnAudioLoad(loaded); });
}

void PlayerManager::OnAudioLoad(int id) {
    if (id != ToPalyMp3ID) return;
    Messages::Cancle.BroadcastIfHeard();
    RunServices::Get().RecordeSongID(id);
    auto& panels = UIPanelManager::Instance();
    panels.ClosePanel(PanelType::PassPanel);
    panels.ClosePanel(PanelType::QuorPanel);
    panels.ClosePanel(PanelType::CelebratePanel);
    panels.ClosePanel(PanelType::SongPanel);
    panels.ClosePanel(PanelType::LoadingPanel);
    panels.ClosePanel(PanelType::TipPanel);
    curMP3Length = blockManager->TotalLength + 0.8f;
    audioReady = true;
    panels.OpenPanel(PanelType::GamePanel);
    // The results screen is built now, while the ball waits for the first touch, rather
    // than in the frame that ends the run.
    panels.Preload(PanelType::CelebratePanel);
}

void PlayerManager::GameStart() {
    InitPlayer();
    RunServices::Get().PlayMusic(speedScale);
    if (!IsDied) {
        PlayerMove(blockManager->GetDisTime(blockCheckIndex, IsEndless), 0);
    } else {
        blockManager->HitBlock(blockCheckIndex, PlayerPos(), EndlessTimes, IsEndless);
        IsDied = false;
        const float bt = blockManager->GetBlockTime(blockCheckIndex);
        const float p = RunServices::Get().PlayingTime();
        blockCheckIndex += 1;
        const float d = blockManager->GetDisTime(blockCheckIndex, IsEndless);
        if (d != -1)
            PlayerMove(d, bt - p);
        else
            RequestState(GameState::GameDiamond);
    }
    if (player) player->SetShadowState(false);
    HoldForMusic();
}

void PlayerManager::HoldForMusic() {
    waitingForMusic = true;
    releasing = false;
    heldMusicTime = RunServices::Get().PlayingTime();  // stays here until the music is heard
    if (moveSequence) moveSequence->SetSpeed(0);
}

void PlayerManager::ReleaseWhenMusicHeard() {
    if (releasing) {
        releasing = false;
        if (moveSequence) moveSequence->SetSpeed(1);
    }
    if (!waitingForMusic || !RunServices::Get().MusicHeard()) return;
    waitingForMusic = false;
    if (!moveSequence) return;
    // The music began somewhere inside this frame: the jump advances by what has been heard
    // of it, not by the whole frame, and at full speed from the next frame on.
    const float heard = std::max(0.0f, RunServices::Get().PlayingTime() - heldMusicTime);
    const float step = engine::Time::deltaTime() * RunMotion::GlobalSpeed();
    moveSequence->SetSpeed(step > 0 ? std::min(1.0f, heard / step) : 1.0f);
    releasing = true;
}

void PlayerManager::GamePause() {
    UIPanelManager::Instance().OpenPanel(PanelType::PausePanel);
    // Quitting from the pause screen opens the results screen.
    UIPanelManager::Instance().PrefetchTextures(PanelType::CelebratePanel);
    if (moveSequence) moveSequence->SetSpeed(0);
    RunServices::Get().PauseMusic();
}

void PlayerManager::GameResume() {
    // The global tween speed already carries the lap's tempo; the jump's own factor goes
    // back to 1 so an endless lap does not run at the square of its speed.
    if (moveSequence) moveSequence->SetSpeed(1);
    RunServices::Get().PlayMusic(speedScale);
    HoldForMusic();
}

void PlayerManager::GameDie() {
    RunServices::Get().PauseMusic();
    // A revive declined (or not taken in time) opens the results screen.
    UIPanelManager::Instance().PrefetchTextures(PanelType::CelebratePanel);
    DieCount += 1;
    BlockBase::HitCount = 0;
    if (moveSequence) moveSequence->Kill();
    if (flySequence) flySequence->Kill();
    if (!playerParentTrans) return;
    const Vector3 from = playerParentTrans->position();
    const Vector3 to{0, -1, PlayerPos().z + 3};
    Transform* t = playerParentTrans;
    flySequence = RunMotion::Start(
        0.2f,
        [this, t, from, to](float elapsed) {
            t->SetPosition(Vector3::Lerp(from, to, elapsed / 0.2f));
            if (const auto v = BallOnScreen()) record.dying.Add(v->x, v->y);
        },
        [this] {
            // The ball bursts where it fell, in the colour of the tile it missed, and the
            // death card follows.
            EffectManager::Instance().PlayEffect(EffectPoolType::DieBlockEffect, PlayerPos(), 1,
                                                 blockManager->GetBlockColor(blockCheckIndex));
            if (player) player->SetPlayerState(false);
            UIPanelManager::Instance().OpenPanel(PanelType::DiedPanel);
        });
}

void PlayerManager::GameRevive() {
    if (moveSequence) moveSequence->Kill();
    if (flySequence) flySequence->Kill();
    roadX = 0;
    if (player) player->SetPlayerState(true);
    blockManager->ResetBlockPos(blockCheckIndex);
    if (player) {
        player->SetOutlineColor(blockManager->GetBlockColor(blockCheckIndex));
        Vector3 lp = player->LocalPos();
        lp.x = 0;
        player->SetLocalPos(lp);
    }
    if (playerParentTrans)
        playerParentTrans->SetPosition({0, playerOriginPos.y, blockManager->GetBlockZValue(blockCheckIndex)});
    if (cameraTrans) {
        Vector3 c = cameraTrans->position();
        c.x = 0;
        cameraTrans->SetPosition(c);
        blockManager->UpdateScenePos(c.x, PlayerPos().z);
    }
    UIPanelManager::Instance().OpenPanel(PanelType::GamePanel);
    if (player) player->SetShadowState(true);
    std::string safe = PlayingSongName;
    for (char& ch : safe)
        if (ch == '&') ch = '*';
    RunServices::Get().Analytics("revival_success", "songname", PlayingSongName, "song_name=" + safe);
}

void PlayerManager::GameDiamond() {
    if (moveSequence) moveSequence->Kill();
    // The results screen opens when this flight ends: its atlas pages go on the GPU now.
    UIPanelManager::Instance().PrefetchTextures(PanelType::CelebratePanel);
    cameraSpeed = 6;
    if (!playerParentTrans) return;
    Transform* t = playerParentTrans;
    const Vector3 from = t->position();
    flySequence = RunMotion::Start(
        3.0f,
        [this, t, from](float elapsed) {
            const float y = elapsed >= 0.5f ? 2.5f : from.y + (2.5f - from.y) * (elapsed / 0.5f);
            t->SetPosition({from.x, y, from.z + 110 * (elapsed / 3.0f)});
            CheckBonusDiamonds();
            if (player) player->Rotate(550);
        },
        [this] {
            flightDone = true;
            RequestState(GameState::GameEnd);
        });
}

void PlayerManager::GameRestart() { GameReady(ToPalyMp3ID, 1); }

void PlayerManager::GameEnd() {
    speedScale = 1;
    RunMotion::SetGlobalSpeed(1);
    if (flySequence) flySequence->Kill();
    if (moveSequence) moveSequence->Kill();
    RunServices::Get().SlowStopMusic();
    const bool recorded = record.active;
    FinishRecord(flightDone ? "finished" : (IsDied ? "died" : "quit"));
    if (recorded && record.outcome != "quit") RunServices::Get().RunEnded(record);
    UIPanelManager::Instance().ClosePanel(PanelType::GamePanel);
    UIPanelManager::Instance().OpenPanel(PanelType::CelebratePanel);
    blockManager->GameEnd(true);
}

void PlayerManager::InitPlayer() {
    blockManager->DisposeBlockScene();
    const int id = RunServices::Get().PlayerID();
    Player* chosen = nullptr;
    for (auto it = playerDic.begin(); it != playerDic.end();) {
        if (it->first == id) {
            chosen = it->second.get();
            ++it;
        } else {
            if (it->second.get() == player) player = nullptr;
            it->second->Dispose();
            it = playerDic.erase(it);
        }
    }
    if (!chosen) {
        auto made = Player::Create(id);
        if (!made) return;
        chosen = made.get();
        // An unknown id comes back as the default skin: keep it under the id it really has.
        if (auto it = playerDic.find(made->PlayerID()); it != playerDic.end()) {
            chosen = it->second.get();
            made->Dispose();
        } else {
            playerDic[made->PlayerID()] = std::move(made);
        }
    }
    if (player && player != chosen) player->SetPlayerState(false);
    player = chosen;
    player->SetPlayerState(true);
    player->PlayTweener(false);
}

void PlayerManager::ChangePlayer(int playerID, bool tweenerState) {
    if (player) player->SetPlayerState(false);
    auto it = playerDic.find(playerID);
    Player* p = it != playerDic.end() ? it->second.get() : nullptr;
    if (!p) {
        auto made = Player::Create(playerID);
        if (!made) return;
        if (auto found = playerDic.find(made->PlayerID()); found != playerDic.end()) {
            made->Dispose();
            p = found->second.get();
        } else {
            p = made.get();
            playerDic[made->PlayerID()] = std::move(made);
        }
    }
    player = p;
    player->SetPlayerState(true);
    player->PlayTweener(tweenerState);
}

namespace {
const Vector3 kDisplayCameraOffset{0, 0.4f, 0};
}  // namespace

void PlayerManager::DisplayPlayerState(bool state) {
    if (Camera* cam = GameCommons::DisplayCamera) {
        // On display the ball is drawn over the screens (the UI camera draws at 10), so the
        // skins list keeps its own backdrop and the ball stands in the gap left for it.
        cam->depth = state ? 11.0f : 1.0f;
        cam->orthographic = state;
    }
    RunServices::Get().SetCamera(state);
    if (Transform* t = GameCommons::playerCameraTrans) {
        // In a run the ball is drawn through the same view as the track, so that it sits on
        // the tile it stands on wherever that tile is on the screen.
        t->SetLocalEulerAngles(state ? Vector3{25, 0, 0} : Vector3{0, 0, 0});
        // On display the view is raised a little, so that the ball's bob (down by one unit
        // from its rest) is centred in the gap the skins list leaves between its bonus
        // cards and its cells.
        t->SetLocalPosition(state ? kDisplayCameraOffset : Vector3{0, 0, 0});
    }
    if (playerParentTrans) playerParentTrans->SetPosition(playerOriginPos);
    if (player) player->Reset();
    if (cameraTrans) cameraTrans->SetPosition(cameraOriginPos);
}

void PlayerManager::Dispose() {
    for (auto& [id, p] : playerDic) p->Dispose();
    playerDic.clear();
    player = nullptr;
}
