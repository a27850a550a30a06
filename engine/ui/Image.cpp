/*
 * Turns a sprite or a plain colour into quads and triangles in the local space of the image's
 * rectangle, and reads image settings from templates. Populate rejects empty rectangles, then
 * picks one of three builders by type; these rely on that check and do not repeat it. A missing
 * sprite is allowed: texture and UV lookups then fall back to a plain bitmap, so the colour alone
 * shows. Settings are read in two passes, style first and the node's own keys second, both through
 * ReadProps, which keeps the current value of a key that is absent.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UIStyles.h"
#include "engine/ui/UITemplates.h"

namespace engine {

namespace {
const std::shared_ptr<Bitmap>& Tex(const std::shared_ptr<Sprite>& s) { return s ? s->texture : Bitmap::White(); }
// Without a sprite each corner samples the same middle point of the fallback bitmap.
Vector2 UV(const std::shared_ptr<Sprite>& s, float fx, float fy) { return s ? s->UV(fx, fy) : Vector2{0.5f, 0.5f}; }
}  // namespace

// Needs sprite and pixelsPerUnit to be set already: 100 sprite pixels at pixelsPerUnit 2 give 50
// units. Without a sprite the size stays as it is.
void Image::SetNativeSize() {
    if (!sprite) return;
    if (auto* rt = rectTransform()) {
        rt->SetSizeWithCurrentAnchors(0, sprite->rect.width / pixelsPerUnit);
        rt->SetSizeWithCurrentAnchors(1, sprite->rect.height / pixelsPerUnit);
    }
}

void Image::Populate(UIMeshBuilder& mesh) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    // Also keeps Simple from dividing by a zero height when it compares aspects.
    if (r.width <= 0 || r.height <= 0) return;
    const Color c = EffectiveColor();
    switch (type) {
        case Type::Simple:
            Simple(mesh, r, c);
            break;
        case Type::Sliced:
            // Sliced dereferences the sprite unchecked, so this test must stay in front of it. The
            // Simple fallback also honours preserveAspect, which Sliced ignores.
            if (sprite && sprite->hasBorder())
                Sliced(mesh, r, c);
            else
                Simple(mesh, r, c);
            break;
        case Type::Filled:
            Filled(mesh, r, c);
            break;
    }
}

void Image::Simple(UIMeshBuilder& mesh, const Rect& rect, Color c) {
    Rect r = rect;
    if (preserveAspect && sprite && sprite->rect.width > 0 && sprite->rect.height > 0) {
        const float aspect = sprite->rect.width / sprite->rect.height;
        // The wider of the two shapes decides which side gives way. A 200x100 sprite (aspect 2) in
        // a 300x100 rectangle (aspect 3) is drawn 200 wide, moved 50 to the right so it stays
        // centred.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    mesh.Rect(Tex(sprite), r, UV(sprite, 0, 0), UV(sprite, 1, 1), c);
}

void Image::Sliced(UIMeshBuilder& mesh, const Rect& r, Color c) {
    const Sprite& s = *sprite;
    // Border components run left, bottom, right, top (x, y, z, w).
    float l = s.border.x / pixelsPerUnit, b = s.border.y / pixelsPerUnit;
    float rr = s.border.z / pixelsPerUnit, t = s.border.w / pixelsPerUnit;
    // Borders larger than the rectangle shrink together so the corners still meet.
    if (l + rr > r.width && l + rr > 0) {
        // Left 30 and right 50 in a width of 40 give k = 0.5, so 15 and 25: the middle column
        // becomes zero wide instead of negative.
        const float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (b + t > r.height && b + t > 0) {
        const float k = r.height / (b + t);
        b *= k;
        t *= k;
    }
    const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
    // UV cuts come from the unscaled border in sprite pixels, so a corner shows its whole artwork
    // even when pixelsPerUnit or the shrinking above changed its drawn size.
    const float us[4] = {0, s.border.x / s.rect.width, 1 - s.border.z / s.rect.width, 1};
    const float vs[4] = {0, s.border.y / s.rect.height, 1 - s.border.w / s.rect.height, 1};
    for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi) {
            if (xi == 1 && yi == 1 && !fillCenter) continue;
            const Rect q{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]};
            mesh.Rect(s.texture, q, s.UV(us[xi], vs[yi]), s.UV(us[xi + 1], vs[yi + 1]), c);
        }
}

void Image::Filled(UIMeshBuilder& mesh, const Rect& r, Color c) {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        Rect q = r;
        if (fillMethod == FillMethod::Horizontal) {
            // Rectangle and UV range are cut by the same fraction, so the picture is cropped, not
            // squeezed. At 0.25 from the right, a 200 wide image draws its last 50 units with u
            // from 0.75 to 1.
            q.width = r.width * f;
            if (fillOrigin == OriginRight) {
                q.x = r.xMax() - q.width;
                u0 = 1 - f;
            } else {
                u1 = f;
            }
        } else {
            q.height = r.height * f;
            if (fillOrigin == OriginTop) {
                q.y = r.yMax() - q.height;
                v0 = 1 - f;
            } else {
                v1 = f;
            }
        }
        mesh.Rect(Tex(sprite), q, UV(sprite, u0, v0), UV(sprite, u1, v1), c);
        return;
    }
    // Radial: a fan from the centre over the swept angle, measured in the rectangle's
    // normalised square so a quarter fill covers exactly a quarter of the rectangle.
    static const float originAngle[4] = {-90, 0, 90, 180};
    // Degrees run anticlockwise from the right, y up, so -90 is the bottom. The clamp keeps a
    // fillOrigin outside 0 to 3 from reading past the table.
    const float start = originAngle[std::clamp(fillOrigin, 0, 3)];
    const float sweep = 360.0f * f * (fillClockwise ? -1.0f : 1.0f);
    std::vector<float> angles{start};
    const float corners[4] = {45, 135, 225, 315};
    const float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
    std::vector<float> inner;
    // Rectangle corners strictly inside the sweep become extra fan points; without them a triangle
    // edge would cut the corner off. Clockwise from the bottom at 0.25 sweeps -90 to -180 and
    // picks up -135. The small margin avoids a duplicate of an end point.
    for (int k = -2; k <= 2; ++k)  // a full turn from any origin spans these
        for (float cAng : corners) {
            const float a = cAng + 360.0f * static_cast<float>(k);
            if (a > lo + 1e-3f && a < hi - 1e-3f) inner.push_back(a);
        }
    std::sort(inner.begin(), inner.end());
    // The points must follow the direction of the sweep, from start to end, or neighbouring fan
    // triangles would overlap.
    if (fillClockwise) std::reverse(inner.begin(), inner.end());
    angles.insert(angles.end(), inner.begin(), inner.end());
    angles.push_back(start + sweep);

    const Vector2 center = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    std::vector<Vector2> pos{center}, uv{UV(sprite, 0.5f, 0.5f)};
    for (float a : angles) {
        const float rad = a * Deg2Rad;
        float cx = std::cos(rad), cy = std::sin(rad);
        // Dividing by the larger component moves the point from the unit circle to the edge of the
        // square: 45 degrees, about (0.71, 0.71), becomes (1, 1). Sine and cosine are never both
        // zero, so m is positive.
        const float m = std::max(std::fabs(cx), std::fabs(cy));
        cx /= m;
        cy /= m;
        pos.push_back({center.x + cx * hw, center.y + cy * hh});
        uv.push_back(UV(sprite, 0.5f + cx * 0.5f, 0.5f + cy * 0.5f));
    }
    std::vector<std::uint16_t> idx;
    // Vertex 0 is the centre. At most seven vertices arise (centre, two ends, four corners), far
    // within 16-bit indices.
    for (size_t i = 1; i + 1 < pos.size(); ++i) {
        idx.push_back(0);
        idx.push_back(static_cast<std::uint16_t>(i));
        idx.push_back(static_cast<std::uint16_t>(i + 1));
    }
    mesh.Triangles(Tex(sprite), pos.data(), uv.data(), static_cast<int>(pos.size()), idx.data(),
                   static_cast<int>(idx.size()), c);
}

void Image::RegisterComponent() {
    using namespace uitemplates;
    ComponentRegistry::Register("Image", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* img = go.AddComponent<Image>();
        // The style goes first so that keys on the node itself override it.
        UIStyles::Apply("image", p, [img](TemplateProps& sp) { ReadProps(img, sp); });
        ReadProps(img, p);
        return img;
    });
}

void Image::ReadProps(Image* img, TemplateProps& p) {
    using namespace uitemplates;
    {
        if (p.Has("sprite")) {
            const std::string ref = p.String("sprite");
            std::string err;
            img->sprite = SpriteAtlas::FindSprite(ref, &err);
            if (!img->sprite) p.Fail("'sprite': " + err);
        }
        img->color = p.Colour("color", img->color);
        img->raycastTarget = p.Bool("raycastTarget", img->raycastTarget);
        // The names stand in the order of the enum values, since the chosen index is cast straight
        // to the enum; the same goes for fillMethod.
        img->type =
            static_cast<Type>(Choice(p, "imageType", {"simple", "sliced", "filled"}, static_cast<int>(img->type)));
        img->fillMethod = static_cast<FillMethod>(
            Choice(p, "fillMethod", {"horizontal", "vertical", "radial"}, static_cast<int>(img->fillMethod)));
        // Must follow fillMethod, because the same word maps to different numbers: "top" is 1 for
        // a linear fill but 2 for a radial one.
        if (p.Has("fillOrigin")) {
            const std::string o = p.String("fillOrigin");
            const bool radial = img->fillMethod == FillMethod::Radial360;
            if (o == "left" && !radial)
                img->fillOrigin = OriginLeft;
            else if (o == "right")
                img->fillOrigin = radial ? RadialRight : OriginRight;
            else if (o == "bottom")
                img->fillOrigin = radial ? RadialBottom : OriginBottom;
            else if (o == "top")
                img->fillOrigin = radial ? RadialTop : OriginTop;
            else if (o == "left" && radial)
                img->fillOrigin = RadialLeft;
            else
                p.Fail("'fillOrigin' must be left, right, bottom or top");
        }
        img->fillAmount = p.Float("fillAmount", img->fillAmount);
        img->fillClockwise = p.Bool("clockwise", img->fillClockwise);
        img->fillCenter = p.Bool("fillCenter", img->fillCenter);
        img->preserveAspect = p.Bool("preserveAspect", img->preserveAspect);
        img->pixelsPerUnit = p.Float("pixelsPerUnit", img->pixelsPerUnit);
        if (img->pixelsPerUnit <= 0) p.Fail("'pixelsPerUnit' must be positive");
        // Comes last because the size depends on the sprite and pixelsPerUnit read above.
        if (p.Bool("nativeSize", false)) img->SetNativeSize();
    }
}

}  // namespace engine
