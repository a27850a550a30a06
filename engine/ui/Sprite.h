#pragma once
// A named rectangle of an atlas bitmap, with optional 9-slice borders.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Bitmap.h"

namespace engine {

struct Sprite {
    std::string name;
    std::shared_ptr<Bitmap> texture;
    Rect rect;       // pixels, origin at the bitmap's top-left
    Vector4 border;  // 9-slice borders in pixels: left, bottom, right, top
    Vector2 pivot{0.5f, 0.5f};

    Vector2 size() const { return {rect.width, rect.height}; }
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    // Texture coordinates of a point given as fractions of the sprite (0,0 = bottom-left,
    // 1,1 = top-right); v grows downwards through the bitmap, as its rows are stored.
    Vector2 UV(float fx, float fy) const {
        const float w = texture ? static_cast<float>(texture->width) : 1.0f;
        const float h = texture ? static_cast<float>(texture->height) : 1.0f;
        return {(rect.x + fx * rect.width) / w, (rect.y + (1.0f - fy) * rect.height) / h};
    }
};

}  // namespace engine
