#pragma once
// Plays one run of a song: readies the track and the audio, moves the ball from tile to
// tile in jumps timed against the music clock, reads the drag that steers it, judges each
// landing, follows with the camera and the scenery, and handles death, revive, pause, the
// bonus flight after the last tile and the end of the run. Driven by GameCtrl, which calls
// one state operation per transition and pumps OnUpdate / OnLateUpdate only while the ball
// moves; it asks for its own transitions (GameDie, GameDiamond, GameEnd) through the
// callback GameCtrl registered. Split by concern: PlayerManager.cpp (states),
// PlayerManager_Jump.cpp (jumps, landings, steering, camera), PlayerManager_Scoring.cpp
// (score, diamonds, stars, endless laps).
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "frame/Singleton.h"
#include "gameplay/GameState.h"
#include "gameplay/JumpPlan.h"
#include "gameplay/Player.h"
#include "gameplay/RunRecord.h"
#include "gameplay/Steering.h"

namespace engine {
class Transform;
}
class BlockManager;
class ItemBase;
class RunMotion;

using OnHandleGameState = std::function<void(GameState)>;

class PlayerManager : public Singleton<PlayerManager> {
public:
    static constexpr float MaxValue = 3.0f;

    // State operations (GameCtrl).
    void GameReady(int id, int scale);
    void GameStart();
    void GamePause();
    void GameResume();
    void GameDie();
    void GameRevive();
    void GameDiamond();
    void GameRestart();
    void GameEnd();
    // Pump (moving states only).
    void OnUpdate();
    // Keeps the jump still until the music that was just started (or resumed) is heard.
    void ReleaseWhenMusicHeard();
    void HoldForMusic();
    void OnLateUpdate();

    void RegisterDelegate(OnHandleGameState callBack);
    void InitPlayer();
    void ChangePlayer(int playerID, bool tweenerState);
    void DisplayPlayerState(bool state);

    // Scoring (PlayerManager_Scoring.cpp).
    void OnHandleHit(int num);
    void OnHandleFlyStar(int index);
    void UpdatePropertyVal(int score, int jewel);
    int PlayingFragment() const;
    // Between-tile and bonus diamonds within reach of the ball.
    void CheckDiamonds();
    void CheckBonusDiamonds();
    // Reach test of a pickup: |dz| <= disZ and |dx| <= disX.
    static bool InReach(engine::Vector3 ball, engine::Vector3 item, float disX = 1, float disZ = 1);

    engine::Vector3 PlayerPos() const;
    Player* CurrentPlayer() const { return player; }
    int BlockCheckIndex() const { return blockCheckIndex; }
    // How far into the song (its lap) the run is, 0..1, as the HUD's progress bar shows it.
    float SongProgress() const {
        return curMP3Length > 0 ? std::clamp(curPlayingTime / curMP3Length, 0.0f, 1.0f) : 0.0f;
    }
    bool Died() const { return IsDied; }
    // The run as the report shows it (landings, outcome, frames).
    // Writes a run still in progress (the session is ending) into the report.
    void FlushRecord();
    const RunRecord& Record() const { return record; }
    RunRecord& Record() { return record; }
    const JumpPlan& CurrentJump() const { return jump; }
    const Steering& SteeringState() const { return steering; }
    // The run's song is loaded and the ball waits for the start gesture.
    bool AudioReady() const { return audioReady; }
    // Seconds of tween time the current jump has run.
    float JumpElapsed() const;
    // The music clock at which the current jump comes down: its own moment, which usually
    // falls between two frames. The landing is judged there.
    double JumpEndClock() const { return jumpEndClock; }
    bool Jumping() const;
    // The ball's projection through the camera that draws it, as fractions of the screen
    // from the bottom-left; nothing without a ball or a camera.
    std::optional<engine::Vector2> BallOnScreen() const;

    void Dispose() override;

    // Counters read by the screens.
    int ToPalyMp3ID = 0;
    std::string PlayingSongName;
    int PlayingScore = 0;
    int playingFragment = 0;
    int PlayingGoldNum = 0;
    int StarCount = 0;
    int HitBlockNum = 0;
    int DieCount = 0;
    int FragmentScale = 1;
    float ScoreScale = 0;
    float JewelScale = 0;
    int scorePercent = 0;  // the skins' bonuses in whole percents (what the sums use)
    int jewelPercent = 0;
    bool IsEndless = false;
    int EndlessTimes = 1;
    float speedScale = 1;
    float curPlayingTime = 0;
    float curMP3Length = 0;
    float disX = 1, disZ = 1;

protected:
    void Init() override;

private:
    friend class Singleton<PlayerManager>;
    PlayerManager();

public:
    ~PlayerManager() override;

private:
    void OnAudioLoad(int id);
    // The landing falls on the next tile's beat however late this one was: the jump's
    // duration absorbs the difference between beat and clock.
    void PlayerMove(float t, float dis);
    void OnJumpDone();
    bool GroundTest(engine::Vector3 at);
    // Where the ball was, relative to the tile it lands on, at clock moment `at` of the
    // frame that noticed the landing: its x from the pointer at that moment (timestamped
    // input), corrected by how far a sliding tile has moved since; y and z are the jump's
    // end, where the frame has put them.
    engine::Vector3 JudgedBallPos(int tile, double at);
    void Steer();
    void StartNextLap();
    void RequestState(GameState s);
    // `clock` is the music clock on the frame of the landing, `judged` the moment it was
    // judged at; the error is judged - beat.
    void RecordLanding(int tile, double beat, double clock, double judged, bool perfect);
    // Tiles of the next TilesAhead that stand at their place inside the view (the report's
    // readability figure).
    void CountTilesAhead(int landed);
    void FinishRecord(const char* outcome);

    Player* player = nullptr;
    std::map<int, std::unique_ptr<Player>> playerDic;
    Steering steering;
    engine::Transform* playerParentTrans = nullptr;
    engine::Transform* cameraTrans = nullptr;
    BlockManager* blockManager = nullptr;
    OnHandleGameState handleGameState;
    engine::Vector3 playerOriginPos, cameraOriginPos;
    float cameraSpeed = 2;
    float moveRate = 1.5f;
    int blockCheckIndex = 0;
    float roadX = 0;
    bool IsDied = false;
    bool flightDone = false;
    bool audioReady = false;

    JumpPlan jump;
    double jumpEndClock = 0;
    std::unique_ptr<RunMotion> moveSequence;  // the current jump
    bool waitingForMusic = false;             // the jump holds until the music sounds
    bool releasing = false;                   // the frame after: back to full speed
    float heldMusicTime = 0;                  // the music's time while it was held
    std::unique_ptr<RunMotion> flySequence;   // death fall or bonus flight
    RunRecord record;
};
