#include <gtest/gtest.h>

#include "engine/platform/Window.h"

namespace engine {
namespace {

TEST(Window, LetterboxKeepsTheReferenceAspect) {
    const struct {
        int w, h;
        Rect expect;
    } cases[] = {
        {450, 975, {0, 0, 450, 975}},  // the default window: exact
        {720, 1560, {0, 0, 720, 1560}},
        {900, 975, {225, 0, 450, 975}},     // too wide: bars left and right
        {450, 1200, {0, 112, 450, 975}},    // too tall: bars top and bottom
        {1920, 1080, {711, 0, 498, 1080}},  // landscape monitor
        {0, 500, {0, 0, 0, 0}},             // minimised
    };
    for (const auto& c : cases) {
        const Rect r = Window::Letterbox(c.w, c.h);
        EXPECT_EQ(r, c.expect) << c.w << " x " << c.h << " -> " << r.x << "," << r.y << " " << r.width << " x "
                               << r.height;
    }
}

}  // namespace
}  // namespace engine
