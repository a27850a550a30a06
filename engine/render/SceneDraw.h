#pragma once
// The 3D part of a frame (render module internal): for one camera, the renderers of its
// culling mask, opaque ones front to back, then transparent ones back to front.
#include "engine/core/Math.h"

namespace engine {

class BaseRenderer;
class Camera;
struct RenderStats;

namespace SceneDraw {
// Draws everything `camera` sees into the current viewport.
void DrawCamera(Camera& camera, float aspect, RenderStats& stats);
// Draws one renderer under `viewProj` (canvas-drawn particles); cameraPosition may be null.
void DrawOne(BaseRenderer& renderer, const Matrix4x4& viewProj, const Vector3* cameraPosition);
}  // namespace SceneDraw

}  // namespace engine
