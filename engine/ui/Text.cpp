/*
 * Draws a block of text as quads of glyph images. Layout asks LayoutText for glyph positions and
 * keeps them until the key built by KeyFor changes; Populate then fetches each glyph's image at
 * its on-screen pixel size and places it on the mesh. The preferred sizes run layouts of their own
 * and leave the cached one alone. The default language is shared by all texts, and a serial number
 * in the key makes their layouts follow it.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/Number.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/UIStyles.h"
#include "engine/ui/UITemplates.h"

namespace engine {

namespace {
std::string& DefaultLanguage() {
    static std::string lang = "en";
    return lang;
}
// Raised on each real change of default language. Being part of every layout key, it outdates
// cached layouts without a list of the texts alive.
int languageSerial = 0;
}  // namespace

Text::Text() { raycastTarget = false; }

void Text::SetText(std::string_view t) { text_ = t; }
void Text::SetFont(std::string_view f) { font_ = f; }

void Text::SetDefaultLanguage(std::string_view code) {
    if (DefaultLanguage() == code) return;
    DefaultLanguage() = code;
    ++languageSerial;
}
const std::string& Text::defaultLanguage() { return DefaultLanguage(); }

// Resolved anew on each call, so a change of font, language or content takes effect without any
// reset.
FontFace* Text::Face() {
    return FontLibrary::Get().Resolve(font_, ScriptForLanguage(language, text_, DefaultLanguage()));
}

// Holds whatever the layout depends on. A setting added to Settings must be added here too, or
// changing it would leave the old layout in place. The separator keeps neighbouring strings apart,
// so "ab" + "c" and "a" + "bc" give different keys.
std::string Text::KeyFor(Vector2 e) const {
    std::string k = text_;
    k += '\x1f';
    k += font_ + '\x1f' + language + '\x1f' + std::to_string(languageSerial) + '\x1f' +
         std::to_string(FontLibrary::Get().filesSerial());
    const float nums[] = {fontSize,
                          e.x,
                          e.y,
                          static_cast<float>(alignment),
                          wrap ? 1.f : 0.f,
                          truncate ? 1.f : 0.f,
                          ellipsis ? 1.f : 0.f,
                          bestFit ? 1.f : 0.f,
                          minSize,
                          maxSize,
                          lineSpacing,
                          richText ? 1.f : 0.f,
                          color.r,
                          color.g,
                          color.b,
                          color.a};
    // The raw bytes are compared, so even the smallest change in a number counts.
    k.append(reinterpret_cast<const char*>(nums), sizeof(nums));
    return k;
}

TextSettings Text::Settings(Vector2 extents) {
    TextSettings s;
    s.face = Face();
    s.language = language.empty() ? DefaultLanguage() : language;
    s.fontSize = fontSize;
    s.color = Color::White();  // tags colour relative to white; the graphic colour multiplies
    s.alignment = alignment;
    s.wrap = wrap;
    s.truncate = truncate;
    s.ellipsis = ellipsis;
    s.lineSpacing = lineSpacing;
    s.richText = richText;
    s.bestFit = bestFit;
    s.minSize = minSize;
    s.maxSize = maxSize;
    s.extents = extents;
    return s;
}

// Without a RectTransform the extents are zero. The result is a reference to the member, which the
// next recomputation overwrites.
const TextLayoutResult& Text::Layout() {
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    const Vector2 extents{r.width, r.height};
    std::string key = KeyFor(extents);
    if (key != layoutKey_) {
        layout_ = LayoutText(text_, Settings(extents));
        layoutKey_ = std::move(key);
    }
    return layout_;
}

// The width of the longest line at the set font size, breaking only at newlines. The huge extents
// keep the box from limiting it, and rounding up (100.3 gives 101) keeps a box of that width from
// wrapping the text.
float Text::PreferredWidth() {
    TextSettings s = Settings({1e6f, 1e6f});
    s.wrap = false;
    s.bestFit = false;
    s.truncate = false;
    return std::ceil(LayoutText(text_, s).width);
}

// Uses the rectangle's present width, so that must be final before the height is asked for.
float Text::PreferredHeight() {
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    TextSettings s = Settings({r.width, 1e6f});
    s.bestFit = false;
    s.truncate = false;
    return std::ceil(LayoutText(text_, s).height);
}

void Text::Populate(UIMeshBuilder& mesh) {
    const RectTransform* rt = rectTransform();
    if (!rt || text_.empty()) return;
    const TextLayoutResult& lay = Layout();
    FontFace* face = Face();
    if (!face || lay.glyphs.empty()) return;
    const Rect r = rt->rect();
    // The lower bound keeps the divisions by scale below finite.
    const float scale = std::max(0.01f, mesh.scale());
    const Color base = EffectiveColor();
    const Matrix4x4& m = mesh.matrix();
    // Both off-diagonal terms near zero mean no rotation or shear; only then does moving the pen
    // to whole pixels make sense.
    const bool axisAligned = std::fabs(m.m[1]) < 1e-5f && std::fabs(m.m[4]) < 1e-5f;

    // Glyph 0 is the face's box for a character it lacks.
    const bool hideMissing = FontLibrary::Get().awaitingFiles();
    // Adds the whole text once, moved by `offset`. With `fixed` null the glyphs keep their own
    // colours times the graphic's.
    auto emit = [&](Vector2 offset, const Color* fixed) {
        for (const LaidGlyph& g : lay.glyphs) {
            if (hideMissing && g.glyph == 0) continue;
            // Size 34 at scale 1.5 asks for a 51 pixel image. The image's measures are therefore
            // in screen pixels and are divided by scale to get back to local units.
            const int px = static_cast<int>(std::lround(g.size * scale));
            const GlyphImage* img = face->Glyph(g.glyph, px);
            if (!img || !img->page) continue;
            const GlyphImage gi = *img;  // the cache may move while later glyphs are added
            // Pen position in local space (y up from the rectangle's top-left).
            float lx = r.xMin() + g.x + offset.x;
            // Layout measures y downwards from the top, local space upwards, hence the
            // subtraction.
            float ly = r.yMax() - g.y + offset.y;
            if (axisAligned) {
                // Snap the pen to a whole screen pixel so glyphs stay crisp.
                const Vector3 s = m.MultiplyPoint3x4({lx, ly, 0});
                // The correction is in pixels and needs dividing too: at scale 2, a pen at 10.3
                // moves by -0.3 pixels, which is -0.15 local units.
                lx += (std::round(s.x) - s.x) / scale;
                ly += (std::round(s.y) - s.y) / scale;
            }
            const float x0 = lx + static_cast<float>(gi.left) / scale;
            const float y1 = ly + static_cast<float>(gi.top) / scale;
            const float w = static_cast<float>(gi.width) / scale, h = static_cast<float>(gi.height) / scale;
            const float pw = static_cast<float>(gi.page->width), ph = static_cast<float>(gi.page->height);
            // Page rows run downwards, so the bottom edge has the larger v.
            const Vector2 uvBL{static_cast<float>(gi.x) / pw, static_cast<float>(gi.y + gi.height) / ph};
            const Vector2 uvTR{static_cast<float>(gi.x + gi.width) / pw, static_cast<float>(gi.y) / ph};
            Color c = fixed ? *fixed : g.color * base;
            // Shadow and outline fade with the text: shadow alpha 0.5 under text at 0.5 gives
            // 0.25.
            if (fixed) c.a *= g.color.a * base.a;
            mesh.Rect(gi.page, {x0, y1 - h, w, h}, uvBL, uvTR, c);
        }
    };
    // Shadow, outline and text are added in this order so that each is drawn over the one before.
    if (shadow) emit(shadowOffset, &shadowColor);
    if (outline) {
        // 0.7071 is about 1/√2, so diagonal copies lie as far out as straight ones: width 2 gives
        // offsets of 1.414. An outline costs eight extra quads per glyph.
        const float d = outlineWidth, k = outlineWidth * 0.7071f;
        const Vector2 dirs[8] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {k, k}, {-k, k}, {k, -k}, {-k, -k}};
        for (const Vector2& o : dirs) emit(o, &outlineColor);
    }
    emit({0, 0}, nullptr);
}

void Text::RegisterComponent() {
    using namespace uitemplates;
    // Runs twice, for the style and then for the component's own keys. Each fallback is the
    // field's current value, so a key the component leaves out keeps what the style set.
    static const auto read = [](Text* t, TemplateProps& p) {
        if (p.Has("text")) t->SetText(p.String("text"));
        if (p.Has("font")) t->SetFont(p.String("font"));
        t->fontSize = p.Float("size", t->fontSize);
        if (t->fontSize <= 0) p.Fail("'size' must be positive");
        t->color = p.Colour("color", t->color);
        t->alignment = Anchor(p, "align", t->alignment);
        t->wrap = p.Bool("wrap", t->wrap);
        t->truncate = p.Bool("truncate", t->truncate);
        t->ellipsis = p.Bool("ellipsis", t->ellipsis);
        if (const nlohmann::json* bf = p.Raw("bestFit")) {
            if (bf->is_array() && bf->size() == 2 && (*bf)[0].is_number() && (*bf)[1].is_number()) {
                t->bestFit = true;
                t->minSize = (*bf)[0].get<float>();
                t->maxSize = (*bf)[1].get<float>();
            } else if (bf->is_boolean()) {
                t->bestFit = bf->get<bool>();
                // `true` keeps minSize and takes the font size as the upper limit, which is why
                // "size" is read before this.
                t->maxSize = t->fontSize;
            } else {
                p.Fail("'bestFit' must be [minSize, maxSize] or true");
            }
        }
        t->lineSpacing = p.Float("lineSpacing", t->lineSpacing);
        t->richText = p.Bool("richText", t->richText);
        if (p.Has("language")) t->language = p.String("language");
        t->raycastTarget = p.Bool("raycastTarget", t->raycastTarget);
        if (const nlohmann::json* sh = p.Raw("shadow")) {
            TemplateProps sp(*sh, p.context(), p.nodePath() + " (shadow)");
            if (!sh->is_object()) {
                p.Fail("'shadow' must be an object");
            } else {
                // The object's presence turns the shadow on; even an empty one does, with the
                // current colour and offset.
                t->shadow = true;
                t->shadowColor = sp.Colour("color", t->shadowColor);
                t->shadowOffset = sp.Vec2("offset", t->shadowOffset);
                sp.CheckUnknown("shadow");
            }
        }
        if (const nlohmann::json* ol = p.Raw("outline")) {
            TemplateProps op(*ol, p.context(), p.nodePath() + " (outline)");
            if (!ol->is_object()) {
                p.Fail("'outline' must be an object");
            } else {
                t->outline = true;
                t->outlineColor = op.Colour("color", t->outlineColor);
                t->outlineWidth = op.Float("width", t->outlineWidth);
                op.CheckUnknown("outline");
            }
        }
    };
    ComponentRegistry::Register("Text", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* t = go.AddComponent<Text>();
        // The style must come first, or it would overwrite the component's own values.
        UIStyles::Apply("text", p, [t](TemplateProps& sp) { read(t, sp); });
        read(t, p);
        return t;
    });
}

}  // namespace engine
