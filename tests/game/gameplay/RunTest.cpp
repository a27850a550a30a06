// Whole runs in process, frame by frame at a fixed 60 fps: the real run controller, track
// builder, tiles, motions and bot, with services that keep a music clock advancing by
// simulated time x pitch, hand out plain tile objects and answer the capsule ground test
// against their boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "core/Common.h"
#include "core/GameCommons.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameLoop.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "frame/MonoUpdateManager.h"
#include "gameplay/AutoPlay.h"
#include "gameplay/BlockBase.h"
#include "gameplay/BlockManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/ItemBase.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerManager.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

namespace {
class TestServices : public RunServices, public Subsystem {
public:
    std::vector<BeatEntry> map;
    bool endless = false;
    double clock = 0;
    float pitch = 1;
    bool playing = false;
    bool held = false, down = false;
    Vector2 pos;
    struct Queued {
        int kind;
        Vector2 pos;
        double at;  // the event's moment (realtimeSinceStartup)
    };
    std::vector<Queued> queued;
    // The pointer's path, stamped: where it was at a past moment.
    struct Sample {
        double at;
        Vector2 pos;
        bool held, press;
    };
    std::vector<Sample> path;
    std::vector<std::pair<Ptr<GameObject>, PoolType>> pooled;

    const char* Name() const override { return "TestServices"; }
    void PollEvents() override {
        if (playing) clock += static_cast<double>(Time::deltaTime()) * pitch;
        down = false;
        for (auto& q : queued) {
            pos = q.pos;
            if (q.kind == 0) held = down = true;
            if (q.kind == 2) held = false;
            path.push_back({q.at, pos, held, q.kind == 0});
        }
        queued.clear();
    }

    float PlayingTime() override { return static_cast<float>(clock); }
    double MusicClock() override { return clock; }
    PointerThen PointerAt(double ago) override {
        const double at = Time::realtimeSinceStartup() - ago;
        PointerThen then{false, {}, false};
        bool found = false;
        for (const auto& s : path) {
            if (s.at <= at) {
                then.held = s.held;
                then.position = s.pos;
                then.pressedSince = false;
                found = true;
            } else if (s.press) {
                then.pressedSince = true;
            }
        }
        if (!found && path.empty()) return {held, pos, false};
        return then;
    }
    void LoadSong(int id, std::function<void(int)> loaded) override {
        clock = 0;
        loaded(id);
    }
    void PlayMusic(float p) override {
        pitch = p;
        playing = true;
    }
    void PauseMusic() override { playing = false; }
    void StopMusic() override {
        playing = false;
        clock = 0;
    }
    void SlowStopMusic() override { StopMusic(); }
    bool IsEndless(int) override { return endless; }
    std::vector<BeatEntry> BeatMap(int) override { return map; }
    std::string SkinPath(int id) override { return id == 1 ? "TestBall" : id == 26 ? "TestCat" : ""; }

    GameObject* Acquire(PoolType t) override {
        std::erase_if(pooled, [](auto& e) { return e.first == nullptr; });
        for (auto& [o, k] : pooled)
            if (k == t && (o->transform()->position() - Common::HidePos).SqrMagnitude() <= 4) return o.Get();
        GameObject* o = GameObject::Create("pooled", GameCommons::ScenesParentTrans());
        o->transform()->SetLocalPosition(Common::HidePos);
        pooled.emplace_back(o, t);
        return o;
    }
    void DestroyPool(PoolType t) override {
        for (auto& [o, k] : pooled)
            if (k == t && o) Scene::DestroyImmediate(o.Get());
        std::erase_if(pooled, [t](auto& e) { return e.second == t; });
    }
    std::map<GameObject*, Vector3> colliderSize;
    void SetBoxColliderSize(GameObject* o, Vector3 s) override { colliderSize[o] = s; }
    // Exact for a vertical capsule against unrotated boxes (tiles never turn).
    std::vector<GameObject*> OverlapCapsule(Vector3 p0, Vector3 p1, float r, unsigned mask) override {
        std::vector<GameObject*> out;
        const float ylo = std::min(p0.y, p1.y), yhi = std::max(p0.y, p1.y);
        for (auto& [ptr, k] : pooled) {
            GameObject* o = ptr.Get();
            if (!o || (k != PoolType::Block && k != PoolType::LongBlock)) continue;
            if (!o->activeInHierarchy() || !((mask >> o->layer()) & 1)) continue;
            const Vector3 c = o->transform()->position();
            auto it = colliderSize.find(o);
            const Vector3 size = it == colliderSize.end() ? Vector3{1, 1, 1} : it->second;
            const Vector3 h = Vector3::Scale(o->transform()->lossyScale(), size) * 0.5f;
            const float dx = std::max(0.0f, std::fabs(p0.x - c.x) - h.x);
            const float dz = std::max(0.0f, std::fabs(p0.z - c.z) - h.z);
            const float dy = std::max({0.0f, (c.y - h.y) - yhi, ylo - (c.y + h.y)});
            if (dx * dx + dy * dy + dz * dz <= r * r) out.push_back(o);
        }
        return out;
    }
    bool PointerHeld() override { return held; }
    bool PointerDown() override { return down; }
    int TouchCount() override { return held ? 1 : 0; }
    Vector2 PointerPosition() override { return pos; }
    void InjectPointer(int kind, Vector2 p) override { queued.push_back({kind, p, Time::realtimeSinceStartup()}); }
    std::vector<std::string> events;  // "event param=value | tracking text"
    void Analytics(const std::string& event, const std::string& param, const std::string& value,
                   const std::string& tracking) override {
        events.push_back(event + " " + param + "=" + value + " | " + tracking);
    }
    std::string SongName(int) override { return "Salt & Light"; }
};

// A song with every tile kind the bot must handle: plain, long, sliding, obstacles on
// either side, diamonds between tiles, a fast part, and close tiles.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// Every beat map the game ships, from the compiled beat-map asset, by song id.
std::map<int, std::vector<BeatEntry>> ShippedMaps() {
    std::map<int, std::vector<BeatEntry>> maps;
    const auto j = ReadJson(std::filesystem::path(ZIMVORA_TEST_BINARY_DIR) / "assets/Config/SongConfig.json");
    if (!j.is_object()) return maps;
    for (const auto& song : j["songConfigArr"]) {
        auto& entries = maps[song["songID"].get<int>()];
        for (const auto& row : song["songConfigArr"])
            entries.push_back({row[0].get<int>(), row[1].get<float>(), row[2].get<std::string>(), row[3].get<float>(),
                               row[4].get<int>()});
    }
    return maps;
}

std::vector<BeatEntry> TestMap(int n) {
    std::vector<BeatEntry> v;
    float t = 1.25f;
    const char* kinds[] = {"c1", "c1", "c3", "c1", "c4", "c5", "c6", "c7", "c8", "c2"};
    for (int i = 0; i < n; ++i) {
        BeatEntry e;
        e.id = i + 1;
        e.time = t;
        e.type = i < 6 ? "c1" : kinds[i % 10];
        e.pos_x = static_cast<float>((i * 7) % 5 - 2) * 0.8f;
        e.other = i == n / 2 ? 1 : (i % 9 == 4 ? 3 : 0);
        v.push_back(e);
        t += (i % 7 == 3) ? 0.25f : 0.45f;
    }
    return v;
}

struct Run : ::testing::Test {
    static inline TestServices* services = nullptr;
    static inline std::filesystem::path assets;
    AutoPlay bot;

    static void SetUpTestSuite() {
        // One folder per process: ctest runs the cases of this suite in parallel processes,
        // and a template rewritten under another one's feet reads as empty.
        assets = std::filesystem::temp_directory_path() / ("zimvora_gameplay_run_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(assets / "Players");
        std::ofstream(assets / "Players" / "TestBall.json") << R"({ "name": "TestBall" })";
        std::ofstream(assets / "Players" / "TestCat.json")
            << R"({ "name": "TestCat", "children": [ { "name": "body", "children": [
                   { "name": "EarL", "rotation": [0, 0, 40] }, { "name": "EarR", "rotation": [0, 0, -40] } ] } ] })";
        Resources::SetRoot(assets);
        Options o;
        o.headless = true;
        o.fps = 60;
        FrameLoop::Reset();
        FrameLoop::Configure(o);
        GameObject* game = GameObject::Create("Game");
        GameObject::Create("Scenes", game->transform());
        GameObject* player = GameObject::Create("Player", game->transform());
        player->transform()->SetPosition({0, 1.4f, 0});
        // The camera rig as the game's scene authors it, so the framing checks below
        // hold for what ships.
        GameObject* cam = GameObject::Create("SceneCamera", game->transform());
        GameObject* ballCam = GameObject::Create("PlayerCamera", cam->transform());
        const nlohmann::json scene =
            ReadJson(std::filesystem::path(ZIMVORA_TEST_SOURCE_DIR) / "assets/Scene/Game.json");
        for (const auto& node : scene["children"])
            if (node["name"] == "SceneCamera") {
                const auto& p = node["position"];
                const auto& r = node["rotation"];
                cam->transform()->SetPosition({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
                cam->transform()->SetLocalEulerAngles({r[0].get<float>(), r[1].get<float>(), r[2].get<float>()});
                for (GameObject* o : {cam, ballCam})
                    o->AddComponent<Camera>()->fieldOfView = node["components"][0]["fieldOfView"].get<float>();
            }
        GameObject::Create("Effects", game->transform());
        GameCommons::OnAwaken();
        services = new TestServices();
        RunServices::Install(services);
        FrameLoop::AddSubsystem(services, 5);
        MonoUpdateManager::Instance();
        GameCtrl::Instance();
        FrameLoop::Step();  // the loop's first frame has no time step; start every run after it
    }

    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(assets, ec);
    }

    void Play(AutoPlay b, int songFrames, bool endless = false, int tiles = 120) {
        services->map = TestMap(tiles);
        PlayMap(b, songFrames, endless);
    }
    // Plays the services' map until the run ends (or, with untilDeath, until the death
    // screen would take over, two seconds after the miss so the fall is framed too).
    void PlayMap(AutoPlay b, int songFrames, bool endless, bool untilDeath = false) {
        services->endless = endless;
        Random::Seed(7);
        bot = b;
        FrameLoop::AddSubsystem(&bot, 90);
        GameCtrl::Instance().GameReady(1004, 1);
        int afterDeath = -1;
        for (int i = 0; i < songFrames; ++i) {
            FrameLoop::Step();
            const GameState st = GameCtrl::Instance().curState;
            if (st == GameState::GameEnd) break;
            if (untilDeath && st == GameState::GameDie && afterDeath < 0) afterDeath = 120;
            if (afterDeath >= 0 && afterDeath-- == 0) break;
        }
        FrameLoop::RemoveSubsystem(&bot);
    }
    void TearDown() override {
        FrameLoop::RemoveSubsystem(&bot);
        if (GameCtrl::Instance().curState != GameState::GameEnd)
            GameCtrl::Instance().UpdateGameState(GameState::GameEnd);
        RunMotion::SetGlobalSpeed(1);
    }
    static const RunRecord& Rec() { return PlayerManager::Instance().Record(); }
};
}  // namespace

TEST_F(Run, PerfectLandsEveryTileOnTheBeat) {
    Play(*AutoPlay::Parse("perfect"), 60 * 120);
    const auto& r = Rec();
    EXPECT_EQ(r.outcome, "finished");
    EXPECT_EQ(r.deaths, 0);
    EXPECT_EQ(r.stars, 3);
    ASSERT_EQ(r.landings.size(), 120u);
    const double frameMs = 1000.0 / 60;
    for (size_t i = 0; i < r.landings.size(); ++i) {
        const auto& l = r.landings[i];
        EXPECT_EQ(l.tile, static_cast<int>(i));
        EXPECT_TRUE(l.perfect) << "tile " << i;
        // Judged at the jump's own end, between frames: on the beat, not a frame late.
        EXPECT_NEAR(l.errorMs, 0, 0.01) << "tile " << i;
        EXPECT_GE(l.clock * 1000, l.beat * 1000 - 0.01) << "the frame that notices a landing is not before it";
        EXPECT_LT(l.clock * 1000, l.beat * 1000 + frameMs) << "tile " << i;
    }
    EXPECT_EQ(PlayerManager::Instance().HitBlockNum, 120);
}

TEST_F(Run, TheFingerIsReadAtTheLandingsMomentNotOnTheFrameThatNoticesIt) {
    // Before every landing the finger slides a whole unit to the side just after the
    // landing's moment, before the frame on which the jump ends: the ball stood on the
    // centre at the moment that counts, so every landing is perfect.
    struct Slide : Subsystem {
        TestServices* s = nullptr;
        int slides = 0;
        const char* Name() const override { return "Slide"; }
        void LateUpdate() override {
            auto& pm = PlayerManager::Instance();
            if (!pm.Jumping() || s->queued.empty() || !s->held) return;
            const double left = pm.CurrentJump().duration - pm.JumpElapsed();
            const double dt = FrameLoop::fixedDelta();
            if (left <= 0 || left > dt) return;
            const Vector2 aim = s->queued.back().pos;
            s->queued.push_back({1, {aim.x + 720, aim.y}, Time::realtimeSinceStartup() + left + 0.1 * dt});
            ++slides;
        }
    } slide;
    slide.s = services;
    FrameLoop::AddSubsystem(&slide, 95);  // after the bot has aimed for the frame
    Play(*AutoPlay::Parse("perfect"), 60 * 60, false, 60);
    FrameLoop::RemoveSubsystem(&slide);
    const auto& r = Rec();
    EXPECT_EQ(r.outcome, "finished");
    ASSERT_EQ(r.landings.size(), 60u);
    EXPECT_GE(slide.slides, 40);
    for (const auto& l : r.landings) EXPECT_TRUE(l.perfect) << "tile " << l.tile;
}

TEST_F(Run, MissAtDiesThereAndARevivedRunResumesOnThatTile) {
    Play(*AutoPlay::Parse("miss-at:10"), 60 * 30);
    ASSERT_EQ(GameCtrl::Instance().curState, GameState::GameDie);
    const auto& r = Rec();
    ASSERT_EQ(r.landings.size(), 10u);
    EXPECT_EQ(r.landings.back().tile, 9);
    EXPECT_EQ(PlayerManager::Instance().DieCount, 1);
    EXPECT_EQ(PlayerManager::Instance().BlockCheckIndex(), 10);

    // The death screen's revive: the ball is put back on tile 10 and waits for the start.
    for (int i = 0; i < 30; ++i) FrameLoop::Step();
    services->events.clear();
    GameCtrl::Instance().UpdateGameState(GameState::GameRevive);
    // Both analytics services hear of the revive; the second's text keeps "&" out.
    EXPECT_EQ(services->events,
              std::vector<std::string>{"revival_success songname=Salt & Light | song_name=Salt * Light"});
    auto perfect = *AutoPlay::Parse("perfect");
    FrameLoop::AddSubsystem(&perfect, 90);
    for (int i = 0; i < 60 * 120 && GameCtrl::Instance().curState != GameState::GameEnd; ++i) FrameLoop::Step();
    FrameLoop::RemoveSubsystem(&perfect);
    EXPECT_EQ(r.outcome, "finished");
    ASSERT_GT(r.landings.size(), 11u);
    EXPECT_EQ(r.landings[10].tile, 11);
    EXPECT_LT(std::fabs(r.landings[10].errorMs), 1000.0 / 60);
    EXPECT_EQ(r.deaths, 1);
}

TEST_F(Run, EndlessLapsSpeedUpAndStayLandable) {
    // Ten laps of a short song.
    const int tiles = 30;
    Play(*AutoPlay::Parse("perfect"), 60 * 80, true, tiles);
    const auto& r = Rec();
    auto& pm = PlayerManager::Instance();
    EXPECT_GE(pm.EndlessTimes, 10) << "died: " << (GameCtrl::Instance().curState == GameState::GameDie);
    EXPECT_EQ(pm.DieCount, 0);
    for (const auto& l : r.landings) {
        EXPECT_GE(l.errorMs, -0.01) << "lap " << l.lap << " tile " << l.tile;
        // One frame of real time is pitch x a frame of clip time.
        const double pitch = 1 + 0.2 * (l.lap - 1);
        EXPECT_LT(l.errorMs, 1000.0 / 60 * pitch + 1e-3) << "lap " << l.lap << " tile " << l.tile;
    }
    EXPECT_NEAR(services->pitch, 1 + 0.2f * static_cast<float>(pm.EndlessTimes - 1), 1e-5f);
}

TEST_F(Run, SloppyLandsOffCentreAndSameSeedRepeats) {
    // The first run of the process against the second: nothing a run leaves behind (pools,
    // cached scenery, motion bookkeeping) may change how the next one plays.
    Play(*AutoPlay::Parse("sloppy"), 60 * 120);
    auto first = Rec().ToJson();
    EXPECT_EQ(Rec().outcome, "finished");
    int perfect = 0;
    for (const auto& l : Rec().landings) perfect += l.perfect;
    EXPECT_LT(perfect, 60);
    GameCtrl::Instance().UpdateGameState(GameState::GameEnd);
    Play(*AutoPlay::Parse("sloppy"), 60 * 120);
    auto second = Rec().ToJson();
    first.erase("frames");
    second.erase("frames");
    EXPECT_EQ(first.dump(), second.dump());
}

TEST_F(Run, PerfectIsWithinAFifthOfAUnitAndTheStreakResets) {
    services->map = TestMap(20);
    BlockManager::Instance().LoadConfigByID(1004);
    const auto& blocks = BlockManager::Instance().Blocks();
    ASSERT_GE(blocks.size(), 3u);
    const struct {
        int tile;
        float off;
        int streak;
    } cases[] = {{0, 0.2f, 1}, {1, -0.2f, 2}, {2, 0.21f, 0}};
    for (const auto& c : cases) {
        const Vector3 at = blocks[static_cast<size_t>(c.tile)]->TransPos();
        blocks[static_cast<size_t>(c.tile)]->SetBlockColor({at.x + c.off, 1.4f, at.z});
        EXPECT_EQ(BlockBase::HitCount, c.streak) << "tile " << c.tile << " off " << c.off;
    }
    BlockManager::Instance().GameEnd(true);
}

TEST_F(Run, JumpTimesLayTheBonusFieldOnceAndEndPastTheLastTile) {
    services->map = TestMap(20);
    auto& bm = BlockManager::Instance();
    bm.LoadConfigByID(1004);
    const int n = bm.BlockLength;
    EXPECT_FLOAT_EQ(bm.GetDisTime(0, false), services->map[0].time);
    EXPECT_TRUE(bm.Items().empty());
    EXPECT_GT(bm.GetDisTime(n - 2, false), 0);
    ASSERT_EQ(bm.Items().size(), 30u);  // ten rows of three, past the last tile
    EXPECT_FLOAT_EQ(bm.Items()[0]->ItemPos().x, -2);
    EXPECT_FLOAT_EQ(bm.Items()[29]->ItemPos().x, 2);
    EXPECT_EQ(bm.GetDisTime(n, false), -1);
    bm.LoadConfigByID(1004);
    bm.GetDisTime(n - 2, true);  // never in endless mode
    EXPECT_TRUE(bm.Items().empty());
    bm.GameEnd(true);
}

// The ball must stay well inside the screen, where the player can read it: within the
// middle 80 % of the width, on every tile of every shipped map and in every lap of ten
// endless laps, measured from its projection each frame. The ready screen shows it resting
// and the tiles ahead readable.
TEST_F(Run, TheCameraKeepsTheBallInTheMiddleOfTheScreenOnEveryShippedMap) {
    const auto maps = ShippedMaps();
    ASSERT_GE(maps.size(), 30u);
    auto& pm = PlayerManager::Instance();
    const auto checkLaps = [](const RunRecord& r, const std::string& what) {
        ASSERT_FALSE(r.framing.empty()) << what;
        for (const auto& f : r.framing) {
            EXPECT_GT(f.frames, 0) << what << " lap " << f.lap;
            EXPECT_GE(f.minX, 0.1) << what << " lap " << f.lap;
            EXPECT_LE(f.maxX, 0.9) << what << " lap " << f.lap;
            // Never under the bottom edge, never up among the HUD's counters.
            EXPECT_GE(f.minY, 0.15) << what << " lap " << f.lap;
            EXPECT_LE(f.maxY, 0.7) << what << " lap " << f.lap;
        }
    };
    for (const auto& [id, map] : maps) {
        services->map = map;
        services->endless = false;
        GameCtrl::Instance().GameReady(id, 1);
        const auto ready = pm.BallOnScreen();
        ASSERT_TRUE(ready.has_value());
        EXPECT_NEAR(ready->x, 0.5f, 1e-3f) << id;
        EXPECT_GT(ready->y, 0.2f) << id << ": the waiting ball is in view, above the bottom edge";
        EXPECT_LT(ready->y, 0.5f) << id;
        GameCtrl::Instance().UpdateGameState(GameState::GameEnd);
        // Every tile of the map, landed at its centre.
        PlayMap(*AutoPlay::Parse("perfect"), 60 * 400, false);
        EXPECT_EQ(Rec().outcome, "finished") << id;
        checkLaps(Rec(), "song " + std::to_string(id) + " (perfect)");
        EXPECT_GE(Rec().tilesAheadMin, 7) << id;
        GameCtrl::Instance().UpdateGameState(GameState::GameEnd);
        // Landings off centre swing the ball further. A sloppy player may miss on a hard
        // map's widest step; the framing holds for every frame up to the miss and while
        // the ball falls.
        PlayMap(*AutoPlay::Parse("sloppy"), 60 * 400, false, true);
        checkLaps(Rec(), "song " + std::to_string(id) + " (sloppy)");
        GameCtrl::Instance().UpdateGameState(GameState::GameEnd);
    }
    // Ten endless laps of a shipped song, each faster than the one before.
    services->map = maps.begin()->second;
    float lap = services->map.back().time + services->map.front().time;
    int frames = 0;
    for (int l = 0; l < 10; ++l) frames += static_cast<int>(60 * lap / (1 + 0.2f * static_cast<float>(l)));
    PlayMap(*AutoPlay::Parse("perfect"), frames + 120, true);
    EXPECT_GE(pm.EndlessTimes, 11);
    EXPECT_EQ(pm.DieCount, 0);
    checkLaps(Rec(), "endless");
    EXPECT_GE(Rec().tilesAheadMin, 7);
}

TEST_F(Run, TilesStandEightJumpsAheadWithTheirDiamondsInPlace) {
    services->map = TestMap(40);
    services->map[3].other = 2;   // diamonds from a tile built in place
    services->map[20].other = 2;  // and from one that moves in
    auto& bm = BlockManager::Instance();
    bm.LoadConfigByID(1004);
    const auto& blocks = bm.Blocks();
    const auto parked = [&](int i) {
        return blocks[static_cast<size_t>(i)]->TransPos().z > blocks[static_cast<size_t>(i)]->ZValue() + 100;
    };
    for (int i = 0; i <= BlockManager::TilesAhead; ++i) EXPECT_FALSE(parked(i)) << "tile " << i;
    EXPECT_TRUE(parked(BlockManager::TilesAhead + 1));
    const auto near = [&](int tile) {
        int n = 0;
        for (const ItemBase* d : bm.diamondList) {
            const float z = d->ItemPos().z;
            if (z > blocks[static_cast<size_t>(tile)]->ZValue() && z < blocks[static_cast<size_t>(tile + 1)]->ZValue())
                ++n;
        }
        return n;
    };
    EXPECT_EQ(near(3), 2) << "the diamonds of a tile built in place hang between it and the next";
    EXPECT_EQ(near(20), 0) << "a parked tile's diamonds wait with it";
    // The jump onto tile 12 brings tile 20 in, with its diamonds.
    bm.GetDisTime(20 - BlockManager::TilesAhead, false);
    for (int i = 0; i < 30; ++i) FrameLoop::Step();
    EXPECT_FALSE(parked(20));
    EXPECT_EQ(near(20), 2);
    bm.GameEnd(true);
}

TEST_F(Run, AnAnimatedSkinTakesItsJumpPoseFromTheJumpsProgress) {
    auto cat = Player::Create(26);
    ASSERT_TRUE(cat);
    Transform* body = GameCommons::PlayerTrans()->Find("TestCat/body");
    ASSERT_NE(body, nullptr);
    Transform* ear = body->Find("EarL");
    const struct {
        float progress;
        float minY, maxY;  // the body's height scale
    } poses[] = {{0.0f, 0.7f, 0.9f}, {0.5f, 1.1f, 1.3f}, {1.0f, 0.7f, 0.9f}};
    for (const auto& p : poses) {
        cat->UpdateAnimatorProgress("Cat_jump", p.progress);
        EXPECT_GE(body->localScale().y, p.minY) << p.progress;
        EXPECT_LE(body->localScale().y, p.maxY) << p.progress;
    }
    cat->UpdateAnimatorProgress("Cat_jump", 0.5f);
    EXPECT_GT(std::fabs(ear->localEulerAngles().x), 10.0f) << "the ears swing in the air";
    // At rest the skin stands in its authored pose again.
    cat->Reset();
    EXPECT_FLOAT_EQ(body->localScale().y, 1.0f);
    EXPECT_NEAR(ear->localEulerAngles().z, 40.0f, 1e-3f);
    cat->Dispose();
}

TEST(AutoPlayParse, Modes) {
    EXPECT_EQ(AutoPlay::Parse("perfect")->mode, AutoPlay::Mode::Perfect);
    EXPECT_EQ(AutoPlay::Parse("miss-at:12")->missAt, 12);
    EXPECT_FALSE(AutoPlay::Parse("miss-at:x"));
    EXPECT_FALSE(AutoPlay::Parse("bogus"));
}
