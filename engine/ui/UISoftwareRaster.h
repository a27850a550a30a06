#pragma once
// Draws a UI draw list into a bitmap on the CPU: the same triangles, texture sampling
// (bilinear), colours, clip rectangles and alpha blending as the GPU pass. Tests check
// pixels with it, and tools preview screens without a GL context.
#include "engine/ui/Bitmap.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

// `target` rows run top to bottom; draw-list positions have y up from the bottom.
void RasterizeDrawList(const UIDrawList& list, Bitmap& target);

}  // namespace engine
