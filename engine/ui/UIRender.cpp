// Until the renderer's 2D pass exists the canvases are laid out and routed but not drawn.
#include "engine/ui/UISystem.h"

namespace engine {

void InstallUIRenderPass(UISystem&) {}
std::vector<PointerSample> DefaultPointerSamples() { return {}; }

}  // namespace engine
