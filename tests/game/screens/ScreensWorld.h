#pragma once
// The whole game in-process, headless, on the real built-in resources and a fresh data
// folder: the scene "Scene/Game" is built as the executable builds it, and frames are
// stepped at a fixed 1/60 s. Tests read screens, game state and the session report. The
// download manager and the HTTP client live and die with each world.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "audio/AudioManager.h"
#include "core/ResettableGlobals.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Random.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Timer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/WidgetPress.h"
#include "frame/AtlasManager.h"
#include "frame/EventCallBack.h"
#include "frame/MessageManager.h"
#include "frame/UIPanelManager.h"
#include "gameplay/BlockManager.h"
#include "gameplay/EffectManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"
#include "gameplay/RunMotion.h"
#include "net/WebRequestManager.h"
#include "screens/common/RunEntry.h"
#include "screens/ingame/DiedLogic.h"
#include "services/AdVideoScreen.h"
#include "services/AdsManager.h"
#include "services/DesktopAdService.h"

class ScreensWorld : public ::testing::Test {
protected:
    void SetUp() override {
        data_ =
            std::filesystem::temp_directory_path() / ("zimvora_screens_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        engine::Options o;
        o.headless = true;
        o.fps = 60;
        o.seed = 7;
        o.dataDir = data_.string();
        o.report = (data_ / "report.json").string();
        Configure(o);
        const char* bin = std::getenv("ZIMVORA_BIN");
        engine::Device::Init(o, std::string(bin ? bin : ZIMVORA_TEST_BINARY_DIR "/bin") + "/zimvora");
        engine::Device::SetScreenSize(720, 1560);
        const char* assets = std::getenv("ZIMVORA_ASSETS");
        engine::Resources::SetRoot(assets ? assets : ZIMVORA_TEST_BINARY_DIR "/assets");
        engine::Random::Seed(o.seed);
        engine::FrameLoop::Reset();
        engine::FrameLoop::Configure(o);
        engine::Tweens::Install();
        engine::Input::Start();  // presses go through the input layer, as in the game
        engine::Report::Start(o.seed, o.fps);
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        AdsManager::Install(nullptr);  // the wrapper of this world starts its ads at once
        game_ = engine::Resources::Instantiate("Scene/Game");
        ASSERT_NE(game_, nullptr) << engine::Resources::LastError();
        game_->SetName("Game");
        // The download manager polls from this scene's frame callbacks: built anew with it.
        ResetDownloads();
        WebRequestManager::Instance();
        // The engine's parts of this world go with the game's globals: the HTTP client polls
        // as a subsystem of this world's frame loop, and the scene, loop, tweens and timers
        // are cleared once the run's moving parts have gone.
        ResettableGlobals::Register("engine http", ResettableGlobals::Phase::Run, ResettableGlobals::Lifetime::Instance,
                                    [] { engine::HttpClient::Stop(); });
        ResettableGlobals::Register("engine scene", ResettableGlobals::Phase::Scene,
                                    ResettableGlobals::Lifetime::Instance, [] {
                                        engine::Scene::Get().Clear();
                                        engine::FrameLoop::Reset();
                                        engine::Tweens::Reset();
                                        engine::Timers::Reset();
                                    });
    }
    void TearDown() override {
        // Song reads still in flight (a preview) finish inside this world, not the next.
        WaitFor([] { return !WebRequestManager::HasInstance() || WebRequestManager::Instance().RequestCount() == 0; });
        // The next test builds the game anew: every registered global of this one goes.
        ResettableGlobals::ResetAll();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }
    // Frees the download manager with its poll registration, so no frame callback is left
    // pointing at a freed manager.
    static void ResetDownloads() {
        if (WebRequestManager::HasInstance()) WebRequestManager::Instance().Dispose();
        WebRequestManager::ResetForTests();
    }
    // Lets a test change the options before the world is built.
    virtual void Configure(engine::Options&) {}

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::FrameLoop::Step();
    }
    // Lets the rewarded video on screen play to its end and close, and its reward arrive.
    static void WatchVideo() {
        Frames(static_cast<int>(60 * (DesktopAdService::kClipSeconds + AdVideoScreen::kLingerSeconds + 0.5f)));
    }
    // Steps until the game clock reaches `t` seconds.
    static void Until(double t) {
        for (int i = 0; i < 60 * 600 && engine::Time::time() < t - 1e-6; ++i) engine::FrameLoop::Step();
    }
    // Song files are read and decoded off the main thread, in real time: steps frames until
    // `done` holds, for at most ten seconds of real time.
    static bool WaitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine::FrameLoop::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static bool Open(PanelType t) { return UIPanelManager::Instance().IsOpen(t); }
    // The object path of `go` from its scene root ("Game/UIRoot/FirstLayer/GamePanel(Clone)").
    static std::string PathOf(engine::GameObject* go) {
        std::string path;
        for (engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
            path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
        return path;
    }
    // Presses the widget at `path` below the root of the open screen `t` ("Anchor/PauseBtn")
    // as a finger does: found by its object path, then pressed and released at its centre
    // through the input layer (Input::Inject*, as the bot and --script do), one frame each.
    // The test fails when the widget is missing, hidden or covered; a button whose binding
    // broke is pressed and simply does nothing, which the test's expectations then catch.
    static void Press(PanelType t, const std::string& path) {
        BaseLogic* logic = UIPanelManager::Instance().GetLogic(t);
        ASSERT_TRUE(logic && logic->uiPanel && logic->uiPanel->panelObj)
            << "screen " << PanelTypeName(t) << " is not built";
        PressPath(PathOf(logic->uiPanel->panelObj.Get()) + "/" + path);
    }
    // The same, for a widget outside the screens (the video player's close button).
    static void Press(engine::Component* widget) {
        ASSERT_NE(widget, nullptr);
        PressPath(PathOf(widget->gameObject()));
    }
    static void PressPath(const std::string& full) {
        std::string why;
        const auto at = engine::PressPointOf(full, &why);
        ASSERT_TRUE(at.has_value()) << why;
        engine::Input::InjectPointerDown(at->x, at->y);
        Frames(1);
        engine::Input::InjectPointerUp(at->x, at->y);
        Frames(1);
    }
    template <class T>
    static T* View(PanelType t) {
        BaseLogic* l = UIPanelManager::Instance().GetLogic(t);
        return l ? dynamic_cast<T*>(l->uiPanel.get()) : nullptr;
    }
    static const nlohmann::ordered_json& Report() { return engine::Report::Root(); }
    // The analytics events of the session so far, by name.
    static int Events(const std::string& name) {
        int n = 0;
        if (Report().contains("analytics"))
            for (const auto& e : Report()["analytics"])
                if (e.value("event", "") == name) ++n;
        return n;
    }
    static nlohmann::ordered_json LastEvent(const std::string& name) {
        nlohmann::ordered_json last;
        if (Report().contains("analytics"))
            for (const auto& e : Report()["analytics"])
                if (e.value("event", "") == name) last = e;
        return last;
    }
    static std::vector<std::string> Errors() {
        std::vector<std::string> v;
        if (Report().contains("errors"))
            for (const auto& e : Report()["errors"]) v.push_back(e.get<std::string>());
        return v;
    }

    std::filesystem::path data_;
    engine::GameObject* game_ = nullptr;
};
