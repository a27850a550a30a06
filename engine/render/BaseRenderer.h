#pragma once
// Base of every component that draws in the 3D passes: mesh renderers, particle systems,
// trails and 3D text. It holds the materials (shared, or the renderer's own copy once
// `material()` is asked for), the per-renderer property block, and the flags the camera
// passes read. The renderer subsystem finds every live renderer through `all()`.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

class Mesh;

// What a renderer hands to the draw code for one camera: a mesh in world or local space.
struct DrawItem {
    const Mesh* mesh = nullptr;
    Matrix4x4 model;  // local to world (identity for world-space geometry)
    const Material* material = nullptr;
    int subMesh = 0;
};

class BaseRenderer : public Component {
public:
    ~BaseRenderer() override;

    // The shared material (first slot). Changing it changes every renderer sharing it.
    const std::shared_ptr<Material>& sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    // This renderer's own material: on first call the shared one is copied so that changes
    // stay on this renderer.
    Material* material();

    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
    const MaterialPropertyBlock* propertyBlock() const { return hasBlock_ ? &block_ : nullptr; }

    // Drawn by a UI canvas pass (RenderView::DrawRenderer) instead of the cameras.
    bool drawnByCanvas = false;
    int sortingOrder = 0;  // among transparent renderers: lower first

    // World-space bounds centre, for back-to-front sorting.
    virtual Vector3 SortPosition() const;
    // The geometry to draw for a camera with this view-projection and position.
    virtual void CollectDraws(const Vector3& cameraPosition, const Matrix4x4& view, std::vector<DrawItem>& out) = 0;

    static const std::vector<BaseRenderer*>& all();

protected:
    BaseRenderer();

private:
    std::vector<std::shared_ptr<Material>> materials_;
    bool ownsMaterial_ = false;
    MaterialPropertyBlock block_;
    bool hasBlock_ = false;
};

}  // namespace engine
