#pragma once
// The run's services over the real game and engine: the audio manager (its music source is
// the clock), the save controller, the catalogue tables and beat maps, the object pools
// (tiles, diamonds, arrows, effects), the capsule query against box colliders, the
// engine's pointer, per-renderer property blocks and shared materials, particle systems,
// trails and 3D text.
// Installed once at start-up (RunSession); tests of the run logic install their own.
#include <string>
#include <vector>

#include "gameplay/RunServices.h"

namespace engine {
class GameObject;
}  // namespace engine

class GameRunServices : public RunServices {
public:
    // Music that has been heard but gives no new position for this long (frame-clock
    // seconds) while it should be playing has stopped: a sound server's position moves in
    // steps of a few milliseconds.
    static constexpr double kMusicStallSeconds = 0.5;

    GameRunServices();
    ~GameRunServices() override;

    // The music's time less the player's calibrated audio offset: what is heard now. Should
    // the music stop advancing while the run plays it (its stream ended, a decode failed
    // mid-song, something else stopped the clip), the clock carries on from where the music
    // was on the frame clock, at its pitch, so the run reaches its end as if the song had
    // gone on silently. A run held for a sink that has not started yet stays held.
    float PlayingTime() override;
    double MusicClock() override;
    bool MusicHeard() override;
    void LoadSong(int id, std::function<void(int)> loaded) override;
    void PlayMusic(float pitch) override;
    void PauseMusic() override;
    void StopMusic() override;
    void SlowStopMusic() override;
    void PlayOneShot(std::string_view name) override;
    void Vibrate() override;
    void Analytics(const std::string& event, const std::string& param, const std::string& value,
                   const std::string& trackingText) override;

    bool IsEndless(int songId) override;
    int PlayerID() override;
    int SceneID() override;
    void UpdateSceneID(int sceneId) override;
    float Sensitivity() override;
    int TotalGameNum() override;
    bool IsNewPlayer() override;
    int GetSongHitNum(int songId) override;
    int GetSongStar(int songId) override;
    void RecordeSongID(int songId) override;
    // Counts the run toward the collaboration event's daily tasks.
    void RunEnded(const RunRecord& run) override;

    std::vector<BeatEntry> BeatMap(int songId) override;
    std::string SongName(int songId) override;
    int SongSceneId(int songId) override;
    std::string SkinPath(int skinId) override;
    int SkinRotateState(int skinId) override;
    std::string ScenePath(int sceneId) override;
    int ColorTypeOf(int sceneId, int textureIndex) override;
    engine::Color TileColor(int colorIndex) override;
    std::string Text(int textId) override;

    engine::GameObject* Acquire(PoolType type) override;
    engine::GameObject* AcquireEffect(EffectPoolType type) override;
    void DestroyPool(PoolType type) override;
    void DestroyEffectPool(EffectPoolType type) override;

    std::vector<engine::GameObject*> OverlapCapsule(engine::Vector3 p0, engine::Vector3 p1, float radius,
                                                    unsigned layerMask) override;
    void SetBoxColliderSize(engine::GameObject* obj, engine::Vector3 size) override;

    bool PointerHeld() override;
    bool PointerDown() override;
    int TouchCount() override;
    engine::Vector2 PointerPosition() override;
    PointerThen PointerAt(double secondsAgo) override;
    void InjectPointer(int kind, engine::Vector2 pos) override;

    void SetColor(engine::GameObject* obj, std::string_view name, engine::Color c) override;
    void SetInt(engine::GameObject* obj, std::string_view name, int v) override;
    void SetFloat(engine::GameObject* obj, std::string_view name, float v) override;
    void SetSharedColor(engine::GameObject* obj, std::string_view name, engine::Color c) override;
    void SetSharedFloat(engine::GameObject* obj, std::string_view name, float v) override;
    void Particles(engine::GameObject* obj, const engine::Color* color, bool clear, bool play) override;
    void ClearTrail(engine::GameObject* obj) override;
    void SetText(engine::GameObject* obj, std::string_view text) override;

private:
    // The music's time in clip seconds as the run counts it: the source's, or the frame
    // clock's carried on from it once the music stopped advancing.
    double Music();

    bool musicOn_ = false;             // played for the run, not paused or stopped since
    bool musicHeard_ = false;          // its first sample has been heard since it was played
    bool onFrameClock_ = false;        // the music stopped: the clock runs on the frame clock
    double lastMusic_ = 0;             // the music's time when it last advanced (clip seconds)
    double lastMusicAt_ = 0;           // the frame clock then
    bool pausedOnFrameClock_ = false;  // paused while on the frame clock, at lastMusic_
};
