#include "engine/render/TextMesh.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstring>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"

namespace engine {

const char* TextMesh::kFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

namespace {
TTF_Font* OpenFont(int size, int face) {
    static std::map<std::pair<int, int>, TTF_Font*> fonts;
    static bool failed = false;
    if (auto it = fonts.find({size, face}); it != fonts.end()) return it->second;
    if (failed) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("cannot start SDL2_ttf: ") + TTF_GetError());
        failed = true;
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFontIndex(TextMesh::kFontPath, size, face);
    if (!f) {
        Log::Error(std::string("cannot open the font ") + TextMesh::kFontPath + ": " + TTF_GetError());
        failed = true;
        return nullptr;
    }
    fonts[{size, face}] = f;
    return f;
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

void TextMesh::Rebuild() {
    const bool rasterChanged =
        text_ != builtText_ || fontSize != builtSize_ || fontFace != builtFace_ || alignment != builtAlign_;
    if (!rasterChanged && anchor == builtAnchor_ && characterSize == builtCharSize_) return;
    if (rasterChanged) {
        texture_.reset();
        if (!text_.empty()) {
            if (TTF_Font* f = OpenFont(std::max(4, fontSize), fontFace)) {
                TTF_SetFontWrappedAlign(f, alignment == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                           : alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                               : TTF_WRAPPED_ALIGN_CENTER);
                SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text_.c_str(), SDL_Color{255, 255, 255, 255}, 0);
                if (s) {
                    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
                    SDL_FreeSurface(s);
                    if (rgba) {
                        std::vector<unsigned char> px(static_cast<size_t>(rgba->w) * rgba->h * 4);
                        for (int y = 0; y < rgba->h; ++y)
                            std::memcpy(
                                &px[static_cast<size_t>(y) * rgba->w * 4],
                                static_cast<unsigned char*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                                static_cast<size_t>(rgba->w) * 4);
                        texture_ = Texture::FromRGBA(rgba->w, rgba->h, px.data());
                        SDL_FreeSurface(rgba);
                    }
                } else {
                    Log::Warning(std::string("cannot render text: ") + TTF_GetError());
                }
            }
        }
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
    TTF_Font* f = OpenFont(std::max(4, fontSize), fontFace);
    const float line = f ? static_cast<float>(TTF_FontLineSkip(f)) : static_cast<float>(fontSize);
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
