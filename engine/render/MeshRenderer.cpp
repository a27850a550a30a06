/*
 * Gives scene objects a mesh and turns it into draw items, with both component types built from
 * template data. The registered factories fill a MeshFilter with a mesh from one of two caches,
 * and a MeshRenderer with a material and drawing options. CollectDraws later looks up the
 * MeshFilter on its own object and pairs that mesh with the renderer's materials. Cached meshes
 * and default materials sit in function-level static maps that are never emptied, so objects share
 * them and they live until the program ends.
 */
#include "engine/render/MeshRenderer.h"

#include <cstdio>
#include <map>

#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"

namespace engine {

std::shared_ptr<Mesh> MeshFilter::BuiltinMesh(std::string_view name) {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
    if (auto it = meshes.find(name); it != meshes.end()) return it->second;
    std::shared_ptr<Mesh> m;
    if (name == "box")
        m = Mesh::Box();
    else if (name == "roundedBox")
        m = Mesh::RoundedBox(Vector3::One(), 0.15f, 4);
    else if (name == "sphere")
        m = Mesh::Sphere();
    else if (name == "plane")
        m = Mesh::Plane();
    else if (name == "quad")
        m = Mesh::Quad();
    // An unknown name leaves m null; it is not cached, and the null return is how the caller
    // learns that the name was wrong.
    if (m) meshes.emplace(std::string(name), m);
    return m;
}

namespace {
// Template meshes of the same kind and size are one mesh: a track builds hundreds of tiles
// from a few templates, and each would otherwise hold (and upload) its own copy. Meshes
// from templates are never changed after they are built.
template <class Build>
std::shared_ptr<Mesh> SharedMesh(const std::string& kind, std::initializer_list<float> params, Build build) {
    // Each lambda type instantiates this template separately, so each call site has a map of its
    // own.
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
    std::string key = kind;
    // Six decimals would print 0.1f and the next float up alike, and the second request would then
    // get the first one's mesh.
    for (float v : params) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %a", static_cast<double>(v));  // exact: equal floats, equal keys
        key += buf;
    }
    if (auto it = meshes.find(key); it != meshes.end()) return it->second;
    std::shared_ptr<Mesh> m = build();
    if (m) meshes.emplace(std::move(key), m);
    return m;
}
}  // namespace

void MeshRenderer::CollectDraws(const Vector3&, const Matrix4x4&, std::vector<DrawItem>& out) {
    auto* f = gameObject()->GetComponent<MeshFilter>();
    // A filter whose template named an unknown mesh has a null mesh and ends here.
    if (!f || !f->mesh || f->mesh->indices.empty()) return;
    // Raw pointers go into the list, so the mesh and the materials must stay alive until it has
    // been drawn.
    for (const auto& m : sharedMaterials())
        if (m) out.push_back({f->mesh.get(), transform()->localToWorldMatrix(), m.get(), 0});
}

// An absent key gives the shared default, a string loads by path, and another kind of value is
// built as an inline material. On failure the error goes to p.Fail and the result is null.
std::shared_ptr<Material> MaterialFromTemplate(TemplateProps& p, std::string_view key, std::string_view defaultShader) {
    if (!p.Has(key)) {
        // One shared default per shader, like a default material asset.
        static std::map<std::string, std::shared_ptr<Material>, std::less<>> defaults;
        auto it = defaults.find(defaultShader);
        if (it == defaults.end())
            it = defaults.emplace(std::string(defaultShader), Material::Create(defaultShader)).first;
        return it->second;
    }
    const nlohmann::json* v = p.Raw(key);
    std::string error;
    std::shared_ptr<Material> m;
    if (v->is_string())
        m = Material::Load(v->get<std::string>(), &error);
    else
        m = Material::FromJson(*v, std::string(key), &error);
    if (!m) p.Fail("'" + std::string(key) + "': " + error);
    return m;
}

void MeshFilter::RegisterComponent() {
    ComponentRegistry::Register("MeshFilter", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* f = go.AddComponent<MeshFilter>();
        const std::string kind = p.String("mesh", "box");
        // One measure is enough to leave the built-in meshes, even one the kind does not use. The
        // fallbacks below equal the built-in measures, so a sphere with only radius 2 still gets
        // 24 slices and 16 stacks.
        const bool custom = p.Has("size") || p.Has("radius") || p.Has("segments") || p.Has("slices") ||
                            p.Has("stacks") || p.Has("subdivisions");
        if (!custom) {
            f->mesh = BuiltinMesh(kind);
            if (!f->mesh) p.Fail("'mesh' must be box, roundedBox, sphere, plane or quad");
            return f;
        }
        if (kind == "box") {
            const Vector3 s = p.Vec3("size", Vector3::One());
            f->mesh = SharedMesh(kind, {s.x, s.y, s.z}, [&] { return Mesh::Box(s); });
        } else if (kind == "roundedBox") {
            const Vector3 s = p.Vec3("size", Vector3::One());
            const float r = p.Float("radius", 0.15f);
            const int n = p.Int("segments", 4);
            f->mesh =
                SharedMesh(kind, {s.x, s.y, s.z, r, static_cast<float>(n)}, [&] { return Mesh::RoundedBox(s, r, n); });
        } else if (kind == "sphere") {
            const float r = p.Float("radius", 0.5f);
            const int sl = p.Int("slices", 24), st = p.Int("stacks", 16);
            f->mesh = SharedMesh(kind, {r, static_cast<float>(sl), static_cast<float>(st)},
                                 [&] { return Mesh::Sphere(r, sl, st); });
        } else if (kind == "plane") {
            const Vector2 s = p.Vec2("size", {10, 10});
            const int n = p.Int("subdivisions", 1);
            f->mesh = SharedMesh(kind, {s.x, s.y, static_cast<float>(n)}, [&] { return Mesh::Plane(s, n); });
        } else if (kind == "quad") {
            const Vector2 s = p.Vec2("size", {1, 1});
            f->mesh = SharedMesh(kind, {s.x, s.y}, [&] { return Mesh::Quad(s); });
        } else {
            p.Fail("'mesh' must be box, roundedBox, sphere, plane or quad");
        }
        return f;
    });
}

void MeshRenderer::RegisterComponent() {
    ComponentRegistry::Register("MeshRenderer", [](GameObject& go, TemplateProps& p) -> Component* {
        auto* r = go.AddComponent<MeshRenderer>();
        r->SetSharedMaterial(MaterialFromTemplate(p, "material", "Shaders/Lit"));
        // The colour goes into this renderer's own property block because the material may be
        // shared; setting it there would tint other objects too.
        if (p.Has("color")) {
            MaterialPropertyBlock b;
            b.SetColor("_Color", p.Colour("color", Color::White()));
            r->SetPropertyBlock(b);
        }
        r->drawnByCanvas = p.Bool("drawnByCanvas", false);
        r->sortingOrder = p.Int("sortingOrder", 0);
        return r;
    });
}

}  // namespace engine
