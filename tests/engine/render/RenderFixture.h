#pragma once
// Shared set-up of the render tests: the built-in resources of the build, a clean scene
// and frame loop, and pixel helpers for read-back images (rows top to bottom, RGBA).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Options.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"

namespace engine::test {

inline std::string AssetsDir() {
    const char* a = std::getenv("ZIMVORA_ASSETS");
    return a ? a : std::string(ZIMVORA_TEST_BINARY_DIR) + "/assets";
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoot(AssetsDir());
        RegisterEngineComponents();
        FrameLoop::Reset();
        Options o;
        o.headless = true;
        FrameLoop::Configure(o);
        Device::SetScreenSize(720, 1560);
    }
    void TearDown() override { Scene::Get().Clear(); }

    struct Image {
        int w = 0, h = 0;
        std::vector<unsigned char> px;
        // x from the left, y from the top.
        const unsigned char* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    };
    Image Render(int w, int h) {
        Image img{w, h, {}};
        std::string error;
        EXPECT_TRUE(Renderer::RenderToPixels(w, h, img.px, &error)) << error;
        if (img.px.empty()) img.px.assign(static_cast<size_t>(w) * h * 4, 0);
        return img;
    }
};

}  // namespace engine::test
