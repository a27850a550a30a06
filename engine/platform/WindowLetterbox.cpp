#include "engine/platform/Window.h"

// Shared by every window backend.
namespace engine {

Rect Window::Letterbox(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    const double ref = static_cast<double>(kReferenceWidth) / kReferenceHeight;
    double vw = w, vh = h;
    if (static_cast<double>(w) / h > ref)
        vw = h * ref;  // too wide: bars left and right
    else
        vh = w / ref;  // too tall: bars top and bottom
    const int iw = static_cast<int>(vw + 0.5), ih = static_cast<int>(vh + 0.5);
    return {static_cast<float>((w - iw) / 2), static_cast<float>((h - ih) / 2), static_cast<float>(iw),
            static_cast<float>(ih)};
}

}  // namespace engine
