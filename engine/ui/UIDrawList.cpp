/*
 * Gathers a frame's UI geometry into shared vertex and index arrays, cut into runs that keep the
 * order in which things were added. Builder shapes all end in Triangles, which moves them to
 * screen space, drops what cannot be seen, then calls Keep and Add on the list. Runs hold plain
 * bitmap pointers, so Keep holds an owner for each until Clear empties both together.
 */
#include "engine/ui/UIDrawList.h"

#include <algorithm>

namespace engine {

void UIDrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    runs_.clear();
    kept_.clear();
}

void UIDrawList::Keep(std::shared_ptr<Bitmap> b) {
    if (!b) return;
    if (std::find(kept_.begin(), kept_.end(), b) == kept_.end()) kept_.push_back(std::move(b));
}

void UIDrawList::Add(const Bitmap* texture, const std::optional<Rect>& clip, const UIVertex* verts, int vertexCount,
                     const std::uint16_t* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0) return;
    if (clip && (clip->width <= 0 || clip->height <= 0)) return;  // fully masked
    UIDrawRun* run = runs_.empty() ? nullptr : &runs_.back();
    // A renderer run is never extended, so triangles added after it stay after it in the drawing
    // order. With 64998 vertices in a run, a quad would make 65002, so it opens a new run.
    if (!run || run->renderer || run->texture != texture || run->clip != clip ||
        run->vertexCount + vertexCount > 65000) {
        UIDrawRun r;
        r.texture = texture;
        r.clip = clip;
        r.firstVertex = static_cast<int>(vertices_.size());
        r.firstIndex = static_cast<int>(indices_.size());
        runs_.push_back(r);
        run = &runs_.back();
    }
    // Indices count from the run's first vertex: a second quad in a run has base 4, and its 0, 1,
    // 2 become 4, 5, 6.
    const int base = run->vertexCount;
    vertices_.insert(vertices_.end(), verts, verts + vertexCount);
    for (int i = 0; i < indexCount; ++i) indices_.push_back(static_cast<std::uint16_t>(base + indices[i]));
    run->vertexCount += vertexCount;
    run->indexCount += indexCount;
}

void UIDrawList::AddRenderer(BaseRenderer* renderer) {
    if (!renderer) return;
    UIDrawRun run;
    run.renderer = renderer;
    run.firstVertex = static_cast<int>(vertices_.size());
    run.firstIndex = static_cast<int>(indices_.size());
    runs_.push_back(run);
}

// Length on screen of the local x unit vector, so rotation does not change it; a different scale
// along y is not seen.
float UIMeshBuilder::scale() const {
    const Vector3 ax = m_.MultiplyVector({1, 0, 0});
    return std::sqrt(ax.x * ax.x + ax.y * ax.y);
}

void UIMeshBuilder::Quad(const std::shared_ptr<Bitmap>& tex, const Vector2 pos[4], const Vector2 uv[4], Color color) {
    static const std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    Triangles(tex, pos, uv, 4, idx, 6, color);
}

void UIMeshBuilder::Rect(const std::shared_ptr<Bitmap>& tex, const engine::Rect& r, Vector2 uvBL, Vector2 uvTR,
                         Color color) {
    if (r.width <= 0 || r.height <= 0) return;
    const Vector2 pos[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    const Vector2 uv[4] = {uvBL, {uvBL.x, uvTR.y}, uvTR, {uvTR.x, uvBL.y}};
    Quad(tex, pos, uv, color);
}

void UIMeshBuilder::Triangles(const std::shared_ptr<Bitmap>& tex, const Vector2* pos, const Vector2* uv, int count,
                              const std::uint16_t* idx, int idxCount, Color color) {
    // The group alpha is applied before the test, so a fully faded group adds no vertices and
    // keeps no bitmap.
    color.a *= alpha_;
    if (color.a <= 0.0f || count <= 0) return;
    UIVertex v[64];
    std::vector<UIVertex> big;
    UIVertex* out = v;
    // Up to 64 vertices (16 quads) use the stack array; only larger meshes allocate.
    if (count > 64) {
        big.resize(static_cast<size_t>(count));
        out = big.data();
    }
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < count; ++i) {
        const Vector3 p = m_.MultiplyPoint3x4({pos[i].x, pos[i].y, 0});
        out[i] = {{p.x, p.y}, uv[i], color};
        // The first vertex sets the bounds, otherwise the initial zeros would stretch them to the
        // screen's origin.
        x0 = i ? std::min(x0, p.x) : p.x;
        x1 = i ? std::max(x1, p.x) : p.x;
        y0 = i ? std::min(y0, p.y) : p.y;
        y1 = i ? std::max(y1, p.y) : p.y;
    }
    // Every triangle lies inside the vertices' bounds: bounds clear of the screen draw nothing.
    if (const auto& v = list_.visibleArea();
        v && (x1 < v->xMin() || x0 > v->xMax() || y1 < v->yMin() || y0 > v->yMax()))
        return;
    // Without a texture the white bitmap is used.
    const auto& t = tex ? tex : Bitmap::White();
    list_.Keep(t);
    list_.Add(t.get(), clip_, out, count, idx, idxCount);
}

}  // namespace engine
