#pragma once
// The 3D part of a frame (render module internal): for one camera, the renderers of its
// culling mask, opaque ones front to back, then transparent ones back to front.
#include <functional>

#include "engine/core/Math.h"

namespace engine {

class BaseRenderer;
class Camera;
struct RenderStats;

namespace SceneDraw {
// Draws everything `camera` sees into the current viewport. `background`, when given, runs
// once after the opaque renderers of the queues below RenderQueue::AlphaTest and before
// the rest (a background drawn on the far plane is then shaded only where they left the
// depth cleared; far-plane quads of queue AlphaTest and transparent renderers draw over it).
// Its argument says whether anything was drawn before it (false: the depth is still clear).
void DrawCamera(Camera& camera, float aspect, RenderStats& stats,
                const std::function<void(bool drawnBefore)>& background = {});
// Draws one renderer under `viewProj` (canvas-drawn particles); cameraPosition may be null.
void DrawOne(BaseRenderer& renderer, const Matrix4x4& viewProj, const Vector3* cameraPosition);
}  // namespace SceneDraw

}  // namespace engine
