#include <unistd.h>

#include <cstdio>

#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine::test {

TEST_F(RenderTest, LitBoxInFrontOfCamera) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -5});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    auto* box = GameObject::Create("Box");
    auto* f = box->AddComponent<MeshFilter>();
    f->mesh = Mesh::Box({2, 2, 2});
    auto* r = box->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create("Shaders/Lit"));
    r->material()->SetColor("_Color", Color(1, 0, 0, 1));
    Image img = Render(180, 390);
    Renderer::WritePng(::testing::TempDir() + "render_box_" + std::to_string(::getpid()) + ".png", img.w, img.h, img.px,
                       nullptr);
    const unsigned char* c = img.At(90, 195);
    EXPECT_GT(c[0], 100);
    EXPECT_LT(c[1], 60);
    const unsigned char* corner = img.At(2, 2);
    EXPECT_LT(corner[0], 10);
}

}  // namespace engine::test

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Bitmap.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace engine::test {

TEST_F(RenderTest, ShowcaseScene) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 5, -6});
    camGo->transform()->SetEulerAngles({30, 0, 0});
    auto* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClear::Skybox;
    const Color tileColors[] = {Color::FromBytes(0x7C, 0x4D, 0xFF), Color::FromBytes(0x00, 0xE5, 0xFF),
                                Color::FromBytes(0xFF, 0x3D, 0x8B), Color::FromBytes(0xFF, 0xC8, 0x3D)};
    auto tileMat = Material::Create("Shaders/Lit");
    auto tileMesh = Mesh::RoundedBox({2.2f, 0.4f, 2.5f}, 0.15f, 4);
    for (int i = 0; i < 8; ++i) {
        auto* t = GameObject::Create("Tile");
        t->transform()->SetPosition({(i % 3 - 1) * 2.0f, 0, i * 3.0f});
        t->AddComponent<MeshFilter>()->mesh = tileMesh;
        auto* r = t->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(tileMat);
        MaterialPropertyBlock b;
        b.SetColor("_Color", tileColors[i % 4]);
        if (i == 1) b.SetInt("_IsHit", 2);
        r->SetPropertyBlock(b);
    }
    auto* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 1.2f, 1.5f});
    ball->AddComponent<MeshFilter>()->mesh = Mesh::Sphere(0.5f);
    auto* br = ball->AddComponent<MeshRenderer>();
    br->SetSharedMaterial(Material::Create("Shaders/Lit"));
    br->material()->SetColor("_Color", Color(1, 1, 1, 1));
    br->material()->SetColor("_EmissionColor", Color(0.2f, 0.6f, 1.0f, 0.5f));
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->startColor = Color::FromBytes(0x00, 0xE5, 0xFF);
    trail->time = 2;
    auto* fx = GameObject::Create("Burst");
    fx->transform()->SetPosition({2, 0.5f, 3});
    fx->transform()->SetEulerAngles({-90, 0, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->startColor = Color::FromBytes(0xFF, 0x3D, 0x8B);
    ps->startLifetime = {1, 1.5f};
    ps->startSpeed = {2, 4};
    ps->startSize = {0.3f, 0.6f};
    ps->gravityModifier = 0.3f;
    ps->rateOverTime = 0;
    ps->bursts.push_back({0, 60});
    ps->useColorOverLifetime = true;
    ps->colorOverLifetime = Gradient::TwoColors(Color::White(), Color(1, 1, 1, 0));
    ps->Play();
    auto* label = GameObject::Create("Label");
    label->transform()->SetPosition({0, 3, 8});
    auto* text = label->AddComponent<TextMesh>();
    text->SetText("PERFECT ×3 完美");
    text->color = Color::FromBytes(0xFF, 0xC8, 0x3D);
    // Move the ball along to lay a trail, simulating the burst as frames go by.
    for (int f = 0; f < 40; ++f) {
        ball->transform()->SetPosition({std::sin(f * 0.15f) * 1.5f, 1.2f, 1.5f + f * 0.12f});
        Time::Advance(1.0f / 60, f / 60.0);
        ps->Simulate(1.0f / 60);
        trail->LateUpdate();
    }
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_GT(trail->positionCount(), 5);
    Image img = Render(360, 780);
    Renderer::WritePng(::testing::TempDir() + "render_showcase_" + std::to_string(::getpid()) + ".png", img.w, img.h,
                       img.px, nullptr);
}

}  // namespace engine::test

namespace engine::test {

TEST_F(RenderTest, TextMeshDrawsItsCoverageInItsColourAndKeepsNoCopyOnceUploaded) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -5});
    camGo->AddComponent<Camera>()->backgroundColor = Color(0, 0, 0, 1);
    auto* text = GameObject::Create("Label")->AddComponent<TextMesh>();
    text->characterSize = 2;
    text->SetText("WWW");
    text->color = Color(1, 0.5f, 0, 1);
    ASSERT_NE(text->coverage(), nullptr);
    int inkedBefore = 0;
    for (int y = 0; y < text->coverage()->height; ++y)
        for (int x = 0; x < text->coverage()->width; ++x) inkedBefore += text->coverage()->Channel(x, y, 3) > 128;
    Image img = Render(160, 160);
    // Full coverage draws the text's colour itself: the one-byte raster samples as white.
    int full = 0, wrong = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const unsigned char* p = img.At(x, y);
            if (p[0] > 240) full += std::abs(p[1] - 128) <= 6 && p[2] < 8;
            if (p[2] > 8 || p[1] > p[0]) ++wrong;
        }
    EXPECT_GT(full, 20);
    EXPECT_EQ(wrong, 0);
    // Once on the GPU the raster holds no pixels; reading them rasterises the same text again.
    EXPECT_FALSE(text->coverage()->hasPixels());
    int inkedAfter = 0;
    for (int y = 0; y < text->coverage()->height; ++y)
        for (int x = 0; x < text->coverage()->width; ++x) inkedAfter += text->coverage()->Channel(x, y, 3) > 128;
    EXPECT_EQ(inkedAfter, inkedBefore);
    EXPECT_GT(inkedAfter, 50);
}

TEST_F(RenderTest, CamerasDrawTheirLayersInDepthOrderAndSkipWhatTheyCannotSee) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -5});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    cam->cullingMask = 1u << 0;
    auto mat = Material::Create("Shaders/Unlit");
    auto box = [&](Vector3 pos, Color c, int layer) {
        auto* go = GameObject::Create("B");
        go->SetLayer(layer);
        go->transform()->SetPosition(pos);
        go->AddComponent<MeshFilter>()->mesh = Mesh::Box({1, 1, 1});
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(mat);
        MaterialPropertyBlock b;
        b.SetColor("_Color", c);
        r->SetPropertyBlock(b);
        return go;
    };
    box({0, 0, 0}, Color(1, 0, 0, 1), 0);     // seen
    box({0, 0, -10}, Color(0, 1, 0, 1), 0);   // behind the camera
    box({40, 0, 0}, Color(0, 1, 0, 1), 0);    // far off to the side
    box({0, 0, 2000}, Color(0, 1, 0, 1), 0);  // beyond the far plane
    box({0.7f, 0, 0}, Color(0, 0, 1, 1), 8);  // another layer: not this camera's
    Image img = Render(90, 195);
    EXPECT_EQ(Renderer::Get().stats().drawCalls, 1);
    EXPECT_EQ(img.At(45, 97)[0], 255);
    EXPECT_EQ(img.At(58, 97)[2], 0);

    // A second camera of higher depth draws layer 8 over the first one's picture after
    // clearing only depth.
    auto* overlay = GameObject::Create("Overlay");
    overlay->transform()->SetPosition({0, 0, -5});
    auto* cam2 = overlay->AddComponent<Camera>();
    cam2->depth = 1;
    cam2->clearFlags = CameraClear::Depth;
    cam2->cullingMask = 1u << 8;
    img = Render(90, 195);
    EXPECT_EQ(Renderer::Get().stats().cameras, 2);
    EXPECT_EQ(img.At(58, 97)[2], 255);  // the blue box, in front of nothing it would hide
    EXPECT_EQ(img.At(40, 97)[0], 255);  // red still there where blue does not reach
    cam2->depth = -1;                   // now it draws first and the red camera clears it away
    img = Render(90, 195);
    EXPECT_EQ(img.At(58, 97)[2], 0);
}

}  // namespace engine::test

namespace engine::test {

// What a particle clipped to a scrolling list relies on: the particle shader discards
// fragments outside the world rectangle "_ClipRect" while "_UseClipRect" is 1.
TEST_F(RenderTest, ParticleShaderHonoursTheWorldClipRect) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    cam->orthographic = true;
    cam->orthographicSize = 5;  // 10 x 10 world units over the target
    auto* fx = GameObject::Create("FX");
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->shape = ParticleShape::Point;
    ps->startSpeed = 0;
    ps->startSize = 8;
    ps->startLifetime = 10;
    ps->startColor = Color(1, 1, 1, 1);
    ps->rateOverTime = 0;
    ps->Emit(1);
    Material* m = ps->material();
    m->SetFloat("_UseTexture", 1);  // a full white square instead of the soft dot
    m->SetTexture("_MainTex", Texture::White());
    m->SetColor("_TintColor", Color(0.5f, 0.5f, 0.5f, 1));

    Image img = Render(100, 100);
    EXPECT_GT(img.At(25, 50)[0], 250);
    EXPECT_GT(img.At(75, 50)[0], 250);

    m->SetVector("_ClipRect", {-5, -5, 0, 5});  // the left half of the view
    m->SetFloat("_UseClipRect", 1);
    img = Render(100, 100);
    EXPECT_GT(img.At(25, 50)[0], 250);
    EXPECT_EQ(img.At(75, 50)[0], 0);
    m->SetFloat("_UseClipRect", 0);
    img = Render(100, 100);
    EXPECT_GT(img.At(75, 50)[0], 250);
    // The shared default material was not touched by this renderer's copy.
    EXPECT_FALSE(ParticleSystem::DefaultMaterial(true)->HasProperty("_ClipRect"));
}

}  // namespace engine::test

namespace engine::test {

// A skybox camera's gradient fills only what the opaque scenery leaves open, under the
// far-plane quads of queue AlphaTest (which write no depth) and under transparent renderers.
TEST_F(RenderTest, SkyboxGradientFillsWhatTheSceneLeavesOpenBeneathLaterQueues) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -5});
    auto* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClear::Skybox;
    cam->skyTop = Color(1, 0, 0, 1);
    cam->skyBottom = Color(0, 0, 1, 1);
    auto box = [&](Vector3 pos, Vector3 size, Color c, int queue, BlendMode blend) {
        auto* go = GameObject::Create("B");
        go->transform()->SetPosition(pos);
        go->AddComponent<MeshFilter>()->mesh = Mesh::Box(size);
        auto m = Material::Create("Shaders/Unlit");
        m->renderQueue = queue;
        m->blend = blend;
        m->zWrite = queue < RenderQueue::AlphaTest;
        m->SetColor("_Color", c);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    };
    box({0, 0, 0}, {1, 1, 1}, Color(0, 1, 0, 1), RenderQueue::Geometry, BlendMode::Opaque);
    box({-1.2f, 2.2f, 0}, {0.6f, 0.6f, 0.1f}, Color(1, 1, 1, 1), RenderQueue::AlphaTest, BlendMode::Opaque);
    box({1.2f, -2.2f, 0}, {0.6f, 0.6f, 0.1f}, Color(0, 1, 0, 1), RenderQueue::Transparent, BlendMode::Additive);
    Image img = Render(90, 195);
    auto near = [](const unsigned char* p, int r, int g, int b) {
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    };
    const unsigned char* top = img.At(45, 0);
    const unsigned char* bottom = img.At(45, 194);
    EXPECT_TRUE(near(top, 255, 0, 0)) << int(top[0]) << "," << int(top[1]) << "," << int(top[2]);
    EXPECT_TRUE(near(bottom, 0, 0, 255)) << int(bottom[0]) << "," << int(bottom[1]) << "," << int(bottom[2]);
    const unsigned char* mid = img.At(5, 97);
    EXPECT_NEAR(mid[0], 128, 12);
    EXPECT_NEAR(mid[2], 128, 12);
    EXPECT_TRUE(near(img.At(45, 97), 0, 255, 0));  // the opaque box
    // The queue-AlphaTest quad (upper left) stays white over the gradient; the additive one
    // (lower right) adds its green to the gradient's blue instead of to black.
    int white = 0, blended = 0;
    for (int y = 0; y < 195; ++y)
        for (int x = 0; x < 90; ++x) {
            const unsigned char* p = img.At(x, y);
            if (x < 45 && y < 97 && near(p, 255, 255, 255)) ++white;
            if (x >= 45 && y >= 97 && p[1] > 200 && p[2] > 100 && p[0] < 40) ++blended;
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(blended, 20);
}

// With nothing drawn before it (a screen of 2D only) the sky is painted as a 2D quad: the
// same gradient, pixel for pixel, as the depth-tested sky behind scenery, with what follows
// it in the camera still drawn over it.
TEST_F(RenderTest, ASkyWithNothingInFrontIsTheSameGradientAndStaysBehind) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -5});
    auto* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClear::Skybox;
    cam->skyTop = Color::FromBytes(0x0B, 0x0A, 0x1A);
    cam->skyBottom = Color::FromBytes(0xFF, 0x80, 0x40);
    auto box = [&](Vector3 pos, Vector3 size, Color c, int queue) {
        auto* go = GameObject::Create("B");
        go->transform()->SetPosition(pos);
        go->AddComponent<MeshFilter>()->mesh = Mesh::Box(size);
        auto m = Material::Create("Shaders/Unlit");
        m->renderQueue = queue;
        m->zWrite = queue < RenderQueue::AlphaTest;
        m->SetColor("_Color", c);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    };
    box({-1.2f, 2.2f, 0}, {0.6f, 0.6f, 0.1f}, Color(1, 1, 1, 1), RenderQueue::AlphaTest);
    const Image alone = Render(90, 195);
    box({1.0f, -2.0f, 0}, {0.5f, 0.5f, 0.5f}, Color(0, 1, 0, 1), RenderQueue::Geometry);  // lower right
    const Image behind = Render(90, 195);
    int differing = 0;
    for (int y = 0; y < 195; ++y)
        for (int x = 45; x < 60; ++x)  // a band the boxes leave open
            for (int ch = 0; ch < 3; ++ch) differing += alone.At(x, y)[ch] != behind.At(x, y)[ch];
    EXPECT_EQ(differing, 0);
    int green = 0;
    for (int y = 97; y < 195; ++y)
        for (int x = 60; x < 90; ++x) green += behind.At(x, y)[1] == 255 && behind.At(x, y)[0] == 0;
    EXPECT_GT(green, 20) << "the opaque box is in view, so the second sky is the depth-tested one";
    EXPECT_NEAR(alone.At(50, 0)[0], 0x0B, 2);  // the top colour at the top
    EXPECT_NEAR(alone.At(50, 194)[0], 0xFF, 2);
    int white = 0;
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 45; ++x) white += alone.At(x, y)[0] == 255 && alone.At(x, y)[1] == 255;
    EXPECT_GT(white, 20) << "the quad after the sky is drawn over it";
}

}  // namespace engine::test

namespace engine::test {

TEST(TextMeshFaces, TextWithoutCjkUsesTheUiFaceAndCjkTextItsOwn) {
    Text::SetDefaultLanguage("en");
    FontFace* ui = FontLibrary::Get().Resolve("", ScriptForLanguage("", "Score", "en"));
    ASSERT_NE(ui, nullptr);
    const int faces = FontLibrary::Get().openFaces();
    TextMesh latin;
    latin.fontFace = 0;  // the Japanese face, asked for by the template
    for (const char* t : {"x3", "+50 PERFECT", "Привет ×2"}) {
        latin.SetText(t);
        ASSERT_NE(latin.texture(), nullptr) << t;
    }
    EXPECT_EQ(FontLibrary::Get().openFaces(), faces) << "Latin and Cyrillic draw alike in every face";
    // The faces stay open for the process: another test may have opened the Japanese face
    // already. Whether or not, once the CJK text is drawn, asking for that face opens nothing.
    TextMesh cjk;
    cjk.fontFace = 0;
    cjk.SetText("完美 x3");
    ASSERT_NE(cjk.texture(), nullptr);
    const int afterCjk = FontLibrary::Get().openFaces();
    EXPECT_LE(afterCjk, faces + 1);
    FontFace* japanese = FontLibrary::Get().Resolve("", ScriptForLanguage("ja", "完美", "en"));
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->index(), 0);
    EXPECT_EQ(FontLibrary::Get().openFaces(), afterCjk) << "CJK text keeps its face";
}

}  // namespace engine::test

namespace engine::test {

// Additive draws that write no depth commute, so the ones that draw alike (one shader,
// state and values, also from separate copies of a material) are drawn as one; an
// alpha-blended draw between them keeps them apart, and so do other property values. The
// saturated sums are the same either way.
TEST_F(RenderTest, AlikeAdditiveDrawsBecomeOneDrawWithTheSamePixels) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -5});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    auto make = [](Color c, BlendMode blend) {
        auto m = Material::Create("Shaders/Unlit");
        m->renderQueue = RenderQueue::Transparent;
        m->blend = blend;
        m->zWrite = false;
        m->cull = CullMode::Off;
        m->SetColor("_Color", c);
        return m;
    };
    auto red = make(Color(0.6f, 0, 0, 1), BlendMode::Additive);
    auto quad = [&](float x, float z, const std::shared_ptr<Material>& m) {
        auto* go = GameObject::Create("Q");
        go->transform()->SetPosition({x, 0, z});
        go->AddComponent<MeshFilter>()->mesh = Mesh::Quad({2, 2});
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return go;
    };
    // Back to front: the left red quad, what lies between, the right red quad (a copy of
    // the material, as prefab instances have).
    quad(-0.5f, 0.2f, red);
    auto* green = quad(0, 0.15f, make(Color(0, 0.5f, 0, 1), BlendMode::Additive));
    auto* veil = quad(0, 0.1f, make(Color(0, 0, 1, 0.5f), BlendMode::Alpha));
    auto* right = quad(0.5f, 0, red->Clone());
    const int l = 45 - 25, c = 45, r = 45 + 25, y = 97;  // left quad only; both; right only

    struct Case {
        const char* what;
        bool green, veil, blueBlock;
        int draws;
        int centre[3];
    };
    const Case cases[] = {
        {"two alike", false, false, false, 1, {255, 0, 0}},  // 0.6 + 0.6 saturates
        {"another additive between", true, false, false, 2, {255, 128, 0}},
        {"alpha between", false, true, false, 3, {229, 0, 128}},  // 0.6 halved by the veil, + 0.6
        {"other block values", false, false, true, 2, {153, 0, 102}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        green->SetActive(k.green);
        veil->SetActive(k.veil);
        MaterialPropertyBlock block;
        if (k.blueBlock) block.SetColor("_Color", Color(0, 0, 0.4f, 1));
        right->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
        Image img = Render(90, 195);
        EXPECT_EQ(Renderer::Get().stats().drawCalls, k.draws);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(img.At(c, y)[ch], k.centre[ch], 1) << "channel " << ch;
        EXPECT_NEAR(img.At(l, y)[0], k.veil ? 77 : 153, 1);
        EXPECT_NEAR(img.At(r, y)[0], k.blueBlock ? 0 : 153, 1);
    }
}

}  // namespace engine::test
