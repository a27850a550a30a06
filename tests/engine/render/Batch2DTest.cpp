#include "RenderFixture.h"
#include "engine/render/Batch2D.h"
#include "engine/render/Texture.h"

namespace engine::test {

// The UI draws through passes: canvas-space quads, scissor masks, world clip rectangles
// and additive glows.
TEST_F(RenderTest, PassQuadsHonourScissorWorldClipAndBlendModes) {
    const unsigned char red[4] = {255, 0, 0, 255};
    auto tex = Texture::FromRGBA(1, 1, red);
    const int id = Renderer::AddPass(10, [&](const RenderView& v) {
        Batch2D& b = *v.batch;
        EXPECT_EQ(v.width, 100);
        EXPECT_EQ(v.height, 200);
        // Canvas units = pixels here; a full-target grey quad.
        const Vector3 full[4] = {{0, 0, 0}, {0, 200, 0}, {100, 200, 0}, {100, 0, 0}};
        b.DrawQuad(nullptr, full, Rect{0, 0, 1, 1}, Color(0.25f, 0.25f, 0.25f, 1));
        // Red, but only inside a scissor of the lower-left 50 x 50 pixels.
        b.PushScissor({0, 0, 50, 50});
        b.PushScissor({25, 25, 100, 100});  // nested: intersected to 25..50
        b.DrawQuad(tex.get(), full, Rect{0, 0, 1, 1}, Color::White());
        b.PopScissor();
        b.PopScissor();
        // Additive green over the top half, world-clipped to x < 30.
        b.SetWorldClip(Vector4{0, 0, 30, 200});
        const Vector3 top[4] = {{0, 100, 0}, {0, 200, 0}, {100, 200, 0}, {100, 100, 0}};
        b.DrawQuad(nullptr, top, Rect{0, 0, 1, 1}, Color(0, 0.5f, 0, 1), BlendMode::Additive);
        b.SetWorldClip(std::nullopt);
    });
    Image img = Render(100, 200);
    Renderer::RemovePass(id);
    auto px = [&](int x, int yFromBottom) { return img.At(x, 199 - yFromBottom); };
    EXPECT_EQ(px(40, 40)[0], 255);  // inside both scissors
    EXPECT_EQ(px(10, 10)[0], 64);   // outside the inner one: grey
    EXPECT_EQ(px(60, 40)[0], 64);
    EXPECT_EQ(px(10, 150)[1], 64 + 128);  // additive on grey inside the clip
    EXPECT_EQ(px(10, 150)[0], 64);
    EXPECT_EQ(px(50, 150)[1], 64);  // clipped away
}

TEST(Batch2D, WorldToPixelsUsesTheViewProjection) {
    Batch2D b;
    b.Begin(720, 1560);
    const Vector3 rect[4] = {{24, 100, 0}, {24, 300, 0}, {696, 300, 0}, {696, 100, 0}};
    EXPECT_EQ(b.WorldToPixels(rect, 4), (PixelRect{24, 100, 672, 200}));
    b.SetViewProjection(Batch2D::CanvasProjection(1440, 3120));  // canvas twice the target
    EXPECT_EQ(b.WorldToPixels(rect, 4), (PixelRect{12, 50, 336, 100}));
    EXPECT_EQ(PixelRect::Intersect({0, 0, 10, 10}, {20, 20, 5, 5}).Empty(), true);
}

}  // namespace engine::test
