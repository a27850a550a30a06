/*
 * Keeps a process-wide list of live renderers and manages each one's material slots and property
 * block. Construction adds the object to the list and destruction removes it. The ownership flag
 * records that slot 0 is already a private clone; both setters clear it, so the next material()
 * call clones again.
 */
#include "engine/render/BaseRenderer.h"

#include <algorithm>

#include "engine/scene/Transform.h"

namespace engine {

namespace {
std::vector<BaseRenderer*>& Registry() {
    static std::vector<BaseRenderer*> list;
    return list;
}
// Lets sharedMaterial() return a reference even when there are no slots.
const std::shared_ptr<Material> kNoMaterial;
}  // namespace

BaseRenderer::BaseRenderer() { Registry().push_back(this); }
BaseRenderer::~BaseRenderer() { std::erase(Registry(), this); }
const std::vector<BaseRenderer*>& BaseRenderer::all() { return Registry(); }

const std::shared_ptr<Material>& BaseRenderer::sharedMaterial() const {
    return materials_.empty() ? kNoMaterial : materials_[0];
}

void BaseRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty())
        materials_.push_back(std::move(m));
    else
        materials_[0] = std::move(m);
    ownsMaterial_ = false;
}

void BaseRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    materials_ = std::move(m);
    ownsMaterial_ = false;
}

Material* BaseRenderer::material() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    if (!ownsMaterial_) {
        materials_[0] = materials_[0]->Clone();
        ownsMaterial_ = true;
    }
    return materials_[0].get();
}

void BaseRenderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    block_ = block;
    // An empty block counts as none, so propertyBlock() then returns null.
    hasBlock_ = !block.isEmpty();
}

Vector3 BaseRenderer::SortPosition() const { return transform()->position(); }

}  // namespace engine
