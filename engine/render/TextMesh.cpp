#include "engine/render/TextMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Bitmap.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
// Whether the text holds a character from U+1000 on (Hangul jamo, kana, Han, Hangul,
// full-width forms and the symbol blocks between), which the collection's faces may draw
// differently.
bool HasCjk(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0xE1) return true;  // lead bytes of U+1000 and above
    return false;
}

// The faces of the built-in collection draw Latin, Greek and Cyrillic letters, digits and
// punctuation alike (same glyphs, advances and metrics); they differ in CJK characters. Text without those
// is drawn with the face UI texts use for it, so the run's scores and labels open no face
// of their own (each face of the collection holds about a megabyte of font tables).
FontFace* FaceFor(int face, std::string_view text) {
    const FontScript script = HasCjk(text) ? static_cast<FontScript>(std::clamp(face, 0, 3))
                                           : ScriptForLanguage("", text, Text::defaultLanguage());
    return FontLibrary::Get().Resolve("", script);
}

// Distance between two baselines at a pixel size.
float LineSkip(const FontFace& f, int pixelSize) {
    return (f.ascender() + f.descender() + f.lineGap()) * static_cast<float>(pixelSize) / f.unitsPerEm();
}

// The text's coverage, one byte per pixel, one line per '\n', lines aligned to each other;
// nullptr for text without visible glyphs. The same text gives the same picture again.
std::shared_ptr<Bitmap> Raster(const std::string& text, int pixelSize, int faceIndex, TextAlignment alignment) {
    FontFace* face = FaceFor(faceIndex, text);
    if (!face) return nullptr;
    const float scale = static_cast<float>(pixelSize) / face->unitsPerEm();
    struct Line {
        const std::vector<ShapedGlyph>* glyphs;
        float width;
    };
    std::vector<Line> lines;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        const auto& g = face->Shape(std::string_view(text).substr(from, to - from), "");
        float w = 0;
        for (const auto& s : g) w += s.advance * scale;
        lines.push_back({&g, w});
        from = to + 1;
    }
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    const float skip = LineSkip(*face, pixelSize);
    const int w = static_cast<int>(std::ceil(widest)) + 2;
    const int h = static_cast<int>(std::ceil(skip * static_cast<float>(lines.size()))) + 2;
    if (widest <= 0 || w > 8192 || h > 8192) return nullptr;
    auto raster = Bitmap::CreateCoverage(w, h);
    std::vector<std::uint8_t>& px = raster->rgba;
    const float ascent = face->ascender() * scale;
    bool any = false;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float pen = 1 + (alignment == TextAlignment::Left    ? 0
                         : alignment == TextAlignment::Right ? widest - l.width
                                                             : (widest - l.width) / 2);
        const float baseline = 1 + ascent + skip * static_cast<float>(li);
        for (const auto& s : *l.glyphs) {
            const GlyphImage* g = face->Glyph(s.glyph, pixelSize);
            if (g && g->page) {
                const int gx = static_cast<int>(std::lround(pen + s.offsetX * scale)) + g->left;
                const int gy = static_cast<int>(std::lround(baseline - s.offsetY * scale)) - g->top;
                for (int y = 0; y < g->height; ++y) {
                    const int ty = gy + y;
                    if (ty < 0 || ty >= h) continue;
                    for (int x = 0; x < g->width; ++x) {
                        const int tx = gx + x;
                        if (tx < 0 || tx >= w) continue;
                        std::uint8_t& dst = px[static_cast<std::size_t>(ty) * w + tx];
                        dst = std::max(dst, g->page->Channel(g->x + x, g->y + y, 3));
                        any = true;
                    }
                }
            }
            pen += s.advance * scale;
        }
    }
    return any ? raster : nullptr;
}

// The raster uploaded as a coverage texture. Once on the GPU the raster gives its pixels up;
// an upload after that (a new context) rasterises the text again.
std::shared_ptr<Texture> Upload(const std::shared_ptr<Bitmap>& raster, const std::string& text, int pixelSize,
                                int faceIndex, TextAlignment alignment) {
    raster->reload = [text, pixelSize, faceIndex, alignment](Bitmap& b) {
        auto again = Raster(text, pixelSize, faceIndex, alignment);
        if (!again || again->width != b.width || again->height != b.height) return false;
        b.rgba = std::move(again->rgba);
        return true;
    };
    std::weak_ptr<Bitmap> weak = raster;
    return Texture::FromSource(
        raster->width, raster->height,
        [weak]() -> const unsigned char* {
            auto b = weak.lock();
            if (!b) return nullptr;
            b->EnsurePixels();
            return b->rgba.data();
        },
        [weak] {
            if (auto b = weak.lock()) b->ReleasePixels();
        },
        1);
}
}  // namespace

TextMesh::TextMesh() { SetSharedMaterial(DefaultMaterial()); }
TextMesh::~TextMesh() = default;

std::shared_ptr<Material> TextMesh::DefaultMaterial() {
    static std::shared_ptr<Material> m;
    if (!m) {
        m = Material::Create("Shaders/Unlit");
        m->name = "Text";
        m->blend = BlendMode::Alpha;
        m->renderQueue = RenderQueue::Transparent;
        m->zWrite = false;
        m->cull = CullMode::Off;
    }
    return m;
}

void TextMesh::SetText(std::string_view t) { text_ = std::string(t); }

const std::shared_ptr<Texture>& TextMesh::texture() {
    Rebuild();
    return texture_;
}

const std::shared_ptr<Bitmap>& TextMesh::coverage() {
    Rebuild();
    return raster_;
}

void TextMesh::Rebuild() {
    const bool rasterChanged =
        text_ != builtText_ || fontSize != builtSize_ || fontFace != builtFace_ || alignment != builtAlign_;
    if (!rasterChanged && anchor == builtAnchor_ && characterSize == builtCharSize_) return;
    if (rasterChanged) {
        texture_.reset();
        raster_.reset();
        if (!text_.empty()) raster_ = Raster(text_, std::max(4, fontSize), fontFace, alignment);
        if (raster_) texture_ = Upload(raster_, text_, std::max(4, fontSize), fontFace, alignment);
    }
    builtText_ = text_;
    builtSize_ = fontSize;
    builtFace_ = fontFace;
    builtAlign_ = alignment;
    builtAnchor_ = anchor;
    builtCharSize_ = characterSize;

    mesh_.vertices.clear();
    mesh_.indices.clear();
    size_ = {};
    if (!texture_) return;
    const FontFace* f = FaceFor(fontFace, text_);
    const float line = f ? LineSkip(*f, std::max(4, fontSize)) : static_cast<float>(fontSize);
    const float k = characterSize / std::max(1.0f, line);
    const float w = static_cast<float>(texture_->width()) * k, h = static_cast<float>(texture_->height()) * k;
    size_ = {w, h};
    const int a = static_cast<int>(anchor);
    const float x0 = (a % 3 == 0) ? 0 : (a % 3 == 1 ? -w / 2 : -w);
    const float y1 = (a / 3 == 0) ? 0 : (a / 3 == 1 ? h / 2 : h);  // top edge
    const Vector3 n{0, 0, -1};
    mesh_.vertices = {{{x0, y1 - h, 0}, n, {0, 1}, Color::White()},
                      {{x0, y1, 0}, n, {0, 0}, Color::White()},
                      {{x0 + w, y1, 0}, n, {1, 0}, Color::White()},
                      {{x0 + w, y1 - h, 0}, n, {1, 1}, Color::White()}};
    mesh_.indices = {0, 1, 2, 0, 2, 3};
    mesh_.MarkChanged();
}

void TextMesh::CollectDraws(const Vector3&, const Matrix4x4&, std::vector<DrawItem>& out) {
    Rebuild();
    if (!texture_ || !sharedMaterial()) return;
    // The raster and colour ride on a private copy of the material so the shared one stays clean.
    if (!own_ || own_->shader != sharedMaterial()->shader) own_ = sharedMaterial()->Clone();
    own_->SetTexture("_MainTex", texture_);
    own_->SetColor("_Color", color);
    out.push_back({&mesh_, transform()->localToWorldMatrix(), own_.get(), 0});
}

void TextMesh::RegisterComponent() {
    ComponentRegistry::Register("TextMesh", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* t = go.AddComponent<TextMesh>();
        t->SetText(p.String("text", ""));
        t->color = p.Colour("color", t->color);
        t->fontSize = p.Int("fontSize", t->fontSize);
        t->characterSize = p.Float("characterSize", t->characterSize);
        t->fontFace = p.Int("fontFace", t->fontFace);
        if (t->fontFace < 0 || t->fontFace > 3) p.Fail("'fontFace' must be 0..3");
        if (p.Has("anchor")) {
            static const char* names[] = {"upper-left",  "upper-center",  "upper-right",
                                          "middle-left", "middle-center", "middle-right",
                                          "lower-left",  "lower-center",  "lower-right"};
            const std::string a = p.String("anchor");
            bool ok = false;
            for (int i = 0; i < 9; ++i)
                if (a == names[i]) {
                    t->anchor = static_cast<TextAnchor>(i);
                    ok = true;
                }
            if (!ok) p.Fail("'anchor' must be upper-left ... lower-right");
        }
        if (p.Has("alignment")) {
            const std::string a = p.String("alignment");
            if (a == "left")
                t->alignment = TextAlignment::Left;
            else if (a == "center")
                t->alignment = TextAlignment::Center;
            else if (a == "right")
                t->alignment = TextAlignment::Right;
            else
                p.Fail("'alignment' must be left, center or right");
        }
        if (p.Has("material")) t->SetSharedMaterial(MaterialFromTemplate(p, "material", "Shaders/Unlit"));
        t->sortingOrder = p.Int("sortingOrder", 0);
        return t;
    });
}

}  // namespace engine
