/*
 * Collects textured quads and triangles on the CPU and sends them to OpenGL in as few draw calls
 * as the state allows. Each draw goes through Prepare(), which flushes when texture or blend mode
 * changes or the batch is full, then appends vertices and indices. Flush() is the one place that
 * draws; it creates the GL objects on demand and empties both arrays whether or not it could draw.
 * Changes to the projection or the scissor stack flush first, because those apply to the whole
 * batch. Begin() comes before the drawing of a pass and End() after it.
 */
#include "engine/render/Batch2D.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/Log.h"
#include "engine/render/GL.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
constexpr Vector4 kNoClip{1, 1, -1, -1};  // xMin > xMax: no clipping
// A multiple of four (16383 quads), so a batch of quads can fill it exactly, and the highest
// index, 65531, fits an unsigned short.
constexpr size_t kMaxVertices = 65532;    // 16-bit indices

// Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. Clamping first keeps
// the result within 0..255.
unsigned char ToByte(float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

// Rectangles that do not overlap give a zero size instead of a negative one: {0, 0, 10, 10} with
// {20, 0, 5, 5} gives x0 = 20 and x1 = 10, hence width 0.
PixelRect PixelRect::Intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Batch2D::Batch2D() : clip_(kNoClip) {}

Batch2D::~Batch2D() {
    // GL names mean something only in the context that made them. After a context change the same
    // numbers may belong to other objects, so they are deleted only while the generation still
    // matches.
    if (generation_ && generation_ == gl::ContextGeneration()) {
        const GLuint b[2] = {vbo_, ibo_};
        glDeleteBuffers(2, b);
        const GLuint v = vao_;
        glDeleteVertexArrays(1, &v);
    }
}

Matrix4x4 Batch2D::CanvasProjection(float w, float h) { return Matrix4x4::Ortho(0, w, 0, h, -1000, 1000); }

// Anything still pending from an earlier pass is dropped here, not drawn; End() or Flush() must
// have run before.
void Batch2D::Begin(int w, int h) {
    targetWidth_ = w;
    targetHeight_ = h;
    drawCalls_ = 0;
    scissors_.clear();
    clip_ = kNoClip;
    vertices_.clear();
    indices_.clear();
    texture_ = nullptr;
    viewProj_ = CanvasProjection(static_cast<float>(w), static_cast<float>(h));
}

void Batch2D::End() {
    Flush();
    if (gl::ContextGeneration()) glDisable(GL_SCISSOR_TEST);
}

void Batch2D::SetViewProjection(const Matrix4x4& vp) {
    // Pending vertices are still in world space and are transformed only at draw time, so they
    // must go out under the old matrix.
    Flush();
    viewProj_ = vp;
}

// No flush is needed: Push() copies the clip rectangle into each vertex, so quads with different
// clips can share a draw call.
void Batch2D::SetWorldClip(std::optional<Vector4> r) { clip_ = r ? *r : kNoClip; }

void Batch2D::PushScissor(const PixelRect& r) {
    Flush();
    // Storing the intersection means the top entry alone is the effective scissor, and a pop
    // restores the outer one without recomputing.
    scissors_.push_back(scissors_.empty() ? r : PixelRect::Intersect(scissors_.back(), r));
}

void Batch2D::PopScissor() {
    Flush();
    if (!scissors_.empty()) scissors_.pop_back();
}

std::optional<PixelRect> Batch2D::currentScissor() const {
    if (scissors_.empty()) return std::nullopt;
    return scissors_.back();
}

// Projects each point to clip space, maps -1..1 onto the target's pixels and takes the bounding
// box. A count of zero or less gives an empty rectangle.
PixelRect Batch2D::WorldToPixels(const Vector3* pts, int n) const {
    if (n <= 0) return {};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < n; ++i) {
        const Vector3 c = viewProj_.MultiplyPoint(pts[i]);
        const float px = (c.x * 0.5f + 0.5f) * static_cast<float>(targetWidth_);
        const float py = (c.y * 0.5f + 0.5f) * static_cast<float>(targetHeight_);
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px);
        y1 = std::max(y1, py);
    }
    // Pixels whose centres lie inside the rectangle.
    const int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
    // Rounding both edges selects pixels by centre: edges 10.4 and 20.6 become 10 and 21, so
    // pixels 10 to 20 are covered, with centres 10.5 to 20.5.
    const int ix1 = static_cast<int>(std::lround(x1)), iy1 = static_cast<int>(std::lround(y1));
    return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

void Batch2D::Prepare(const Texture* texture, BlendMode mode, int vertexCount) {
    // Untextured draws use the white texture, so they run through the same shader and merge with
    // each other.
    if (!texture) texture = Texture::White().get();
    if (texture != texture_ || mode != mode_ || vertices_.size() + static_cast<size_t>(vertexCount) > kMaxVertices)
        Flush();
    texture_ = texture;
    mode_ = mode;
}

void Batch2D::Push(const Vertex2D& v) {
    vertices_.push_back({v.position.x, v.position.y, v.position.z, v.uv.x, v.uv.y, ToByte(v.color.r), ToByte(v.color.g),
                         ToByte(v.color.b), ToByte(v.color.a), clip_.x, clip_.y, clip_.z, clip_.w});
}

void Batch2D::DrawQuad(const Texture* texture, const Vertex2D v[4], BlendMode mode) {
    Prepare(texture, mode, 4);
    // Must be read after Prepare(), which may flush and so restart the vertex numbering at zero.
    const auto base = static_cast<unsigned short>(vertices_.size());
    for (int i = 0; i < 4; ++i) Push(v[i]);
    const unsigned short idx[6] = {0, 1, 2, 0, 2, 3};
    for (unsigned short i : idx) indices_.push_back(static_cast<unsigned short>(base + i));
}

void Batch2D::DrawQuad(const Texture* texture, const Vector3 c[4], const Vector2 uv[4], Color color, BlendMode mode) {
    const Vertex2D v[4] = {{c[0], uv[0], color}, {c[1], uv[1], color}, {c[2], uv[2], color}, {c[3], uv[3], color}};
    DrawQuad(texture, v, mode);
}

void Batch2D::DrawQuad(const Texture* texture, const Vector3 c[4], const Rect& r, Color color, BlendMode mode) {
    // Follows the corner order bottom-left, top-left, top-right, bottom-right; v grows downwards,
    // so the bottom corners take yMax.
    const Vector2 uv[4] = {{r.xMin(), r.yMax()}, {r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMax(), r.yMax()}};
    DrawQuad(texture, c, uv, color, mode);
}

void Batch2D::DrawTriangles(const Texture* texture, const Vertex2D* v, int nv, const unsigned short* idx, int ni,
                            BlendMode mode) {
    // More vertices than the limit would not fit even into an empty batch, so such a call draws
    // nothing.
    if (nv <= 0 || ni <= 0 || static_cast<size_t>(nv) > kMaxVertices) return;
    Prepare(texture, mode, nv);
    const auto base = static_cast<unsigned short>(vertices_.size());
    for (int i = 0; i < nv; ++i) Push(v[i]);
    for (int i = 0; i < ni; ++i)
        if (idx[i] < nv) indices_.push_back(static_cast<unsigned short>(base + idx[i]));
}

bool Batch2D::EnsureGpu() {
    const int gen = gl::ContextGeneration();
    if (gen == 0) return false;
    // A new context generation means the old names are gone: they are replaced without being
    // deleted, and an earlier shader failure gets another try.
    if (generation_ != gen) {
        generation_ = gen;
        failed_ = false;
        GLuint b[2];
        glGenBuffers(2, b);
        vbo_ = b[0];
        ibo_ = b[1];
        GLuint v;
        glGenVertexArrays(1, &v);
        vao_ = v;
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // The index buffer binding is stored in the vertex array object, so it has to be bound
        // while vao_ is.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, u)));
        glEnableVertexAttribArray(2);
        // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, r)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, cx0)));
        glBindVertexArray(0);
    }
    if (failed_) return false;
    // Shared by all batches and looked up once. A failure is remembered in failed_, so the error
    // is logged once per context and not on every flush.
    static std::shared_ptr<Shader> shader;
    if (!shader) shader = Shader::Find("Shaders/Sprite");
    if (!shader) {
        Log::Error("2D drawing needs the shader Shaders/Sprite: " + Shader::LastError());
        failed_ = true;
        return false;
    }
    if (!shader->Use()) {
        failed_ = true;
        return false;
    }
    program_ = shader->program();
    locViewProj_ = shader->UniformLocation("u_ViewProj");
    locTex_ = shader->UniformLocation("u_Texture");
    return true;
}

void Batch2D::Flush() {
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    // Without a context or a working shader the batch is discarded, which keeps the arrays from
    // growing without limit.
    if (!EnsureGpu()) {
        vertices_.clear();
        indices_.clear();
        return;
    }
    glUniformMatrix4fv(locViewProj_, 1, GL_FALSE, viewProj_.m);
    glUniform1i(locTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    texture_->Bind();

    // 2D content is layered by draw order alone. These states are left as set here when the
    // function returns.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    gl::ApplyBlend(mode_);
    if (!scissors_.empty()) {
        const PixelRect& s = scissors_.back();
        glEnable(GL_SCISSOR_TEST);
        glScissor(s.x, s.y, std::max(0, s.width), std::max(0, s.height));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }

    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(GpuVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(unsigned short)),
                 indices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    // Counts only flushes that reached the GPU; Begin() resets it.
    ++drawCalls_;
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine
