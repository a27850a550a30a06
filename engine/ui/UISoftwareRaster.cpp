/*
 * Blends the triangles of a draw list straight into the bitmap, run by run in list order, so later
 * runs cover earlier ones and no depth is kept. For each pixel centre inside a triangle it works
 * out three weights, mixes the corners' uv and colour with them, multiplies by the sampled texel
 * and blends the result over what the target already holds. Vertices, indices and runs are only
 * read; the target's pixels are the only thing changed.
 */
#include "engine/ui/UISoftwareRaster.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Texel centres sit at half steps, hence the 0.5 shift: with width 4, uv.x 0.5 gives x = 1.5, an
// equal mix of texels 1 and 2. Outside the bitmap the edge texel repeats and nothing wraps: uv.x 0
// gives x = -0.5, and both neighbours clamp to texel 0.
void Sample(const Bitmap& t, Vector2 uv, float out[4]) {
    const float x = uv.x * static_cast<float>(t.width) - 0.5f, y = uv.y * static_cast<float>(t.height) - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto px = [&](int xi, int yi, int c) {
        xi = std::clamp(xi, 0, t.width - 1);
        yi = std::clamp(yi, 0, t.height - 1);
        return static_cast<float>(t.Channel(xi, yi, c)) / 255.0f;
    };
    for (int c = 0; c < 4; ++c) {
        const float a = px(x0, y0, c) * (1 - fx) + px(x0 + 1, y0, c) * fx;
        const float b = px(x0, y0 + 1, c) * (1 - fx) + px(x0 + 1, y0 + 1, c) * fx;
        out[c] = a * (1 - fy) + b * fy;
    }
}
}  // namespace

void RasterizeDrawList(const UIDrawList& list, Bitmap& target) {
    const auto& verts = list.vertices();
    const auto& idx = list.indices();
    for (const UIDrawRun& run : list.runs()) {
        if (run.renderer) continue;  // 3D renderers need the GPU pass
        const Bitmap* tex = run.texture;
        float cx0 = 0, cy0 = 0, cx1 = static_cast<float>(target.width), cy1 = static_cast<float>(target.height);
        // The clip can only shrink the target's own rectangle. If the two don't overlap, the
        // minimum ends up above the maximum and no pixel centre passes the test in the loop.
        if (run.clip) {
            cx0 = std::max(cx0, run.clip->xMin());
            cy0 = std::max(cy0, run.clip->yMin());
            cx1 = std::min(cx1, run.clip->xMax());
            cy1 = std::min(cy1, run.clip->yMax());
        }
        // Indices left over after the last whole triangle are dropped: 7 indices draw two
        // triangles.
        for (int i = 0; i + 2 < run.indexCount; i += 3) {
            // Indices count from the run's firstVertex: with firstVertex 100, index 2 means vertex
            // 102.
            const UIVertex& a =
                verts[static_cast<size_t>(run.firstVertex + idx[static_cast<size_t>(run.firstIndex + i)])];
            const UIVertex& b =
                verts[static_cast<size_t>(run.firstVertex + idx[static_cast<size_t>(run.firstIndex + i + 1)])];
            const UIVertex& c =
                verts[static_cast<size_t>(run.firstVertex + idx[static_cast<size_t>(run.firstIndex + i + 2)])];
            // Twice the triangle's area, with a sign that depends on the winding. Dividing by it
            // below makes the weights positive inside for either winding, so nothing is culled. A
            // triangle with almost no area is skipped, as that division would blow up.
            const float area = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                               (c.position.x - a.position.x) * (b.position.y - a.position.y);
            if (std::fabs(area) < 1e-8f) continue;
            const float minX = std::max(cx0, std::min({a.position.x, b.position.x, c.position.x}));
            const float maxX = std::min(cx1, std::max({a.position.x, b.position.x, c.position.x}));
            const float minY = std::max(cy0, std::min({a.position.y, b.position.y, c.position.y}));
            const float maxY = std::min(cy1, std::max({a.position.y, b.position.y, c.position.y}));
            for (int py = static_cast<int>(std::floor(minY)); py < static_cast<int>(std::ceil(maxY)); ++py) {
                for (int px = static_cast<int>(std::floor(minX)); px < static_cast<int>(std::ceil(maxX)); ++px) {
                    const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f;
                    // Half-open, so two clips that share an edge never both claim a pixel: a
                    // centre at 2.5 is outside a clip ending at 2.5 and inside one starting there.
                    if (x < cx0 || x >= cx1 || y < cy0 || y >= cy1) continue;
                    // For corners (0,0), (4,0), (0,4) the area value is 16, and the centre
                    // (0.5,0.5) gets w0 = 12/16 = 0.75, w1 = 2/16 = 0.125 and w2 = 0.125.
                    const float w0 =
                        ((b.position.x - x) * (c.position.y - y) - (c.position.x - x) * (b.position.y - y)) / area;
                    const float w1 =
                        ((c.position.x - x) * (a.position.y - y) - (a.position.x - x) * (c.position.y - y)) / area;
                    const float w2 = 1 - w0 - w1;
                    // The small tolerance keeps centres that lie on an edge from being lost to
                    // rounding.
                    if (w0 < -1e-5f || w1 < -1e-5f || w2 < -1e-5f) continue;
                    const Vector2 uv{a.uv.x * w0 + b.uv.x * w1 + c.uv.x * w2, a.uv.y * w0 + b.uv.y * w1 + c.uv.y * w2};
                    // Without a texture the sample stays white, so the vertex colour alone is
                    // drawn.
                    float s[4] = {1, 1, 1, 1};
                    if (tex) Sample(*tex, uv, s);
                    const float col[4] = {a.color.r * w0 + b.color.r * w1 + c.color.r * w2,
                                          a.color.g * w0 + b.color.g * w1 + c.color.g * w2,
                                          a.color.b * w0 + b.color.b * w1 + c.color.b * w2,
                                          a.color.a * w0 + b.color.a * w1 + c.color.a * w2};
                    const float alpha = std::clamp(s[3] * col[3], 0.0f, 1.0f);
                    // Turns y-up into top-down rows: in a target 100 high, py 0 lands in row 99.
                    const int row = target.height - 1 - py;
                    if (row < 0 || row >= target.height || px < 0 || px >= target.width) continue;
                    std::uint8_t* d = target.Pixel(px, row);
                    for (int k = 0; k < 3; ++k) {
                        const float src = std::clamp(s[k] * col[k], 0.0f, 1.0f);
                        const float dst = static_cast<float>(d[k]) / 255.0f;
                        // Colour is not premultiplied on the way in; alpha scales it here. White
                        // at alpha 0.5 over black gives 127.5, stored as 128.
                        d[k] = static_cast<std::uint8_t>(std::lround((src * alpha + dst * (1 - alpha)) * 255.0f));
                    }
                    const float da = static_cast<float>(d[3]) / 255.0f;
                    // Coverage adds up towards opaque: alpha 0.5 over an empty pixel stores 128,
                    // while an opaque target stays at 255.
                    d[3] = static_cast<std::uint8_t>(std::lround((alpha + da * (1 - alpha)) * 255.0f));
                }
            }
        }
    }
}

}  // namespace engine
