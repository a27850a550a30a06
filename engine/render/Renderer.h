#pragma once
// The render subsystem. Each frame that is drawn (every frame with a window; headless only
// the frames a capture is due), it renders into the screen target, an offscreen buffer the
// size of the device screen (Device::screenWidth x screenHeight):
//   1. cameras in ascending depth: clear by the camera's flags, opaque renderers of the
//      camera's culling mask (front to back), then transparent ones (back to front);
//   2. extra passes in ascending order (the UI canvas draws in one), with a Batch2D;
//   3. the target is shown in the window (letterboxed) and/or read back for a capture.
// Captures ("--screenshot FILE --at S", a script's "shot") are written as PNG.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/FrameLoop.h"

namespace engine {

class Batch2D;
class BaseRenderer;
class Camera;
struct Options;

// What a pass draws into: the target's pixel size and the 2D batch, begun for the target
// with a projection of one unit per target pixel (origin bottom-left). A canvas laid out
// in 720 x 1560 reference units sets Batch2D::CanvasProjection(720, 1560) instead.
struct RenderView {
    int width = 0, height = 0;
    Batch2D* batch = nullptr;
    // Draws one renderer (a particle system in a UI list, say) at this point of the pass
    // with the batch's current view-projection; flushes the batch first.
    void DrawRenderer(BaseRenderer& renderer) const;
};

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int renderers = 0;
    int framesRendered = 0;
};

class Renderer : public Subsystem {
public:
    static Renderer& Get();

    // Joins the frame loop and takes the capture options (--screenshot / --at).
    static void Start(const Options& options);
    const char* Name() const override { return "Renderer"; }
    void Render() override;
    void Shutdown() override;

    // Cameras deeper than this draw after the passes, over the screens (a 3D object shown
    // inside a screen); the others draw before them.
    static constexpr float kOverlayDepth = 10;
    // Extra passes after the 3D cameras, in ascending order. Returns an id for RemovePass.
    static int AddPass(int order, std::function<void(const RenderView&)> pass);
    static void RemovePass(int id);

    // Writes a PNG of the frame being rendered at the end of this frame.
    static void RequestCapture(const std::string& path);
    // Renders the scene now into an offscreen target of this size and reads it back
    // (rows top to bottom, RGBA). False without a GL context (error says why).
    static bool RenderToPixels(int width, int height, std::vector<unsigned char>& rgba, std::string* error);
    // Renders the scene into the offscreen target and waits for the GPU (frame timing).
    static bool DrawOffscreen(int width, int height, std::string* error);
    // Writes an opaque RGB PNG (alpha is dropped: frames are opaque) through a temporary
    // file and a rename, so a reader never sees a partial picture.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
                         std::string* error);

    // Lighting shared by lit shaders when the scene has no Light component.
    Vector3 defaultLightDirection{0.35f, -0.8f, 0.45f};
    Color defaultLightColor{1, 0.97f, 0.92f, 1};
    Color ambientColor{0.36f, 0.34f, 0.48f, 1};

    const RenderStats& stats() const { return stats_; }
    // Drawing every frame (a window) or only for captures (headless).
    bool alwaysRender() const { return alwaysRender_; }

private:
    struct Pass {
        int id;
        int order;
        std::function<void(const RenderView&)> fn;
    };
    Renderer();
    ~Renderer() override;
    // Draws the frame into the offscreen target, or into the window's back buffer when
    // `toWindow` (the picture then fills the window exactly).
    bool DrawFrame(int width, int height, bool toWindow, std::string* error);
    void DrawSky(const Camera& camera, bool drawnBefore);
    void PollScreenshot();
    void NoteFirstFrame();

    std::vector<Pass> passes_;
    int nextPassId_ = 1;
    std::vector<std::string> captures_;
    std::string screenshot_;
    double screenshotAt_ = 0;
    bool screenshotDone_ = false;
    bool alwaysRender_ = false;
    RenderStats stats_;
    int framesRendered_ = 0;
    double firstFrameMs_ = -1;  // when the first frame was drawn, in ms after the program began
    struct Gpu;
    std::unique_ptr<Gpu> gpu_;
    std::unique_ptr<Batch2D> batch_;
    friend struct RenderView;
};

}  // namespace engine
