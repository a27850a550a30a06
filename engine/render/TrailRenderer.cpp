/*
 * Records where an object has been and turns that path into a camera-facing ribbon. LateUpdate
 * maintains the deque of timed points, dropping old ones at the front and adding new ones at the
 * back; CollectDraws reads it, rebuilds mesh_ for the given camera and queues one draw. Both treat
 * the object's current position as the head only while emitting is on.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"

namespace engine {

TrailRenderer::TrailRenderer() {
    wantsLateUpdate = true;
    SetSharedMaterial(DefaultMaterial());
}

std::shared_ptr<Material> TrailRenderer::DefaultMaterial() {
    // One material is shared by the trails that keep the default, so changing it through one of
    // them changes the others.
    static std::shared_ptr<Material> m;
    if (!m) {
        m = Material::Create("Shaders/Particle");
        m->name = "Trail (additive)";
        m->blend = BlendMode::Additive;
        m->renderQueue = RenderQueue::Transparent;
        m->zWrite = false;
        m->cull = CullMode::Off;
        m->SetFloat("_SoftDot", 0);  // soft edges across the ribbon
    }
    return m;
}

void TrailRenderer::Clear() { points_.clear(); }

// Points kept from before would stretch the ribbon from the old place to wherever the object is
// enabled again.
void TrailRenderer::OnEnable() { points_.clear(); }

void TrailRenderer::LateUpdate() {
    const double now = Time::time();
    while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
    // Expiry has already run, so a trail that stops emitting still shortens and disappears.
    if (!emitting) return;
    const Vector3 p = transform()->position();
    // A point is left behind every minVertexDistance; the ribbon's head is the object itself.
    if (points_.empty() || Vector3::Distance(points_.back().position, p) >= minVertexDistance)
        points_.push_back({p, now});
}

void TrailRenderer::CollectDraws(const Vector3& cameraPosition, const Matrix4x4&, std::vector<DrawItem>& out) {
    std::vector<Vector3> pts;
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) pts.push_back(it->position);  // newest first
    if (emitting) {
        const Vector3 head = transform()->position();
        // LateUpdate may just have stored a point at this very position; adding it twice would
        // make a segment without length, and so without a direction.
        if (pts.empty() || Vector3::Distance(pts.front(), head) > 1e-4f) pts.insert(pts.begin(), head);
    }
    const size_t n = pts.size();
    if (n < 2 || !sharedMaterial()) {
        mesh_.vertices.clear();
        mesh_.indices.clear();
        return;
    }
    std::vector<Vector3> side(n);
    std::vector<float> widths(n);
    std::vector<Color> colors(n);
    float total = 0;
    std::vector<float> along(n, 0);
    // Gaps of 1 and 3 give along 0, 1, 4 and t 0, 0.25, 1; with widths 0.5 to 0 the middle point
    // is 0.375 wide.
    for (size_t i = 1; i < n; ++i) along[i] = total += Vector3::Distance(pts[i - 1], pts[i]);
    for (size_t i = 0; i < n; ++i) {
        // The last point has no successor and takes the direction of the segment before it.
        const Vector3 tangent = (i + 1 < n ? pts[i + 1] - pts[i] : pts[i] - pts[i - 1]).Normalized();
        const Vector3 toCam = (cameraPosition - pts[i]).Normalized();
        Vector3 s = Vector3::Cross(tangent, toCam).Normalized();
        // The cross product vanishes where the ribbon points straight at the camera, so a fixed
        // side stands in.
        if (s.SqrMagnitude() < 1e-8f) s = Vector3::Up();
        side[i] = s;
        const float t = total > 0 ? along[i] / total : 0;
        widths[i] = Mathf::LerpUnclamped(startWidth, endWidth, t);
        colors[i] = Color::Lerp(startColor, endColor, t);
    }
    Mesh::BuildRibbon(mesh_, pts, side, widths, colors);
    // The points are already in world space, hence the identity matrix. The item points at mesh_,
    // which the next call rewrites.
    out.push_back({&mesh_, Matrix4x4::Identity(), sharedMaterial().get(), 0});
}

void TrailRenderer::RegisterComponent() {
    ComponentRegistry::Register("TrailRenderer", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* t = go.AddComponent<TrailRenderer>();
        t->time = p.Float("time", t->time);
        t->startWidth = p.Float("startWidth", t->startWidth);
        t->endWidth = p.Float("endWidth", t->endWidth);
        t->startColor = p.Colour("startColor", t->startColor);
        t->endColor = p.Colour("endColor", t->endColor);
        t->minVertexDistance = p.Float("minVertexDistance", t->minVertexDistance);
        t->emitting = p.Bool("emitting", t->emitting);
        if (p.Has("material")) t->SetSharedMaterial(MaterialFromTemplate(p, "material", "Shaders/Particle"));
        t->sortingOrder = p.Int("sortingOrder", 0);
        return t;
    });
}

}  // namespace engine
