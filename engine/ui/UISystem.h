#pragma once
// The UI's place in the frame loop: at the input step it routes the primary pointer
// through the event system, after the late update it lays out every canvas, and the
// renderer's UI pass draws every canvas in one batch. Installed by the first canvas.
#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/FrameLoop.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

class UISystem : public Subsystem {
public:
    // Frame-loop order: after input (which polls first), before game code.
    static constexpr int kOrder = 50;
    // Renderer pass order of the canvases.
    static constexpr int kPassOrder = 100;

    static UISystem& Get();
    static void Install();

    // Where pointer samples come from; by default the input layer's primary pointer.
    using PointerSource = std::function<std::vector<PointerSample>()>;
    static void SetPointerSource(PointerSource source);
    static std::vector<PointerSample> PollPointer();

    const char* Name() const override { return "UI"; }
    void PollEvents() override;
    void LateUpdate() override;

    // A bitmap's texture not drawn for this many frames leaves the GPU (a closed screen's
    // atlas pages); drawn again, it uploads again (an atlas page decodes its file anew).
    static inline int keepUnusedTexturesFrames = 600;
    // Textures the canvases hold on the GPU now (diagnostics, tests).
    static int texturesOnGpu();
    // Puts these bitmaps' textures on the GPU ahead of the frame that first draws them (a
    // screen about to open): an atlas page that gave its pixels up is decoded on a worker
    // thread, then uploaded, one page per frame, and gives its pixels up again. Starts only
    // once a frame was drawn after the request: nothing happens when no frame is drawn
    // (headless without a capture, or after its capture).
    static void PrefetchTextures(const std::vector<std::shared_ptr<Bitmap>>& bitmaps);
    // Advances the prefetch (after the late update, every frame).
    static void AdvancePrefetch();
    // Pages still waiting to be prefetched (tests).
    static int prefetchesPending();

    // The draw list of the last drawn frame (tests, benchmarks).
    const UIDrawList& lastDrawList() const { return drawList_; }
    // Lays out and fills the draw list now without drawing it.
    const UIDrawList& BuildDrawList();
    // The screen rectangle drawn lists cover (the renderer's target); nothing outside it
    // goes into the list. Unset: everything does (software rasterising, tests).
    void SetVisibleArea(std::optional<Rect> area) { drawList_.SetVisibleArea(area); }

private:
    UISystem() = default;
    UIDrawList drawList_;
    int passId_ = 0;
    friend struct UIRenderBridge;
};

}  // namespace engine
