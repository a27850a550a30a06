#pragma once
// Text in the 3D world (scores over the track, labels on scenery). The text is rasterised
// with the UI's fonts (FreeType and HarfBuzz; the built-in Noto Sans CJK, so every
// language of the game renders) into a texture
// when it changes, and drawn as an alpha-blended quad in the object's XY plane facing -z.
// `characterSize` is the world height of one line; `fontSize` the raster size in pixels.
// `fontFace` picks the collection's face (0 JP, 1 KR, 2 SC, 3 TC) so CJK punctuation sits
// right for the language shown; every face covers all ten languages.
//
// Template keys: "text", "color", "fontSize", "characterSize", "fontFace", "anchor"
// (upper-left ... lower-right), "alignment" (left, center, right), "material", "sortingOrder".
#include <memory>
#include <string>

#include "engine/core/TextAnchor.h"
#include "engine/render/BaseRenderer.h"
#include "engine/render/Mesh.h"

namespace engine {

class Texture;
struct Bitmap;

enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };

class TextMesh : public BaseRenderer {
public:
    TextMesh();
    ~TextMesh() override;
    const char* TypeName() const override { return "TextMesh"; }

    const std::string& text() const { return text_; }
    void SetText(std::string_view t);
    Color color = Color::White();
    int fontSize = 64;
    float characterSize = 1;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlignment alignment = TextAlignment::Center;
    int fontFace = 0;  // face of the collection: 0 JP, 1 KR, 2 SC, 3 TC

    // World size of the text's quad (after the last rasterisation).
    Vector2 size() const { return size_; }
    // The raster's texture (nullptr for empty text or when no font could be opened): one
    // coverage byte per pixel, sampled as white with that alpha.
    const std::shared_ptr<Texture>& texture();
    // The raster's coverage on the CPU (nullptr with the texture). It gives its pixels up
    // once uploaded; reading a pixel rasterises the text again.
    const std::shared_ptr<Bitmap>& coverage();

    void CollectDraws(const Vector3& cameraPosition, const Matrix4x4& view, std::vector<DrawItem>& out) override;

    static std::shared_ptr<Material> DefaultMaterial();
    static void RegisterComponent();

private:
    void Rebuild();
    std::string text_;
    std::shared_ptr<Bitmap> raster_;
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Material> own_;
    Mesh mesh_;
    Vector2 size_;
    // What the current raster and mesh were made from.
    std::string builtText_;
    int builtSize_ = -1, builtFace_ = -1;
    TextAnchor builtAnchor_ = TextAnchor::MiddleCenter;
    TextAlignment builtAlign_ = TextAlignment::Center;
    float builtCharSize_ = -1;
};

}  // namespace engine
