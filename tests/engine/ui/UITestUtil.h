#pragma once
// Shared fixture of the UI tests: a clean scene, the 720 x 1560 screen, the built-in
// resources of the build, and helpers that build a canvas from inline JSON and drive the
// pointer and frames by hand.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scene::Get().Clear();
        engine::FrameLoop::Reset();
        engine::Device::SetScreenSize(720, 1560);
        engine::Canvas::SetSafeArea(std::nullopt);
        const char* assets = std::getenv("ZIMVORA_ASSETS");
        engine::Resources::SetRoot(assets ? assets : ZIMVORA_TEST_BINARY_DIR "/assets");
        engine::RegisterEngineComponents();
        engine::EventSystem::Get().Reset();
        time_ = 0;
    }
    void TearDown() override {
        engine::EventSystem::Get().Reset();
        engine::Scene::Get().Clear();
    }

    // A root canvas holding `children` (template nodes), laid out once.
    engine::GameObject* Canvas(const nlohmann::json& children,
                               const nlohmann::json& canvasProps = nlohmann::json::object()) {
        nlohmann::json canvas = {{"type", "Canvas"}};
        canvas.update(canvasProps);
        nlohmann::json root = {{"name", "Root"},
                               {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"size", {720, 1560}}}},
                               {"components", nlohmann::json::array({canvas})},
                               {"children", children}};
        return Build(root);
    }
    engine::GameObject* Build(const nlohmann::json& j) {
        std::string error;
        engine::GameObject* go = engine::TemplateLoader::Build(j, "test", nullptr, &error);
        EXPECT_NE(go, nullptr) << error;
        engine::Scene::Get().RunStart();
        engine::Canvas::ForceUpdateCanvases();
        return go;
    }
    static engine::Transform* Find(engine::GameObject* root, const char* path) {
        engine::Transform* t = root->transform()->Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t;
    }
    static engine::RectTransform* Rect(engine::GameObject* root, const char* path) {
        return dynamic_cast<engine::RectTransform*>(Find(root, path));
    }
    // Screen-space rectangle (bottom-left origin) of a node.
    static engine::Rect ScreenRect(engine::RectTransform* rt) {
        engine::Vector3 c[4];
        rt->GetWorldCorners(c);
        return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    }
    // Pointer helpers in screen pixels (bottom-left origin).
    static void Down(float x, float y) {
        engine::EventSystem::Get().Process({engine::PointerSample::Kind::Down, {x, y}});
    }
    static void Move(float x, float y) {
        engine::EventSystem::Get().Process({engine::PointerSample::Kind::Move, {x, y}});
    }
    static void Up(float x, float y) { engine::EventSystem::Get().Process({engine::PointerSample::Kind::Up, {x, y}}); }
    static void Tap(float x, float y) {
        Down(x, y);
        Up(x, y);
    }
    // One frame of `dt` seconds: late updates (scroll movement) and layout.
    void Frame(float dt = 1.0f / 60.0f) {
        time_ += dt;
        engine::Time::Advance(dt, time_);
        engine::Scene::Get().RunStart();
        engine::Scene::Get().RunUpdate();
        engine::Scene::Get().RunLateUpdate();
        engine::Canvas::ForceUpdateCanvases();
    }
    double time_ = 0;
};
