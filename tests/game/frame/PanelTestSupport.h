/*
 * Each test built on this fixture gets its engine state reset before and after it, so tests in one
 * process do not see each other's panels, tweens, timers or files. Setup goes from the resources
 * folder to the frame loop, then tweens and timers, then component registration, and only then
 * parses and builds the scene. The game-level managers start last, because they come after the
 * objects they may look up. A test then writes its own templates with WriteAsset and moves time on
 * with Frames.
 */
#pragma once
// A small world for screen-framework and pool tests: a temporary built-in resources folder
// with tiny templates, the scene anchors (UI layers, scenes and effects roots), the headless
// frame loop with tweens and timers, and fresh singletons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/GameCommons.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Timer.h"
#include "engine/tween/Tween.h"
#include "frame/EventCallBack.h"
#include "frame/UIPanelManager.h"

class FrameWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps test processes running side by side out of each other's
        // folder. The folder is emptied before use because an aborted run with the same id may
        // have left files in it.
        root_ =
            std::filesystem::temp_directory_path() / ("zimvora_frame_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        engine::Resources::SetRoot(root_);
        engine::FrameLoop::Reset();
        engine::Options o;
        o.headless = true;
        // 1/64 is exact in binary floating point, so 64 steps add up to exactly 1 second; 1/60
        // would leave rounding errors in time checks.
        o.fps = 64;  // an exact step: 1/64 s
        engine::FrameLoop::Configure(o);
        engine::Tweens::Reset();
        engine::Timers::Reset();
        engine::Tweens::Install();
        engine::Device::SetScreenSize(720, 1560);
        engine::Report::Start(1, 64);
        engine::RegisterEngineComponents();

        std::string error;
        game_ = engine::TemplateLoader::Build(nlohmann::json::parse(R"({
            "name": "Game",
            "children": [
              { "name": "Scenes" }, { "name": "Effects" },
              { "name": "UIRoot", "rect": { "anchor": "bottom-left", "pivot": [0, 0], "size": [720, 1560] },
                "children": [ { "name": "FirstLayer", "rect": { "anchor": "stretch" } },
                              { "name": "SecondLayer", "rect": { "anchor": "stretch" } },
                              { "name": "ThirdLayer", "rect": { "anchor": "stretch" } } ] } ] })"),
                                              "test scene", nullptr, &error);
        // A fatal failure here leaves SetUp at once; gtest then skips the test body but still
        // calls TearDown.
        ASSERT_NE(game_, nullptr) << error;
        GameCommons::OnAwaken();
        UIPanelManager::ResetForTests();
        EventCallBack::ResetForTests();
        // One frame has already run when the test body starts, so bodies must not assume frame
        // zero.
        engine::FrameLoop::Step();
    }

    void TearDown() override {
        // Panels and event callbacks go first, while the scene objects they may refer to still
        // exist; the scene is cleared afterwards.
        UIPanelManager::ResetForTests();
        EventCallBack::ResetForTests();
        PanelConfigScriptObject::ResetInstance();
        engine::Timers::Reset();
        engine::Tweens::Reset();
        engine::Scene::Get().Clear();
        engine::FrameLoop::Reset();
        std::filesystem::remove_all(root_);
    }

    // Missing parent folders are created, and an existing file is overwritten. The temporary
    // stream closes at the end of its statement, so the text is on disk before the cache is
    // cleared and the next load can read it.
    void WriteAsset(const std::string& relPath, const std::string& text) {
        const auto p = root_ / relPath;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        engine::Resources::ClearCache();
    }
    // Frames(32) advances half a second; zero or a negative count does nothing.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::FrameLoop::Step();
    }

    std::filesystem::path root_;
    engine::GameObject* game_ = nullptr;
};
