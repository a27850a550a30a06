#include "engine/render/SceneDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/BaseRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

struct Queued {
    DrawItem item;
    const BaseRenderer* renderer;
    float depth;
};

Matrix4x4 NormalMatrix(const Matrix4x4& model) {
    // Inverse transpose of the upper 3 x 3 (non-uniform scale keeps normals right).
    const Matrix4x4 inv = model.Inverse();
    Matrix4x4 n;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) n(r, c) = inv(c, r);
    n(0, 3) = n(1, 3) = n(2, 3) = 0;
    return n;
}

struct FrameUniforms {
    Matrix4x4 viewProj;
    Vector3 cameraPos;
    Vector3 toLight;
    Color lightColor;
    Color ambient;
};

FrameUniforms MakeFrame(const Matrix4x4& viewProj, const Vector3& cameraPos) {
    FrameUniforms f;
    f.viewProj = viewProj;
    f.cameraPos = cameraPos;
    auto& r = Renderer::Get();
    Vector3 dir = r.defaultLightDirection;
    Color col = r.defaultLightColor;
    if (Light* l = Light::Main()) {
        dir = l->transform()->forward();
        col = l->color * l->intensity;
        col.a = 1;
    }
    f.toLight = (-dir).Normalized();
    f.lightColor = col;
    f.ambient = r.ambientColor;
    return f;
}

void SetState(const Material& m) {
    gl::ApplyBlend(m.blend);
    if (m.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(m.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    if (m.zTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(m.zWrite ? GL_TRUE : GL_FALSE);
}

class Drawer {
public:
    explicit Drawer(const FrameUniforms& f) : frame_(f) {
        glFrontFace(GL_CW);  // our meshes wind clockwise seen from the front (left-handed space)
    }

    int calls = 0;

    // Something else used its own program in between: the frame's uniforms go up again.
    void StateChanged() { lastProgram_ = 0; }

    void Draw(const DrawItem& d, const MaterialPropertyBlock* block) {
        const Material& m = *d.material;
        if (!m.shader) {
            WarnOnce(m.name + " has no shader");
            return;
        }
        Shader& s = *m.shader;
        if (!s.Use(s.variantProperties().empty() ? 0 : s.SelectVariant(block, m))) return;
        if (s.program() != lastProgram_) {
            s.SetMatrix("u_ViewProj", frame_.viewProj);
            s.SetVec4("u_CameraPos", {frame_.cameraPos.x, frame_.cameraPos.y, frame_.cameraPos.z, 1});
            s.SetVec4("u_LightDir", {frame_.toLight.x, frame_.toLight.y, frame_.toLight.z, 0});
            s.SetVec4("u_LightColor", {frame_.lightColor.r, frame_.lightColor.g, frame_.lightColor.b, 1});
            s.SetVec4("u_Ambient", {frame_.ambient.r, frame_.ambient.g, frame_.ambient.b, 1});
            s.SetFloat("u_Time", static_cast<float>(Time::time()));
            lastProgram_ = s.program();
        }
        s.SetMatrix("u_Model", d.model);
        s.SetMatrix("u_NormalMatrix", NormalMatrix(d.model));
        int unit = 1;  // unit 0 stays free for binding uploads
        for (const auto& u : s.propertyUniforms()) {
            const MaterialValue* v = nullptr;
            if (block) {
                auto it = block->values().find(u.name);
                if (it != block->values().end()) v = &it->second;
            }
            if (!v) {
                auto it = m.values().find(u.name);
                if (it != m.values().end()) v = &it->second;
            }
            s.ApplyProperty(u, v, unit);
        }
        SetState(m);
        d.mesh->Bind();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
        ++calls;
    }

private:
    void WarnOnce(const std::string& what) {
        static std::vector<std::string> warned;
        if (std::find(warned.begin(), warned.end(), what) != warned.end()) return;
        warned.push_back(what);
        Log::Warning("cannot draw: " + what);
    }
    FrameUniforms frame_;
    unsigned lastProgram_ = 0;
};

// The six planes of the view frustum from a view-projection matrix (GL clip space),
// each as (a, b, c, d) with a point inside when a x + b y + c z + d >= 0.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m) {
        auto row = [&](int r) { return Vector4{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
        const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        auto add = [](Vector4 a, Vector4 b, float s) {
            return Vector4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
        };
        planes[0] = add(r3, r0, 1);
        planes[1] = add(r3, r0, -1);
        planes[2] = add(r3, r1, 1);
        planes[3] = add(r3, r1, -1);
        planes[4] = add(r3, r2, 1);
        planes[5] = add(r3, r2, -1);
    }
    bool SphereOutside(Vector3 c, float radius) const {
        for (const auto& p : planes) {
            const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius * len) return true;
        }
        return false;
    }
};

// Local-space meshes entirely outside the frustum are skipped (the track runs far ahead
// of and behind the camera).
bool Culled(const Frustum& f, const DrawItem& d) {
    Vector3 c;
    float r;
    d.mesh->BoundingSphere(c, r);
    const Vector3 wc = d.model.MultiplyPoint3x4(c);
    const float sx = Vector3{d.model(0, 0), d.model(1, 0), d.model(2, 0)}.Magnitude();
    const float sy = Vector3{d.model(0, 1), d.model(1, 1), d.model(2, 1)}.Magnitude();
    const float sz = Vector3{d.model(0, 2), d.model(1, 2), d.model(2, 2)}.Magnitude();
    return f.SphereOutside(wc, r * std::max({sx, sy, sz}));
}

bool Visible(const BaseRenderer* r) { return r->IsAlive() && r->gameObject() && r->isActiveAndEnabled(); }

bool SameValues(const PropertySet* a, const PropertySet* b) {
    if (a == b) return true;
    const bool aEmpty = !a || a->empty(), bEmpty = !b || b->empty();
    if (aEmpty || bEmpty) return aEmpty && bEmpty;
    return a->values() == b->values();
}

// Prefabs give each instance its own copy of an inline material, so materials are alike
// when they draw alike: one shader, one state, equal values.
bool SameMaterial(const Material& a, const Material& b) {
    return &a == &b || (a.shader == b.shader && a.renderQueue == b.renderQueue && a.blend == b.blend &&
                        a.cull == b.cull && a.zWrite == b.zWrite && a.zTest == b.zTest && SameValues(&a, &b));
}

size_t Mix(size_t h, size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

size_t HashFloats(size_t h, std::initializer_list<float> fs) {
    for (float f : fs) h = Mix(h, std::hash<float>{}(f));
    return h;
}

size_t HashValues(size_t h, const PropertySet* p) {
    if (!p) return h;
    for (const auto& [name, value] : p->values()) {
        h = Mix(h, std::hash<std::string>{}(name));
        if (const auto* f = std::get_if<float>(&value))
            h = HashFloats(h, {*f});
        else if (const auto* i = std::get_if<int>(&value))
            h = Mix(h, std::hash<int>{}(*i));
        else if (const auto* v = std::get_if<Vector4>(&value))
            h = HashFloats(h, {v->x, v->y, v->z, v->w});
        else if (const auto* c = std::get_if<Color>(&value))
            h = HashFloats(h, {c->r, c->g, c->b, c->a});
        else if (const auto* t = std::get_if<std::shared_ptr<Texture>>(&value))
            h = Mix(h, std::hash<const void*>{}(t->get()));
    }
    return h;
}

// Equal for draws that SameMaterial and SameValues call alike.
size_t DrawKey(const Queued& q) {
    const Material& m = *q.item.material;
    size_t h = std::hash<const void*>{}(m.shader.get());
    h = Mix(h, static_cast<size_t>(m.renderQueue) * 64 + static_cast<size_t>(m.blend) * 8 +
                   static_cast<size_t>(m.cull) * 4 + (m.zWrite ? 2u : 0u) + (m.zTest ? 1u : 0u));
    h = HashValues(h, &m);
    const MaterialPropertyBlock* b = q.renderer->propertyBlock();
    return HashValues(Mix(h, 1), b && !b->isEmpty() ? b : nullptr);
}

bool Commutes(const Material& m) { return m.blend == BlendMode::Additive && !m.zWrite; }

// Small additive meshes (decals, glows) are the ones worth merging: each draw costs the
// driver far more than moving a few vertices to world space.
constexpr size_t kMergeVertexLimit = 64;

// Two queued draws may be drawn as one when they draw alike (one program, one state, equal
// values) with additive blending and no depth writes (see GroupAdditiveRuns).
bool Mergeable(const Queued& a, const Queued& b) {
    return Commutes(*a.item.material) && a.item.mesh->vertices.size() <= kMergeVertexLimit &&
           b.item.mesh->vertices.size() <= kMergeVertexLimit && SameMaterial(*a.item.material, *b.item.material) &&
           SameValues(a.renderer->propertyBlock(), b.renderer->propertyBlock());
}

// Additive draws that write no depth commute: each adds its colour to the target with
// saturation and leaves alpha and depth alone, so a run of them in the back-to-front order
// gives the same pixels in any order. Each such run is regrouped by how it draws (keeping
// the order among alike draws) so that draws that can be merged come together.
void GroupAdditiveRuns(std::vector<Queued>& q) {
    std::vector<std::pair<size_t, Queued>> keyed;
    for (size_t i = 0; i < q.size();) {
        size_t end = i;
        while (end < q.size() && Commutes(*q[end].item.material)) ++end;
        if (end - i > 1) {
            keyed.clear();
            for (size_t k = i; k < end; ++k) keyed.emplace_back(DrawKey(q[k]), q[k]);
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t k = i; k < end; ++k) q[k] = keyed[k - i].second;
        }
        i = end == i ? i + 1 : end;
    }
}

// Meshes that hold merged draws in world space. A mesh serves one merged draw per frame
// (rewriting a buffer a queued draw still reads would make the driver wait), so the pool
// grows to the most merged draws of a frame and starts over with the next frame.
class MergePool {
public:
    Mesh& Next() {
        if (Time::frameCount() != frame_) {
            frame_ = Time::frameCount();
            used_ = 0;
        }
        if (used_ == meshes_.size()) {
            meshes_.push_back(std::make_unique<Mesh>());
            meshes_.back()->name = "merged draws";
        }
        return *meshes_[used_++];
    }

private:
    std::vector<std::unique_ptr<Mesh>> meshes_;
    size_t used_ = 0;
    std::int64_t frame_ = -1;
};

// The draws [first, last) as one mesh in world space, drawn with an identity model.
DrawItem Merge(const std::vector<Queued>& q, size_t first, size_t last) {
    static MergePool pool;
    Mesh& mesh = pool.Next();
    mesh.vertices.clear();
    mesh.indices.clear();
    for (size_t i = first; i < last; ++i) {
        const DrawItem& d = q[i].item;
        const Matrix4x4 normal = NormalMatrix(d.model);
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (MeshVertex v : d.mesh->vertices) {
            v.position = d.model.MultiplyPoint3x4(v.position);
            v.normal = normal.MultiplyVector(v.normal);
            mesh.vertices.push_back(v);
        }
        for (std::uint32_t k : d.mesh->indices) mesh.indices.push_back(base + k);
    }
    mesh.MarkChanged();
    DrawItem merged = q[first].item;
    merged.mesh = &mesh;
    merged.model = Matrix4x4::Identity();
    return merged;
}

}  // namespace

void SceneDraw::DrawCamera(Camera& cam, float aspect, RenderStats& stats,
                           const std::function<void(bool drawnBefore)>& background) {
    const Matrix4x4 view = cam.ViewMatrix();
    const Matrix4x4 vp = cam.ProjectionMatrix(aspect) * view;
    const Vector3 camPos = cam.transform()->position();

    const Frustum frustum(vp);
    std::vector<Queued> opaque, transparent;
    std::vector<DrawItem> items;
    const auto& all = BaseRenderer::all();
    for (size_t i = 0; i < all.size(); ++i) {
        BaseRenderer* r = all[i];
        // The loop waits on memory (two thousand renderers of a run, their alive flags and
        // game objects spread over the heap, most of them off screen): each renderer is
        // fetched 16 ahead, and its flag and game object 8 ahead, once it has arrived.
        if (i + 16 < all.size()) __builtin_prefetch(all[i + 16]);
        if (i + 8 < all.size()) {
            const BaseRenderer* ahead = all[i + 8];
            __builtin_prefetch(ahead->AliveToken().get());
            __builtin_prefetch(ahead->gameObject());
        }
        // The layer first: it is one read, while being active walks up the hierarchy, and a
        // camera sees a few layers only (the interface camera none of the scenery).
        if (r->drawnByCanvas || !r->IsAlive() || !r->gameObject()) continue;
        const int layer = r->gameObject()->layer();
        if (layer < 0 || layer > 31 || !(cam.cullingMask & (1u << layer))) continue;
        if (!r->isActiveAndEnabled()) continue;
        items.clear();
        r->CollectDraws(camPos, view, items);
        if (items.empty()) continue;
        const float depth = view.MultiplyPoint3x4(r->SortPosition()).z;
        for (const auto& it : items) {
            if (!it.material || !it.mesh || Culled(frustum, it)) continue;
            (it.material->transparent() ? transparent : opaque).push_back({it, r, depth});
            ++stats.renderers;
        }
    }
    std::stable_sort(opaque.begin(), opaque.end(), [](const Queued& a, const Queued& b) {
        if (a.item.material->renderQueue != b.item.material->renderQueue)
            return a.item.material->renderQueue < b.item.material->renderQueue;
        if (a.item.material->shader != b.item.material->shader)
            return a.item.material->shader.get() < b.item.material->shader.get();
        return a.depth < b.depth;
    });
    std::stable_sort(transparent.begin(), transparent.end(), [](const Queued& a, const Queued& b) {
        if (a.item.material->renderQueue != b.item.material->renderQueue)
            return a.item.material->renderQueue < b.item.material->renderQueue;
        if (a.renderer->sortingOrder != b.renderer->sortingOrder)
            return a.renderer->sortingOrder < b.renderer->sortingOrder;
        return a.depth > b.depth;
    });

    GroupAdditiveRuns(transparent);

    Drawer drawer(MakeFrame(vp, camPos));
    bool backgroundDrawn = !background;
    auto drawBackground = [&] {
        if (backgroundDrawn) return;
        backgroundDrawn = true;
        background(drawer.calls > 0);
        drawer.StateChanged();
    };
    for (const auto& q : opaque) {
        if (q.item.material->renderQueue >= RenderQueue::AlphaTest) drawBackground();
        drawer.Draw(q.item, q.renderer->propertyBlock());
    }
    drawBackground();
    for (size_t i = 0; i < transparent.size();) {
        size_t end = i + 1;
        while (end < transparent.size() && Mergeable(transparent[i], transparent[end])) ++end;
        const MaterialPropertyBlock* block = transparent[i].renderer->propertyBlock();
        drawer.Draw(end - i > 1 ? Merge(transparent, i, end) : transparent[i].item, block);
        i = end;
    }
    stats.drawCalls += drawer.calls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

void SceneDraw::DrawOne(BaseRenderer& r, const Matrix4x4& viewProj, const Vector3* cameraPosition) {
    if (!Visible(&r) || gl::ContextGeneration() == 0) return;
    // A canvas has no camera position; a point far in front of the canvas along -z stands in.
    const Vector3 camPos = cameraPosition ? *cameraPosition : Vector3{0, 0, -10000};
    const Matrix4x4 view = Matrix4x4::Translate(-camPos);
    std::vector<DrawItem> items;
    r.CollectDraws(camPos, view, items);
    Drawer drawer(MakeFrame(viewProj, camPos));
    for (const auto& it : items)
        if (it.material && it.mesh) drawer.Draw(it, r.propertyBlock());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace engine
