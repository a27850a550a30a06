/*
 * Builds game objects from JSON templates with TemplateLoader::Build and checks the render
 * components that come out: the parsed values, the sharing of equal meshes and the error text for
 * bad input. The last test drives TextMesh directly and reads its coverage raster. The tests run
 * on the RenderTest fixture, which registers the engine components before a template needs them
 * and clears the scene afterwards, so the objects built here are not destroyed one by one. No test
 * calls Render; the checks read component state.
 */
#include <tuple>

#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Bitmap.h"

namespace engine::test {

TEST_F(RenderTest, TemplatesBuildEveryRenderComponent) {
    // The root carries the mesh, material and trail; the other components sit on children, so one
    // build also covers nested nodes. Malformed JSON would throw here, before the loader is
    // reached.
    const auto j = nlohmann::json::parse(R"({
      "name": "Tile",
      "components": [
        {"type": "MeshFilter", "mesh": "roundedBox", "size": [2.2, 0.4, 2.5], "radius": 0.1},
        {"type": "MeshRenderer", "material": {"shader": "Lit", "properties": {"_Color": "#7C4DFF"}},
         "color": "#00E5FF"},
        {"type": "TrailRenderer", "time": 0.3, "startWidth": 0.4, "startColor": "#00E5FF"}
      ],
      "children": [
        {"name": "Boom", "components": [{"type": "ParticleSystem", "loop": false, "rate": 0,
          "bursts": [[0, 20]], "lifetime": [0.4, 0.8], "speed": 3, "color": "#FF3D8B", "shape": "sphere",
          "colorOverLifetime": ["#FFFFFF", "#FFFFFF00"], "additive": true}]},
        {"name": "Label", "components": [{"type": "TextMesh", "text": "x3", "anchor": "lower-center"}]},
        {"name": "Sun", "components": [{"type": "Light", "intensity": 0.8}]},
        {"name": "Cam", "components": [{"type": "Camera", "rect": [0, 0, 1, 0.5], "skyTop": "#000000"}]}
      ]})");
    std::string error;
    GameObject* go = TemplateLoader::Build(j, "test", nullptr, &error);
    ASSERT_NE(go, nullptr) << error;
    auto* mf = go->GetComponent<MeshFilter>();
    ASSERT_NE(mf, nullptr);
    Vector3 mn, mx;
    mf->mesh->Bounds(mn, mx);
    // The rounding stays inside "size": the x extent is 2.2, not 2.2 plus a radius of 0.1 on
    // either side.
    EXPECT_NEAR(mx.x - mn.x, 2.2f, 1e-4f);
    auto* mr = go->GetComponent<MeshRenderer>();
    // The two colours differ on purpose: the one under "properties" belongs to the shared
    // material, while the component's own "color" goes to the property block and leaves the
    // material as it was.
    EXPECT_EQ(mr->sharedMaterial()->GetColor("_Color"), Color::FromBytes(0x7C, 0x4D, 0xFF));
    EXPECT_EQ(mr->propertyBlock()->GetColor("_Color"), Color::FromBytes(0x00, 0xE5, 0xFF));
    auto* ps = go->transform()->Find("Boom")->gameObject()->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bursts.size(), 1u);
    // A pair such as [0.4, 0.8] becomes a range whose second number is the maximum.
    EXPECT_EQ(ps->startLifetime.max, 0.8f);
    EXPECT_TRUE(ps->useColorOverLifetime);
    EXPECT_EQ(ps->sharedMaterial()->blend, BlendMode::Additive);
    EXPECT_EQ(go->transform()->Find("Label")->gameObject()->GetComponent<TextMesh>()->anchor, TextAnchor::LowerCenter);
    // The fourth number of "rect" is the height; 0.5 is exact in binary, so plain equality is
    // enough.
    EXPECT_EQ(go->transform()->Find("Cam")->gameObject()->GetComponent<Camera>()->rect.height, 0.5f);
}

// Instances of templates with the same mesh parameters share one mesh; any other value of
// any parameter gives its own.
TEST_F(RenderTest, TemplateMeshesOfTheSameSizeAreShared) {
    // Returns the mesh of a one-component template, or null if the build fails. ASSERT macros
    // return without a value, so a lambda with a result has to use EXPECT and handle null itself.
    auto meshOf = [](const char* filter) {
        const auto j = nlohmann::json::parse(std::string(R"({"name": "T", "components": [)") + filter + "]}");
        std::string error;
        GameObject* go = TemplateLoader::Build(j, "test", nullptr, &error);
        EXPECT_NE(go, nullptr) << error;
        return go ? go->GetComponent<MeshFilter>()->mesh : nullptr;
    };
    const char* tile = R"({"type": "MeshFilter", "mesh": "roundedBox", "size": [2.2, 1, 4.6], "radius": 0.05,
                           "segments": 3})";
    const auto a = meshOf(tile);
    // Stop on null, since two failed builds would also compare equal below.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(meshOf(tile), a);
    // The first three variants change one value each (depth 4.6 to 4.7, radius 0.05 to 0.06,
    // segments 3 to 2); the fourth keeps the size but changes the shape.
    for (const char* other : {
             R"({"type": "MeshFilter", "mesh": "roundedBox", "size": [2.2, 1, 4.7], "radius": 0.05, "segments": 3})",
             R"({"type": "MeshFilter", "mesh": "roundedBox", "size": [2.2, 1, 4.6], "radius": 0.06, "segments": 3})",
             R"({"type": "MeshFilter", "mesh": "roundedBox", "size": [2.2, 1, 4.6], "radius": 0.05, "segments": 2})",
             R"({"type": "MeshFilter", "mesh": "box", "size": [2.2, 1, 4.6]})",
         })
        EXPECT_NE(meshOf(other), a) << other;
    const char* quad = R"({"type": "MeshFilter", "mesh": "quad", "size": [3, 2]})";
    EXPECT_EQ(meshOf(quad), meshOf(quad));
}

TEST_F(RenderTest, TemplateErrorsNameTheKey) {
    // Each component must be valid JSON, so that the failure comes from the loader and not from
    // the parser. The expected text is only a part of the message.
    const struct {
        const char* component;
        const char* expect;
    } cases[] = {
        {R"({"type": "MeshFilter", "mesh": "cylinder"})", "'mesh' must be"},
        {R"({"type": "MeshFilter", "mesh": "box", "radius": 1})", "unknown key 'radius'"},
        {R"({"type": "MeshRenderer", "material": "Materials/Nothing"})", "no material at Materials/Nothing"},
        {R"({"type": "MeshRenderer", "colour": "#FFFFFF"})", "unknown key 'colour'"},
        {R"({"type": "ParticleSystem", "shape": "torus"})", "'shape' must be"},
        {R"({"type": "ParticleSystem", "bursts": [[0]]})", "'bursts'"},
        {R"({"type": "ParticleSystem", "lifetime": "long"})", "'lifetime' must be"},
        {R"({"type": "TrailRenderer", "width": 1})", "unknown key 'width'"},
        {R"({"type": "TextMesh", "anchor": "middle"})", "'anchor' must be"},
        {R"({"type": "Light", "kind": "spot"})", "'kind' must be directional"},
        {R"({"type": "Camera", "rect": [0, 0, 1]})", "'rect' must be"},
    };
    for (const auto& c : cases) {
        const auto j = nlohmann::json::parse(std::string(R"({"name": "N", "components": [)") + c.component + "]}");
        std::string error;
        // The second argument is the name errors are reported under; the JSON is passed in
        // directly, so no file of that name has to exist.
        GameObject* go = TemplateLoader::Build(j, "Prefabs/Bad", nullptr, &error);
        // These checks don't abort the test, so one wrong message does not hide the cases after
        // it.
        EXPECT_EQ(go, nullptr) << c.component;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.component << " -> " << error;
        EXPECT_NE(error.find("Prefabs/Bad"), std::string::npos) << error;
    }
}

TEST_F(RenderTest, TextMeshRastersCjkAndLatin) {
    auto* go = GameObject::Create("T");
    auto* t = go->AddComponent<TextMesh>();
    t->characterSize = 2;
    t->SetText("Score 完美 Ёж");
    ASSERT_NE(t->texture(), nullptr);
    const int w1 = t->texture()->width();
    EXPECT_GT(w1, 200);
    EXPECT_NEAR(t->size().y, 2.0f, 0.5f);  // one line is characterSize high
    // Some pixels are inked.
    int inked = 0;
    ASSERT_NE(t->coverage(), nullptr);
    // The texture has a single channel, yet the loop below reads the coverage as channel 3, the
    // alpha; values above 128 count as ink.
    EXPECT_EQ(t->texture()->channels(), 1);
    for (int y = 0; y < t->coverage()->height; ++y)
        for (int x = 0; x < t->coverage()->width; ++x) inked += t->coverage()->Channel(x, y, 3) > 128;
    EXPECT_GT(inked, 100);
    t->SetText("Score 完美 Ёж\nsecond line");
    EXPECT_GT(t->texture()->height(), 0);
    // Two lines at characterSize 2 come to about 4 units; the tolerance leaves room for the font's
    // line spacing.
    EXPECT_NEAR(t->size().y, 4.0f, 1.0f);
    // A short line under a long one sits at the side the alignment names.
    auto inkCentreOfLastLine = [&] {
        // Fetched on every call, because the raster has to reflect the alignment set just before.
        const Bitmap& px = *t->coverage();
        const int w = px.width, h = px.height;
        double sum = 0, n = 0;
        // Of two lines, the last quarter of the rows holds only the second, so the long first line
        // does not shift the mean.
        for (int y = h * 3 / 4; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px.Channel(x, y, 3) > 128) sum += x, ++n;
        // The mean x of the ink as a share of the width, 0 at the left and 1 at the right. Without
        // ink it is -1, below every lower bound used here, so an empty raster fails instead of
        // dividing by zero.
        return n > 0 ? sum / n / w : -1.0;
    };
    // One digit under ten is about a tenth of the width, so its centre should fall near 0.05, 0.5
    // or 0.95 for left, centre and right.
    t->SetText("8888888888\n8");
    for (const auto& [align, lo, hi] :
         {std::tuple{TextAlignment::Left, 0.0, 0.2}, std::tuple{TextAlignment::Center, 0.4, 0.6},
          std::tuple{TextAlignment::Right, 0.8, 1.0}}) {
        // Only the field changes, with no new SetText, so the raster must follow the alignment by
        // itself.
        t->alignment = align;
        const double c = inkCentreOfLastLine();
        EXPECT_GE(c, lo) << static_cast<int>(align);
        EXPECT_LE(c, hi) << static_cast<int>(align);
    }
    // Empty text has no texture at all, so callers must expect null.
    t->SetText("");
    EXPECT_EQ(t->texture(), nullptr);
}

}  // namespace engine::test
