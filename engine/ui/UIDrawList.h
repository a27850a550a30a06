#pragma once
// The triangles a canvas draws in one frame, in screen pixels (origin bottom-left), grouped
// in runs of one texture and one clip rectangle. Graphics add geometry in their own local
// rectangle space through UIMeshBuilder, which applies the world matrix, the canvas
// group alpha and the current clip.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Bitmap.h"

namespace engine {

struct UIVertex {
    Vector2 position;  // screen pixels
    Vector2 uv;        // v = 0 at the bitmap's top row
    Color color;
};

class BaseRenderer;

struct UIDrawRun {
    const Bitmap* texture = nullptr;
    BaseRenderer* renderer = nullptr;  // a renderer drawn at this point instead of triangles
    std::optional<Rect> clip;          // screen pixels
    int firstVertex = 0, vertexCount = 0;
    int firstIndex = 0, indexCount = 0;  // indices are relative to firstVertex
};

class UIDrawList {
public:
    void Clear();
    // The screen rectangle the list is drawn into, when known: triangles wholly outside it
    // (a panel slid off the screen) are left out, and so is their bitmap, which then need not
    // stay on the GPU. Kept over Clear.
    void SetVisibleArea(std::optional<Rect> area) { visible_ = area; }
    const std::optional<Rect>& visibleArea() const { return visible_; }
    // Adds triangles; `indices` refer to `verts`. Starts a new run when the texture or clip
    // changes (or a run would exceed 16-bit indices).
    void Add(const Bitmap* texture, const std::optional<Rect>& clip, const UIVertex* verts, int vertexCount,
             const std::uint16_t* indices, int indexCount);

    // A renderer (a particle effect inside a list) drawn between the triangles before and
    // after it, so it sits at its place in the hierarchy.
    void AddRenderer(BaseRenderer* renderer);

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint16_t>& indices() const { return indices_; }
    const std::vector<UIDrawRun>& runs() const { return runs_; }
    int quadCount() const { return static_cast<int>(indices_.size() / 6); }
    // Bitmaps referenced by the runs stay alive until the next Clear.
    void Keep(std::shared_ptr<Bitmap> b);
    const std::vector<std::shared_ptr<Bitmap>>& kept() const { return kept_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<std::uint16_t> indices_;
    std::vector<UIDrawRun> runs_;
    std::vector<std::shared_ptr<Bitmap>> kept_;
    std::optional<Rect> visible_;
};

class Transform;

class UIMeshBuilder {
public:
    UIMeshBuilder(UIDrawList& list, const Matrix4x4& localToScreen, float alpha, const std::optional<Rect>& clip)
        : list_(list), m_(localToScreen), alpha_(alpha), clip_(clip) {}

    // Corners in local space: bottom-left, top-left, top-right, bottom-right; uvs likewise.
    void Quad(const std::shared_ptr<Bitmap>& tex, const Vector2 pos[4], const Vector2 uv[4], Color color);
    // An axis-aligned local rectangle with a uv rectangle (uvMin at bottom-left).
    void Rect(const std::shared_ptr<Bitmap>& tex, const engine::Rect& r, Vector2 uvBL, Vector2 uvTR, Color color);
    // A triangle fan/list in local space.
    void Triangles(const std::shared_ptr<Bitmap>& tex, const Vector2* pos, const Vector2* uv, int count,
                   const std::uint16_t* idx, int idxCount, Color color);

    float alpha() const { return alpha_; }
    const Matrix4x4& matrix() const { return m_; }
    const std::optional<engine::Rect>& clip() const { return clip_; }
    // Pixel scale of one local unit (for crisp text).
    float scale() const;

private:
    UIDrawList& list_;
    Matrix4x4 m_;
    float alpha_;
    std::optional<engine::Rect> clip_;
};

}  // namespace engine
