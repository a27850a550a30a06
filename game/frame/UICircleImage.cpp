/*
 * Builds the mesh of a disc, ring or partial turn inside the component's rectangle, and tests
 * points against the same circle. Populate computes the radii, walks the arc in equal steps and
 * sends the collected points to the mesh builder in one call. The circle is centred and its radius
 * is half the shorter side, so it fits a rectangle of any proportions.
 */
#include "frame/UICircleImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Bitmap.h"
#include "engine/ui/UIDrawList.h"

using namespace engine;

void UICircleImage::Populate(UIMeshBuilder& mesh) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0 || fillPercent <= 0) return;
    // Fewer than three segments would enclose no area on a full turn.
    const int n = std::max(3, segments);
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    const float rad = std::min(r.width, r.height) * 0.5f;
    // A thickness of the radius or more clamps the inner radius to 0, which gives the full disc
    // again.
    const float inner = thickness > 0 ? std::max(0.0f, rad - thickness) : 0.0f;
    // Maps a point to its fraction of the rectangle, so the sprite keeps its layout and the circle
    // cuts it out. Without a sprite, the middle of the white bitmap is sampled.
    const auto uvAt = [&](float x, float y) {
        const float fx = (x - r.x) / r.width, fy = (y - r.y) / r.height;
        return sprite ? sprite->UV(fx, fy) : Vector2{0.5f, 0.5f};
    };
    const auto& tex = sprite ? sprite->texture : Bitmap::White();
    // Rounds up so that a small fill still gets a step: 10 segments at 0.25 give 3. The turn is
    // divided by steps afterwards, so the swept angle stays exact.
    const int steps = std::max(1, static_cast<int>(std::ceil(n * std::min(fillPercent, 1.0f))));
    const float turn = 2.0f * 3.14159265f * std::min(fillPercent, 1.0f);
    std::vector<Vector2> pos, uv;
    std::vector<std::uint16_t> idx;
    // Two points per step (inner, outer); the inner ones meet at the centre for a disc.
    for (int i = 0; i <= steps; ++i) {
        // Starts at a quarter turn, which is the top, and subtracts, which runs clockwise with y
        // pointing up.
        const float a = 3.14159265f * 0.5f - turn * static_cast<float>(i) / static_cast<float>(steps);
        const float ca = std::cos(a), sa = std::sin(a);
        const Vector2 in{cx + ca * inner, cy + sa * inner}, out{cx + ca * rad, cy + sa * rad};
        pos.push_back(in);
        uv.push_back(uvAt(in.x, in.y));
        pos.push_back(out);
        uv.push_back(uvAt(out.x, out.y));
        if (i > 0) {
            // Joins the previous pair of points to the new one with two triangles: at i = 1, b is
            // 0 and they are 0-1-3 and 0-3-2. The 16-bit indices reach up to 32767 steps.
            const auto b = static_cast<std::uint16_t>(2 * (i - 1));
            idx.insert(idx.end(), {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 3), b,
                                   static_cast<std::uint16_t>(b + 3), static_cast<std::uint16_t>(b + 2)});
        }
    }
    mesh.Triangles(tex, pos.data(), uv.data(), static_cast<int>(pos.size()), idx.data(), static_cast<int>(idx.size()),
                   EffectiveColor());
}

// Counts the whole inscribed disc, whatever thickness and fillPercent are. Comparing squares
// avoids a square root.
bool UICircleImage::HitTest(Vector2 p) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return false;
    const Rect r = rt->rect();
    const float dx = p.x - (r.x + r.width * 0.5f), dy = p.y - (r.y + r.height * 0.5f);
    const float rad = std::min(r.width, r.height) * 0.5f;
    return dx * dx + dy * dy <= rad * rad;
}

void UICircleImage::RegisterComponent() {
    ComponentRegistry::Register("UICircleImage", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* img = go.AddComponent<UICircleImage>();
        Image::ReadProps(img, p);
        img->segments = p.Int("segments", img->segments);
        img->fillPercent = p.Float("fillPercent", img->fillPercent);
        img->thickness = p.Float("thickness", img->thickness);
        return img;
    });
}
