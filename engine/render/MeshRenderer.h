#pragma once
// MeshFilter holds the mesh of an object; MeshRenderer draws it with its materials (one
// per sub-mesh; this engine's meshes have one) at the object's world transform.
//
// Template keys. MeshFilter: "mesh" (box, roundedBox, sphere, plane, quad), and for a mesh
// of its own "size", "radius", "segments" (roundedBox), "slices", "stacks" (sphere),
// "subdivisions" (plane). MeshRenderer: "material" (a resource path such as
// "Materials/Tile", shared, or an inline material object; default: a shared "Shaders/Lit"),
// "color" (a property block "_Color"), "drawnByCanvas", "sortingOrder".
#include <memory>

#include "engine/render/BaseRenderer.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    const char* TypeName() const override { return "MeshFilter"; }
    std::shared_ptr<Mesh> mesh;
    // Shared built-in meshes by name ("box", "sphere", "plane", "quad", "roundedBox").
    static std::shared_ptr<Mesh> BuiltinMesh(std::string_view name);
    static void RegisterComponent();
};

class MeshRenderer : public BaseRenderer {
public:
    const char* TypeName() const override { return "MeshRenderer"; }
    void CollectDraws(const Vector3& cameraPosition, const Matrix4x4& view, std::vector<DrawItem>& out) override;
    static void RegisterComponent();
};

// Reads a "material" template value: a resource path (shared) or an inline object.
std::shared_ptr<Material> MaterialFromTemplate(class TemplateProps& p, std::string_view key,
                                               std::string_view defaultShader);

}  // namespace engine
