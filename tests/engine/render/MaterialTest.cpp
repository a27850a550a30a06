#include <algorithm>
#include <filesystem>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"

namespace engine::test {

TEST(Material, PropertiesConvertAndBlocksOverrideWithoutTouchingTheSharedMaterial) {
    auto shared = std::make_shared<Material>();
    shared->SetInt("_IsHit", 1);
    shared->SetFloat("_Switch", 0.25f);
    shared->SetVector("_ClipRect", {1, 2, 3, 4});
    EXPECT_EQ(shared->GetFloat("_IsHit"), 1.0f);  // int read as float
    EXPECT_EQ(shared->GetInt("_Switch"), 0);      // float read as int
    EXPECT_EQ(shared->GetColor("_ClipRect"), Color(1, 2, 3, 4));
    EXPECT_EQ(shared->GetFloat("_Missing", 7), 7.0f);
    EXPECT_EQ(shared->GetTexture("_IsHit"), nullptr);

    auto* go = GameObject::Create("Tile");
    auto* a = go->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("Tile2")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    // Asking for `material` copies it: later changes stay on that renderer.
    a->material()->SetFloat("_Switch", 1);
    EXPECT_EQ(shared->GetFloat("_Switch"), 0.25f);
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_NE(a->sharedMaterial(), shared);
    EXPECT_EQ(a->material(), a->material());  // copied once

    MaterialPropertyBlock block;
    EXPECT_EQ(b->propertyBlock(), nullptr);
    block.SetColor("_Color", Color(1, 0, 0, 1));
    block.SetInt("_IsHit", 2);
    b->SetPropertyBlock(block);
    MaterialPropertyBlock read;
    b->GetPropertyBlock(read);
    EXPECT_EQ(read.GetInt("_IsHit"), 2);
    EXPECT_EQ(shared->GetInt("_IsHit"), 1);
    b->SetPropertyBlock(MaterialPropertyBlock{});
    EXPECT_EQ(b->propertyBlock(), nullptr);
    Scene::Get().Clear();
}

TEST(Material, JsonFormReportsBadKeysAndValues) {
    Resources::SetRoot(AssetsDir());
    std::string error;
    auto m = Material::FromJson(nlohmann::json::parse(R"({"shader": "Lit", "blend": "additive",
        "properties": {"_Color": "#FF3D8B", "_IsHit": {"int": 2}, "_Glow": 0.5, "_ClipRect": [0, 1, 2, 3]}})"),
                                "test", &error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_TRUE(m->transparent());  // blended materials default to the transparent queue
    EXPECT_FALSE(m->zWrite);
    EXPECT_EQ(m->GetColor("_Color"), Color::FromBytes(0xFF, 0x3D, 0x8B));
    EXPECT_EQ(std::get<int>(m->values().at("_IsHit")), 2);
    EXPECT_EQ(m->GetVector("_ClipRect"), Vector4(0, 1, 2, 3));

    const struct {
        const char* json;
        const char* expect;
    } bad[] = {
        {R"({"blend": "alpha"})", "needs \"shader\""},
        {R"({"shader": "NoSuchShader"})", "no shader Shaders/NoSuchShader"},
        {R"({"shader": "Lit", "blend": "screen"})", "'blend'"},
        {R"({"shader": "Lit", "colour": "#FFFFFF"})", "unknown or bad material key 'colour'"},
        {R"({"shader": "Lit", "properties": {"_Color": [1, "x", 0, 1]}})", "property '_Color'"},
        {R"({"shader": "Lit", "properties": {"_MainTex": "Textures/none"}})", "property '_MainTex'"},
    };
    for (const auto& c : bad) {
        error.clear();
        EXPECT_EQ(Material::FromJson(nlohmann::json::parse(c.json), "Materials/X", &error), nullptr) << c.json;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_EQ(error.rfind("Materials/X", 0), 0u) << error;
    }
}

TEST_F(RenderTest, PropertyBlocksColourEachRendererAndDoNotLeakToTheNext) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    cam->orthographic = true;
    cam->orthographicSize = 2;
    // Unlit, so the read-back colour is exactly the property colour.
    auto mat = Material::Create("Shaders/Unlit");
    mat->SetColor("_Color", Color(0, 0, 1, 1));
    auto mesh = Mesh::Quad({1.8f, 3.8f});
    for (int i = 0; i < 3; ++i) {
        auto* go = GameObject::Create("Q");
        go->transform()->SetPosition({-1.5f + 1.5f * i, 0, 0});
        go->AddComponent<MeshFilter>()->mesh = mesh;
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetSharedMaterial(mat);
        if (i == 0) {
            MaterialPropertyBlock b;
            b.SetColor("_Color", Color(1, 0, 0, 1));
            b.SetColor("_TintColor", Color(1, 1, 0, 1));  // a property the material does not set
            mr->SetPropertyBlock(b);
        }
    }
    // 3 x 4 world units over 120 x 160 pixels: quads centred at x = 15, 60, 105.
    Image img = Render(120, 160);
    const unsigned char* left = img.At(15, 80);
    const unsigned char* mid = img.At(60, 80);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(left[2], 0);  // red x yellow tint
    EXPECT_EQ(mid[0], 0);
    EXPECT_EQ(mid[1], 0);
    EXPECT_EQ(mid[2], 255);  // the shared blue, with the default white tint again
}

// A variant property picks a program compiled with the property as a constant: each quad
// shows the colour of its own value (block over material over the default), out-of-range
// values are clamped, and a variant whose uniform is not declared fails to draw with a
// logged error instead of drawing with a wrong program.
TEST_F(RenderTest, VariantPropertiesPickTheirOwnProgramPerRenderer) {
    const char* source = R"(//@default _Mode 1
//@variant _Mode 0 2
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
void main() { gl_Position = u_ViewProj * (u_Model * vec4(a_Position, 1.0)); }
#endif
#ifdef FRAGMENT
uniform float _Mode;
uniform vec4 _Color;
out vec4 o_Color;
void main() {
    int m = int(_Mode + 0.5);
    o_Color = m == 0 ? vec4(1, 0, 0, 1) : m == 1 ? vec4(0, 1, 0, 1) : vec4(0, 0, _Color.b, 1);
}
#endif
)";
    auto shader = Shader::FromSource("VariantTest", source);
    ASSERT_EQ(shader->variantProperties().size(), 1u);
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    cam->orthographic = true;
    cam->orthographicSize = 2;
    auto plain = std::make_shared<Material>();
    plain->shader = shader;
    auto two = std::make_shared<Material>();
    two->shader = shader;
    two->SetInt("_Mode", 2);
    two->SetColor("_Color", Color(1, 1, 1, 1));
    auto mesh = Mesh::Quad({0.9f, 3.8f});
    struct Case {
        std::shared_ptr<Material> material;
        float block;  // < -100: no block
        Color expect;
    } cases[] = {
        {plain, -1000, Color(0, 1, 0, 1)},  // the default
        {plain, 0, Color(1, 0, 0, 1)},      // the block
        {two, -1000, Color(0, 0, 1, 1)},    // the material, its other uniforms still set
        {two, 9, Color(0, 0, 1, 1)},        // clamped to the range
        {plain, -7, Color(1, 0, 0, 1)},
    };
    for (int i = 0; i < 5; ++i) {
        auto* go = GameObject::Create("Q");
        go->transform()->SetPosition({-2.4f + 1.2f * static_cast<float>(i), 0, 0});
        go->AddComponent<MeshFilter>()->mesh = mesh;
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetSharedMaterial(cases[i].material);
        if (cases[i].block > -100) {
            MaterialPropertyBlock b;
            b.SetFloat("_Mode", cases[i].block);
            mr->SetPropertyBlock(b);
        }
    }
    // 6 x 4 world units over 240 x 160 pixels: quads centred at x = 24, 72, ..., 216.
    Image img = Render(240, 160);
    for (int i = 0; i < 5; ++i) {
        const unsigned char* p = img.At(24 + 48 * i, 80);
        const Color& e = cases[i].expect;
        EXPECT_EQ(p[0], e.r * 255) << "quad " << i;
        EXPECT_EQ(p[1], e.g * 255) << "quad " << i;
        EXPECT_EQ(p[2], e.b * 255) << "quad " << i;
    }

    Scene::Get().Clear();
    auto undeclared = std::make_shared<Material>();
    undeclared->shader = Shader::FromSource("VariantUndeclared", std::string("//@variant _Other 0 1\n") + source);
    camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -10});
    cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    cam->orthographic = true;
    cam->orthographicSize = 2;
    auto* go = GameObject::Create("Q");
    go->AddComponent<MeshFilter>()->mesh = mesh;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(undeclared);
    LogCapture log;
    img = Render(240, 160);
    EXPECT_EQ(img.At(120, 80)[1], 0);
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "shader VariantUndeclared does not compile: the variant property _Other is not declared as a "
                        "float or int uniform"));
}

// Every built-in shader compiles, in each of its variants (a theme's variant is otherwise
// first compiled when a run reaches that theme).
TEST_F(RenderTest, EveryBuiltInShaderCompilesInEveryVariant) {
    std::string error;
    ASSERT_TRUE(Window::EnsureContext(&error)) << error;
    int shaders = 0;
    for (const auto& f : std::filesystem::directory_iterator(AssetsDir() + "/Shaders")) {
        if (f.path().extension() != ".glsl") continue;
        auto shader = Shader::Find("Shaders/" + f.path().stem().string());
        ASSERT_NE(shader, nullptr) << f.path();
        int count = 1;
        for (const auto& v : shader->variantProperties()) count *= v.max - v.min + 1;
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(shader->Use(i)) << shader->name() << " variant " << i << ": " << shader->compileError();
        ++shaders;
    }
    EXPECT_GE(shaders, 9);
}

TEST(Texture, FromRgbaUpdateAndDecode) {
    EXPECT_EQ(Texture::FromRGBA(0, 4, nullptr), nullptr);
    const unsigned char px[8] = {255, 0, 0, 255, 0, 255, 0, 128};
    auto t = Texture::FromRGBA(2, 1, px);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->pixels()[7], 128);
    const unsigned char blue[4] = {0, 0, 255, 255};
    t->UpdateRegion(1, 0, 1, 1, blue);
    EXPECT_EQ(t->pixels()[6], 255);
    t->UpdateRegion(1, 0, 2, 1, blue);  // out of bounds: ignored
    EXPECT_EQ(t->pixels()[4], 0);
    // A PNG round trip through the capture writer.
    const std::string path = ::testing::TempDir() + "tex.png";
    ASSERT_TRUE(Renderer::WritePng(path, 2, 1, t->pixels(), nullptr));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::string error;
    auto d = Texture::Decode(bytes.data(), bytes.size(), &error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_EQ(d->pixels(), t->pixels());
    EXPECT_EQ(Texture::Decode(bytes.data(), 10, &error), nullptr);
    EXPECT_FALSE(error.empty());
    Resources::SetRoot(AssetsDir());
    EXPECT_EQ(Texture::Load("Textures/none"), nullptr);
    EXPECT_NE(Texture::LastError().find("Textures/none"), std::string::npos);
}

// A texture made from a source keeps no copy: what it draws is the source's pixels at the
// last upload, read again after Update, and nothing once the source is gone.
TEST_F(RenderTest, TextureFromASourceDrawsTheSourcesCurrentPixels) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    cam->orthographic = true;
    cam->orthographicSize = 2;
    auto owner = std::make_shared<std::vector<unsigned char>>(std::vector<unsigned char>{255, 0, 0, 255});
    std::weak_ptr<std::vector<unsigned char>> weak = owner;
    int reads = 0;
    auto tex = Texture::FromSource(1, 1, [weak, &reads]() -> const unsigned char* {
        ++reads;
        auto p = weak.lock();
        return p ? p->data() : nullptr;
    });
    ASSERT_NE(tex, nullptr);
    EXPECT_TRUE(tex->pixels().empty());
    EXPECT_EQ(Texture::FromSource(1, 1, nullptr), nullptr);
    auto mat = Material::Create("Shaders/Unlit");
    mat->SetTexture("_MainTex", tex);
    auto* go = GameObject::Create("Q");
    go->AddComponent<MeshFilter>()->mesh = Mesh::Quad({3.8f, 3.8f});
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);

    EXPECT_EQ(Render(40, 40).At(20, 20)[0], 255);
    Render(40, 40);
    EXPECT_EQ(reads, 1);  // uploaded once, not every frame
    (*owner)[0] = 0;
    (*owner)[2] = 255;
    EXPECT_EQ(Render(40, 40).At(20, 20)[2], 0);  // not re-read until told
    tex->Update(nullptr);
    const Image blue = Render(40, 40);
    EXPECT_EQ(blue.At(20, 20)[0], 0);
    EXPECT_EQ(blue.At(20, 20)[2], 255);
    EXPECT_EQ(reads, 2);
    owner.reset();
    tex->Update(nullptr);
    Render(40, 40);  // the source is gone: nothing to read, nothing crashes
    EXPECT_EQ(reads, 3);
}

// A texture loaded from a resource drops its CPU pixels once they are on the GPU; what it
// draws, what pixels() gives and a later partial update all still see the resource's
// pixels, read again when needed.
TEST_F(RenderTest, LoadedTextureReleasesItsPixelsAfterUploadAndReadsThemAgain) {
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) /
        ("tex-release-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(root / "Textures");
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(Renderer::WritePng((root / "Textures" / "quad.png").string(), 2, 2, rgba, nullptr));
    Resources::SetRoot(root.string());
    Texture::ClearCache();
    auto tex = Texture::Load("Textures/quad");
    Resources::SetRoot(AssetsDir());
    ASSERT_NE(tex, nullptr) << Texture::LastError();
    EXPECT_TRUE(tex->hasPixels());
    tex->filter = TextureFilter::Nearest;

    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    cam->orthographic = true;
    cam->orthographicSize = 2;
    auto mat = Material::Create("Shaders/Unlit");
    mat->SetTexture("_MainTex", tex);
    auto* go = GameObject::Create("Q");
    go->AddComponent<MeshFilter>()->mesh = Mesh::Quad({4.2f, 4.2f});
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);

    // The four texels land in the four quarters (which way up is the renderer's business:
    // the same before and after the release).
    auto quarters = [&](const Image& img) {
        std::vector<int> q;
        for (auto [x, y] : {std::pair{10, 10}, {30, 10}, {10, 30}, {30, 30}})
            q.push_back(img.At(x, y)[0] / 128 + 2 * (img.At(x, y)[1] / 128) + 4 * (img.At(x, y)[2] / 128));
        return q;
    };
    const auto first = quarters(Render(40, 40));
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 4, 7}));
    EXPECT_FALSE(tex->hasPixels()) << "the CPU copy outlived the upload";
    EXPECT_EQ(tex->pixels(), rgba);  // decoded again from the file

    // A new context uploads again from a fresh read; the copy goes again after it.
    gl::SetContextGeneration(gl::ContextGeneration() + 1);
    EXPECT_EQ(quarters(Render(40, 40)), first);
    EXPECT_FALSE(tex->hasPixels());

    // A partial update keeps the rest of the picture, and the changed texture keeps its
    // pixels from then on (the resource no longer holds them).
    const unsigned char black[4] = {0, 0, 0, 255};
    tex->UpdateRegion(0, 0, 1, 1, black);
    Render(40, 40);
    EXPECT_TRUE(tex->hasPixels());
    std::vector<unsigned char> changed = rgba;
    std::copy(black, black + 4, changed.begin());
    EXPECT_EQ(tex->pixels(), changed);
    Texture::ClearCache();
    std::filesystem::remove_all(root);
}

}  // namespace engine::test

#include "engine/render/PngEncoder.h"

namespace engine::test {

TEST(PngEncoder, RoundTripsGradientsNoiseAndFlatRows) {
    const int w = 67, h = 41;  // odd sizes: no row alignment luck
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            seed = seed * 1103515245u + 12345u;
            if (y < 14) {  // vertical gradient (the "up" filter's case)
                p[0] = static_cast<unsigned char>(y * 9);
                p[1] = 20;
                p[2] = static_cast<unsigned char>(255 - y * 7);
            } else if (y < 28) {  // horizontal ramp ("sub")
                p[0] = p[1] = p[2] = static_cast<unsigned char>(x * 3);
            } else {  // noise ("none")
                p[0] = static_cast<unsigned char>(seed >> 8);
                p[1] = static_cast<unsigned char>(seed >> 16);
                p[2] = static_cast<unsigned char>(seed >> 24);
            }
            p[3] = 255;
        }
    std::vector<unsigned char> png;
    std::string error;
    ASSERT_TRUE(EncodePngRgb(w, h, rgba.data(), png, &error)) << error;
    auto back = Texture::Decode(png.data(), png.size(), &error);
    ASSERT_NE(back, nullptr) << error;
    ASSERT_EQ(back->width(), w);
    ASSERT_EQ(back->height(), h);
    EXPECT_EQ(back->pixels(), rgba);
    EXPECT_FALSE(EncodePngRgb(0, 5, rgba.data(), png, &error));
}

}  // namespace engine::test

namespace engine::test {

TEST_F(RenderTest, TransparentRenderersBlendBackToFrontAfterOpaqueOnes) {
    auto* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    auto glass = Material::Create("Shaders/Unlit");
    glass->blend = BlendMode::Alpha;
    glass->renderQueue = RenderQueue::Transparent;
    glass->zWrite = false;
    auto quad = [&](float z, Color c, std::shared_ptr<Material> m) {
        auto* go = GameObject::Create("Q");
        go->transform()->SetPosition({0, 0, z});
        go->AddComponent<MeshFilter>()->mesh = Mesh::Quad({40, 40});
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(m);
        MaterialPropertyBlock b;
        b.SetColor("_Color", c);
        r->SetPropertyBlock(b);
    };
    // Made near first, far second, the opaque one last: the draw order must not follow that.
    quad(1, Color(0, 0, 1, 0.5f), glass);
    quad(2, Color(1, 0, 0, 0.5f), glass);
    auto solid = Material::Create("Shaders/Unlit");
    quad(5, Color(0, 1, 0, 1), solid);  // behind both
    Image img = Render(40, 40);
    const unsigned char* p = img.At(20, 20);
    // green, then red over it, then blue over that
    EXPECT_NEAR(p[0], 64, 2);
    EXPECT_NEAR(p[1], 64, 2);
    EXPECT_NEAR(p[2], 128, 2);
}

}  // namespace engine::test
