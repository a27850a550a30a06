#include "UITestUtil.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/platform/Window.h"
#include "engine/render/PngEncoder.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UISoftwareRaster.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using nlohmann::json;

namespace {
json ImageNode(json image, float w = 200, float h = 200) {
    image["type"] = "Image";
    return json::array(
        {{{"name", "Img"},
          {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"pos", {100, 100}}, {"size", {w, h}}}},
          {"components", json::array({image})}}});
}
// Fraction of the image's rectangle covered by opaque-ish pixels.
float Coverage(float x0, float y0, float w, float h) {
    auto target = Bitmap::Create(720, 1560, 0x000000FFu);
    RasterizeDrawList(UISystem::Get().BuildDrawList(), *target);
    int on = 0, all = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + h); ++y)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + w); ++x) {
            ++all;
            if (target->Pixel(x, 1559 - y)[0] > 127) ++on;
        }
    return static_cast<float>(on) / static_cast<float>(all);
}
}  // namespace

TEST_F(UITest, ShapesAtlasLoadsWithBordersAndCaches) {
    SpriteAtlas::ClearCache();
    const int before = SpriteAtlas::loadCount();
    auto a = SpriteAtlas::Find("Shapes");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SpriteAtlas::Find("Shapes"), a);
    EXPECT_EQ(SpriteAtlas::loadCount(), before + 1);
    auto rounded = a->GetSprite("rounded");
    ASSERT_NE(rounded, nullptr);
    EXPECT_TRUE(rounded->hasBorder());
    EXPECT_EQ(rounded->border.x, 32);
    EXPECT_EQ(a->GetSprite("nope"), nullptr);
    std::string error;
    EXPECT_EQ(SpriteAtlas::Load("Missing", &error), nullptr);
    EXPECT_NE(error.find("Atlas/Missing"), std::string::npos);
}

TEST_F(UITest, AnAtlasWithNumbersOutOfAFloatsRangeIsRefused) {
    // A small atlas picture in a folder of its own, described by each case in turn.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zimvora-atlas-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Atlas");
    const std::vector<unsigned char> pixels(64 * 64 * 4, 200);
    std::vector<unsigned char> png;
    ASSERT_TRUE(EncodePngRgb(64, 64, pixels.data(), png, nullptr));
    std::ofstream(root / "Atlas" / "T.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const std::filesystem::path before = Resources::Root();
    Resources::SetRoot(root);
    struct Case {
        const char* sprite;
        bool loads;
    };
    for (const Case& c : {Case{R"({"rect": [0, 0, 16, 16], "border": [1, 1, 1, 1], "pivot": [0.5, 0.5]})", true},
                          Case{R"({"rect": [0, 0, 1e39, 16]})", false}, Case{R"({"rect": [-1e39, 0, 16, 16]})", false},
                          Case{R"({"rect": [0, 0, 16, 16], "border": [1e39, 0, 0, 0]})", false},
                          Case{R"({"rect": [0, 0, 16, 16], "pivot": [1e39, 0.5]})", false},
                          Case{R"({"rect": [0, 0, 16, 16], "pivot": [-1e300, 0.5]})", false}}) {
        std::ofstream(root / "Atlas" / "T.json", std::ios::trunc) << R"({"sprites": {"s": )" << c.sprite << "}}";
        Resources::ClearCache();
        std::string error;
        EXPECT_EQ(SpriteAtlas::Load("T", &error) != nullptr, c.loads) << c.sprite << ": " << error;
    }
    Resources::SetRoot(before);
    Resources::ClearCache();
    std::filesystem::remove_all(root);
}

TEST_F(UITest, SlicedImageKeepsItsCornersAndShrinksThemWhenSmall) {
    Canvas(ImageNode({{"sprite", "Shapes/rounded"}, {"imageType", "sliced"}}, 400, 100));
    const UIDrawList& list = UISystem::Get().BuildDrawList();
    ASSERT_EQ(list.quadCount(), 9);
    // Column edges: 32-unit borders at 100 and 500 - 32.
    std::set<float> xs, ys;
    for (const auto& v : list.vertices()) {
        xs.insert(v.position.x);
        ys.insert(v.position.y);
    }
    EXPECT_EQ(xs, (std::set<float>{100, 132, 468, 500}));
    EXPECT_EQ(ys, (std::set<float>{100, 132, 168, 200}));
    // 40 units high: the 32 + 32 borders shrink to 20 + 20.
    Scene::Get().Clear();
    Canvas(ImageNode({{"sprite", "Shapes/rounded"}, {"imageType", "sliced"}}, 400, 40));
    ys.clear();
    for (const auto& v : UISystem::Get().BuildDrawList().vertices()) ys.insert(v.position.y);
    EXPECT_EQ(ys, (std::set<float>{100, 120, 140}));
}

TEST_F(UITest, FilledImagesCoverTheirFillAmount) {
    const struct {
        json props;
        float coverage;
    } cases[] = {
        {{{"imageType", "filled"}, {"fillMethod", "horizontal"}, {"fillAmount", 0.25}}, 0.25f},
        {{{"imageType", "filled"}, {"fillMethod", "vertical"}, {"fillOrigin", "top"}, {"fillAmount", 0.6}}, 0.6f},
        {{{"imageType", "filled"}, {"fillMethod", "radial"}, {"fillAmount", 0.25}}, 0.25f},
        {{{"imageType", "filled"}, {"fillMethod", "radial"}, {"fillAmount", 0.7}, {"clockwise", false}}, 0.7f},
        {{{"imageType", "filled"}, {"fillMethod", "radial"}, {"fillAmount", 1}}, 1.0f},
        {{{"imageType", "filled"}, {"fillMethod", "radial"}, {"fillAmount", 0}}, 0.0f},
    };
    for (const auto& c : cases) {
        Scene::Get().Clear();
        Canvas(ImageNode(c.props, 200, 100));
        EXPECT_NEAR(Coverage(100, 100, 200, 100), c.coverage, 0.02) << c.props.dump();
    }
    // Horizontal from the right: the filled part is the right-hand quarter.
    Scene::Get().Clear();
    Canvas(ImageNode(
        {{"imageType", "filled"}, {"fillMethod", "horizontal"}, {"fillOrigin", "right"}, {"fillAmount", 0.25}}, 200,
        100));
    EXPECT_NEAR(Coverage(250, 100, 50, 100), 1.0f, 0.01);
    EXPECT_NEAR(Coverage(100, 100, 150, 100), 0.0f, 0.01);
    // Radial from the top, clockwise, a quarter: the top-right quadrant.
    Scene::Get().Clear();
    Canvas(ImageNode({{"imageType", "filled"}, {"fillMethod", "radial"}, {"fillOrigin", "top"}, {"fillAmount", 0.25}},
                     200, 100));
    EXPECT_NEAR(Coverage(200, 150, 100, 50), 1.0f, 0.02);
    EXPECT_NEAR(Coverage(100, 150, 100, 50), 0.0f, 0.02);
}

TEST_F(UITest, PreserveAspectFitsTheSpriteInsideTheRectangle) {
    Canvas(ImageNode({{"sprite", "Shapes/pill"}, {"preserveAspect", true}}, 200, 200));
    std::set<float> ys;
    for (const auto& v : UISystem::Get().BuildDrawList().vertices()) ys.insert(v.position.y);
    EXPECT_EQ(ys, (std::set<float>{150, 250})) << "a 2:1 sprite in a square: 200 x 100, centred";
}

// An atlas picture is decoded when it is first drawn or read, gives its pixels up once they
// are on the GPU, and reads them again for whoever needs them later: the software
// rasteriser, and the upload into a new GL context (a lost context must not draw garbage).
TEST_F(UITest, AnAtlasPictureOnTheGpuIsReadAgainWhenNeeded) {
    SpriteAtlas::ClearCache();
    auto atlas = SpriteAtlas::Find("Shapes");
    ASSERT_NE(atlas, nullptr);
    const std::shared_ptr<Bitmap> bitmap = atlas->texture();
    EXPECT_FALSE(bitmap->hasPixels()) << "decoded before anything drew it";
    const auto file = Resources::LoadBytes("Atlas/Shapes.png");
    ASSERT_TRUE(file);
    const auto reference = Bitmap::Decode(file->data(), file->size(), nullptr);
    ASSERT_NE(reference, nullptr);

    Canvas(ImageNode({{"sprite", "Shapes/rounded"}, {"imageType", "sliced"}}, 400, 300));
    std::vector<unsigned char> first, second;
    std::string error;
    ASSERT_TRUE(Renderer::RenderToPixels(720, 1560, first, &error)) << error;
    EXPECT_FALSE(bitmap->hasPixels()) << "kept on the CPU after the upload";
    long lit = 0;  // the rounded box is drawn white over the 400 x 300 rectangle at (100, 100)
    for (int y = 150; y < 350; ++y)
        for (int x = 150; x < 450; ++x) lit += first[(static_cast<size_t>(1559 - y) * 720 + x) * 4] > 127;
    EXPECT_GT(lit, 200 * 300 * 9 / 10);

    auto soft = Bitmap::Create(720, 1560, 0x000000FFu);
    RasterizeDrawList(UISystem::Get().BuildDrawList(), *soft);
    EXPECT_EQ(bitmap->rgba, reference->rgba);
    EXPECT_GT(soft->Pixel(300, 1559 - 250)[0], 127);

    // A new context: the texture uploads again from a fresh read of the file.
    EXPECT_TRUE(bitmap->ReleasePixels());
    Window::Get().Shutdown();
    ASSERT_TRUE(Renderer::RenderToPixels(720, 1560, second, &error)) << error;
    EXPECT_TRUE(first == second) << "the picture drawn in a new context differs";
    EXPECT_FALSE(bitmap->hasPixels());
}

// The atlas page of a screen that is no longer drawn leaves the GPU after a while; drawn
// again, it comes back with the same picture.
TEST_F(UITest, ATextureNotDrawnForAWhileLeavesTheGpuAndComesBack) {
    const int savedKeep = UISystem::keepUnusedTexturesFrames;
    UISystem::keepUnusedTexturesFrames = 2;
    SpriteAtlas::ClearCache();
    const std::shared_ptr<Bitmap> bitmap = SpriteAtlas::Find("Shapes")->texture();
    auto* root = Canvas(ImageNode({{"sprite", "Shapes/rounded"}, {"imageType", "sliced"}}, 400, 300));
    std::vector<unsigned char> first, again, scratch;
    std::string error;
    ASSERT_TRUE(Renderer::RenderToPixels(720, 1560, first, &error)) << error;
    const int drawing = UISystem::texturesOnGpu();
    EXPECT_GE(drawing, 1);

    root->SetActive(false);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Renderer::RenderToPixels(720, 1560, scratch, &error)) << error;
    EXPECT_LT(UISystem::texturesOnGpu(), drawing) << "the page stayed on the GPU";

    root->SetActive(true);
    ASSERT_TRUE(Renderer::RenderToPixels(720, 1560, again, &error)) << error;
    EXPECT_EQ(UISystem::texturesOnGpu(), drawing);
    EXPECT_TRUE(first == again) << "the page drawn again differs";
    EXPECT_FALSE(bitmap->hasPixels());
    UISystem::keepUnusedTexturesFrames = savedKeep;
}

// A panel slid off the screen draws nothing and holds no texture; one across the edge is
// still drawn. The software rasteriser's lists keep everything.
TEST_F(UITest, GraphicsWhollyOffTheScreenAreLeftOutOfTheDrawnList) {
    const struct {
        const char* what;
        float x;
        bool drawn;
    } cases[] = {
        {"off the right edge", 730, false}, {"across the right edge", 650, true}, {"off the left", -300, false}};
    for (const auto& c : cases) {
        Scene::Get().Clear();
        Canvas(json::array(
            {{{"name", "Img"},
              {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"pos", {c.x, 100}}, {"size", {200, 200}}}},
              {"components", json::array({{{"type", "Image"}, {"sprite", "Shapes/rounded"}}})}}}));
        std::vector<unsigned char> px;
        std::string error;
        ASSERT_TRUE(Renderer::RenderToPixels(720, 1560, px, &error)) << error;
        EXPECT_EQ(UISystem::Get().lastDrawList().quadCount() > 0, c.drawn) << c.what;
        EXPECT_GT(UISystem::Get().BuildDrawList().quadCount(), 0) << c.what;
    }
}

// An atlas page prefetched ahead of the screen that draws it is decoded off the frame and on
// the GPU before that screen's first frame, holds no CPU pixels afterwards, and is drawn from
// there (no second upload). Without a context nothing is queued.
TEST_F(UITest, APrefetchedPageIsOnTheGpuBeforeItsFirstFrame) {
    SpriteAtlas::ClearCache();
    const std::shared_ptr<Bitmap> bitmap = SpriteAtlas::Find("Shapes")->texture();
    std::vector<unsigned char> pixels;
    std::string error;
    Canvas(ImageNode({}, 10, 10));  // a screen that draws no atlas page
    ASSERT_TRUE(Renderer::RenderToPixels(720, 1560, pixels, &error)) << error;
    const int before = UISystem::texturesOnGpu();
    ASSERT_FALSE(bitmap->hasPixels());

    UISystem::PrefetchTextures({bitmap, bitmap});
    EXPECT_EQ(UISystem::prefetchesPending(), 1);
    UISystem::AdvancePrefetch();
    EXPECT_FALSE(bitmap->hasPixels()) << "decoded though no frame was drawn";
    ASSERT_TRUE(Renderer::RenderToPixels(720, 1560, pixels, &error)) << error;  // frames are drawn
    for (int i = 0; i < 500 && UISystem::prefetchesPending() > 0; ++i) {
        UISystem::AdvancePrefetch();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(UISystem::prefetchesPending(), 0);
    EXPECT_EQ(UISystem::texturesOnGpu(), before + 1);
    EXPECT_FALSE(bitmap->hasPixels()) << "kept on the CPU after the upload";
    UISystem::PrefetchTextures({bitmap});
    EXPECT_EQ(UISystem::prefetchesPending(), 0) << "queued again though on the GPU";

    Canvas(ImageNode({{"sprite", "Shapes/rounded"}, {"imageType", "sliced"}}, 400, 300));
    ASSERT_TRUE(Renderer::RenderToPixels(720, 1560, pixels, &error)) << error;
    EXPECT_EQ(UISystem::texturesOnGpu(), before + 1);
    EXPECT_FALSE(bitmap->hasPixels()) << "decoded again by the frame that drew it";
    long lit = 0;
    for (int y = 150; y < 350; ++y)
        for (int x = 150; x < 450; ++x) lit += pixels[(static_cast<size_t>(1559 - y) * 720 + x) * 4] > 127;
    EXPECT_GT(lit, 200 * 300 * 9 / 10);

    Window::Get().Shutdown();  // no context: nothing to upload into
    SpriteAtlas::ClearCache();
    UISystem::PrefetchTextures({SpriteAtlas::Find("Shapes")->texture()});
    EXPECT_EQ(UISystem::prefetchesPending(), 0);
}
