#pragma once
// Immediate 2D drawing into the current render target: textured, coloured quads and
// triangle lists given in world (or canvas) space under a view-projection matrix. Quads
// with the same texture, blend mode and clip state are merged into one draw call; any
// change of state flushes. The UI canvas and screen overlays draw through this inside a
// Renderer pass.
//
// Corners are given in the order bottom-left, top-left, top-right, bottom-right (the
// order RectTransform reports world corners in). Scissor rectangles are in target pixels
// with the origin at the bottom-left, and nest: a pushed rectangle is intersected with the
// one below it. A world clip rectangle (xMin, yMin, xMax, yMax in world units) discards
// fragments outside it, per quad; it is what the particle shader's "_ClipRect" does.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

enum class BlendMode : int { Alpha = 0, Additive = 1, Premultiplied = 2, Opaque = 3 };

struct Vertex2D {
    Vector3 position;
    Vector2 uv;
    Color color;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;  // origin bottom-left
    constexpr bool operator==(const PixelRect&) const = default;
    bool Empty() const { return width <= 0 || height <= 0; }
    static PixelRect Intersect(const PixelRect& a, const PixelRect& b);
};

class Batch2D {
public:
    Batch2D();
    ~Batch2D();
    Batch2D(const Batch2D&) = delete;
    Batch2D& operator=(const Batch2D&) = delete;

    // Starts drawing into a target of this pixel size. The renderer calls it per pass.
    void Begin(int targetWidth, int targetHeight);
    void End();  // flushes

    void SetViewProjection(const Matrix4x4& viewProj);
    const Matrix4x4& viewProjection() const { return viewProj_; }
    // An orthographic projection mapping (0,0)-(w,h) canvas units onto the whole target,
    // y up (the canvas' bottom-left is the target's bottom-left).
    static Matrix4x4 CanvasProjection(float width, float height);

    void DrawQuad(const Texture* texture, const Vector3 corners[4], const Vector2 uvs[4], Color color,
                  BlendMode mode = BlendMode::Alpha);
    // uvRect in texture coordinates with v = 0 at the image's top row (as atlas rectangles
    // are authored): the top-left corner samples (xMin, yMin), the bottom-right (xMax, yMax).
    void DrawQuad(const Texture* texture, const Vector3 corners[4], const Rect& uvRect, Color color,
                  BlendMode mode = BlendMode::Alpha);
    // Per-vertex colours (gradients).
    void DrawQuad(const Texture* texture, const Vertex2D vertices[4], BlendMode mode = BlendMode::Alpha);
    // Arbitrary triangles (sliced and radial-filled images): indices into `vertices`.
    void DrawTriangles(const Texture* texture, const Vertex2D* vertices, int vertexCount, const unsigned short* indices,
                       int indexCount, BlendMode mode = BlendMode::Alpha);

    // Scissor stack, in target pixels.
    void PushScissor(const PixelRect& rect);
    void PopScissor();
    std::optional<PixelRect> currentScissor() const;
    // The pixel bounding box of world-space points under the current view-projection
    // (for masks given as world corners).
    PixelRect WorldToPixels(const Vector3* points, int count) const;

    // World-space clip rectangle for the quads that follow; nullopt switches it off.
    void SetWorldClip(std::optional<Vector4> xMinYMinXMaxYMax);

    // Draws whatever is pending. Needed before drawing anything else into the target.
    void Flush();

    int drawCalls() const { return drawCalls_; }
    int targetWidth() const { return targetWidth_; }
    int targetHeight() const { return targetHeight_; }

private:
    struct GpuVertex {
        float x, y, z, u, v;
        unsigned char r, g, b, a;
        float cx0, cy0, cx1, cy1;
    };
    void Prepare(const Texture* texture, BlendMode mode, int vertexCount);
    void Push(const Vertex2D& v);
    bool EnsureGpu();

    Matrix4x4 viewProj_;
    std::vector<GpuVertex> vertices_;
    std::vector<unsigned short> indices_;
    const Texture* texture_ = nullptr;
    BlendMode mode_ = BlendMode::Alpha;
    std::vector<PixelRect> scissors_;
    Vector4 clip_;
    int targetWidth_ = 0, targetHeight_ = 0;
    int drawCalls_ = 0;
    // GL objects.
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    int locViewProj_ = -1, locTex_ = -1;
    int generation_ = 0;
    bool failed_ = false;
};

}  // namespace engine
