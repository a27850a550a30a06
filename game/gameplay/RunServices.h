#pragma once
// Everything a run needs from the rest of the game and from the engine's audio, physics,
// input, pools and renderer, behind one interface. The game installs the implementation
// that talks to the real services (music clock, save record, tables, pools, capsule query,
// pointer, shader properties); tests install their own. With nothing installed every query
// answers "nothing" and every command does nothing, so a missing service never crashes a
// run: it simply has no track, no clock and no look.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "frame/PoolType.h"

namespace engine {
class GameObject;
}
struct RunRecord;

struct BeatEntry {
    int id = 0;
    float time = 0;
    std::string type;
    float pos_x = 0;
    int other = 0;
};

class RunServices {
public:
    virtual ~RunServices() = default;

    static RunServices& Get();
    // Not owned; nullptr restores the empty one.
    static void Install(RunServices* services);

    // Music of the run. The clock is the music source's playing time in clip seconds.
    virtual float PlayingTime() { return 0; }
    // The same clock in double precision (landings are judged on it).
    virtual double MusicClock() { return PlayingTime(); }
    // The music has really started sounding since the last PlayMusic (a slow device takes
    // a while); the run's motion waits for it.
    virtual bool MusicHeard() { return true; }
    virtual void LoadSong(int id, std::function<void(int)> loaded) {
        (void)id;
        (void)loaded;
    }
    virtual void PlayMusic(float pitch) { (void)pitch; }
    virtual void PauseMusic() {}
    virtual void StopMusic() {}
    virtual void SlowStopMusic() {}
    virtual void PlayOneShot(std::string_view name) { (void)name; }
    virtual void Vibrate() {}
    // One analytics event to both services: the first with one named parameter, the
    // second with its parameter text.
    virtual void Analytics(const std::string& event, const std::string& param, const std::string& value,
                           const std::string& trackingText) {}

    // The player's record.
    virtual bool IsEndless(int songId) {
        (void)songId;
        return false;
    }
    virtual int PlayerID() { return 1; }
    virtual int SceneID() { return 1; }
    virtual void UpdateSceneID(int sceneId) { (void)sceneId; }
    virtual float Sensitivity() { return 1; }
    virtual int TotalGameNum() { return 0; }
    virtual bool IsNewPlayer() { return false; }
    virtual int GetSongHitNum(int songId) {
        (void)songId;
        return 0;
    }
    virtual int GetSongStar(int songId) {
        (void)songId;
        return 0;
    }
    virtual void RecordeSongID(int songId) { (void)songId; }
    // A run reached the results screen (finished, or died without a revive).
    virtual void RunEnded(const RunRecord& run) { (void)run; }

    // Tables.
    virtual std::vector<BeatEntry> BeatMap(int songId) {
        (void)songId;
        return {};
    }
    virtual std::string SongName(int songId) {
        (void)songId;
        return {};
    }
    virtual int SongSceneId(int songId) {
        (void)songId;
        return 1;
    }
    virtual std::string SkinPath(int skinId) {
        (void)skinId;
        return {};
    }
    virtual int SkinRotateState(int skinId) {
        (void)skinId;
        return 0;
    }
    virtual std::string ScenePath(int sceneId) {
        (void)sceneId;
        return {};
    }
    virtual int ColorTypeOf(int sceneId, int textureIndex) {
        (void)sceneId;
        (void)textureIndex;
        return 1;
    }
    virtual engine::Color TileColor(int colorIndex) {
        (void)colorIndex;
        return {0.3f, 0.31f, 0.35f, 1};
    }
    virtual std::string Text(int textId) {
        (void)textId;
        return {};
    }

    // Pools: an object comes back parked at the hide position; parking it there again frees it.
    virtual engine::GameObject* Acquire(PoolType type) {
        (void)type;
        return nullptr;
    }
    virtual engine::GameObject* AcquireEffect(EffectPoolType type) {
        (void)type;
        return nullptr;
    }
    virtual void DestroyPool(PoolType type) { (void)type; }
    virtual void DestroyEffectPool(EffectPoolType type) { (void)type; }

    // Physics: objects whose colliders overlap the capsule, on the layers of the mask.
    virtual std::vector<engine::GameObject*> OverlapCapsule(engine::Vector3 p0, engine::Vector3 p1, float radius,
                                                            unsigned layerMask) {
        (void)p0;
        (void)p1;
        (void)radius;
        (void)layerMask;
        return {};
    }
    virtual void SetBoxColliderSize(engine::GameObject* obj, engine::Vector3 size) {
        (void)obj;
        (void)size;
    }

    // Pointer (screen pixels), and the bot's way in.
    virtual bool PointerHeld() { return false; }
    virtual bool PointerDown() { return false; }
    virtual int TouchCount() { return 0; }
    virtual engine::Vector2 PointerPosition() { return {}; }
    // The primary pointer `secondsAgo` real seconds before this frame's input: held then,
    // where, and whether a new press began since.
    struct PointerThen {
        bool held = false;
        engine::Vector2 position;
        bool pressedSince = false;
    };
    virtual PointerThen PointerAt(double secondsAgo) {
        (void)secondsAgo;
        return {PointerHeld(), PointerPosition(), false};
    }
    virtual void InjectPointer(int kind, engine::Vector2 pos) {
        (void)kind;
        (void)pos;
    }  // 0 down, 1 move, 2 up

    // Look: per-renderer shader properties, shared-material properties, particle systems,
    // trails, 3D text.
    virtual void SetColor(engine::GameObject* obj, std::string_view name, engine::Color c) {
        (void)obj;
        (void)name;
        (void)c;
    }
    virtual void SetInt(engine::GameObject* obj, std::string_view name, int v) {
        (void)obj;
        (void)name;
        (void)v;
    }
    virtual void SetFloat(engine::GameObject* obj, std::string_view name, float v) {
        (void)obj;
        (void)name;
        (void)v;
    }
    virtual void SetSharedColor(engine::GameObject* obj, std::string_view name, engine::Color c) {
        (void)obj;
        (void)name;
        (void)c;
    }
    virtual void SetSharedFloat(engine::GameObject* obj, std::string_view name, float v) {
        (void)obj;
        (void)name;
        (void)v;
    }
    // Every particle system at or below obj: optionally recoloured, stopped, cleared, and
    // played again when `play`.
    virtual void Particles(engine::GameObject* obj, const engine::Color* color, bool clear, bool play) {
        (void)obj;
        (void)color;
        (void)clear;
        (void)play;
    }
    virtual void ClearTrail(engine::GameObject* obj) { (void)obj; }
    virtual void SetText(engine::GameObject* obj, std::string_view text) {
        (void)obj;
        (void)text;
    }
    virtual void SetCamera(bool displayMode) { (void)displayMode; }
};
