#pragma once
// The SDL2 window and its OpenGL ES 3.0 context. With a display the window is portrait:
// at first start the largest 720:1560 window that fits the display's usable area, later
// the size, position and full-screen state the player left (WindowPlacement.h). It is
// resizable and shows the game's picture letterboxed inside it; F11 or Alt+Enter switches
// full screen. Its events feed engine/input, focus changes pause and resume the app, and
// closing it ends the frame loop. Frames are paced to the display when vsync is refused
// (FramePacer.h). Headless there is no window: a hidden one on SDL's
// offscreen driver (an EGL context on the software rasteriser) is made on demand, the
// first time a frame has to be drawn for a capture.
#include <string>

#include "engine/core/Math.h"
#include "engine/platform/FrameLoop.h"

namespace engine {

struct Options;

class Window : public Subsystem {
public:
    static Window& Get();

    // Windowed runs: opens the visible window and joins the frame loop. False (with a
    // message for the user) when there is no display or no GL. Headless runs: only
    // prepares SDL's offscreen driver and joins the frame loop; no window yet.
    static bool Start(const Options& options, std::string* error);
    // Called first thing at start-up: when this run will draw (a window, a capture headless,
    // or `capturesLater`: a script's capture step), starts loading the GL driver on a thread
    // of its own, so that the driver's code and its one-time set-up are ready when Start or
    // EnsureContext needs them. Does nothing in the browser, where the page has its GL.
    static void PrepareGL(const Options& options, bool capturesLater = false);

    // Makes sure a GL context is current (creating the hidden offscreen one headless).
    static bool EnsureContext(std::string* error);
    static bool hasContext();
    // A visible window exists (frames are drawn every frame).
    static bool isOpen();
    // The window's back buffer is what a screen shows, so a picture that fills it exactly can
    // be drawn straight into it. False headless, on SDL's offscreen driver (its window is a
    // buffer nobody sees, whose swap neither shows nor waits for the frame) and in the
    // browser.
    static bool showsBackBuffer();

    // Size of the window's drawable in pixels, and the letterboxed rectangle inside it
    // that shows the game (origin bottom-left, as GL viewports).
    static void DrawableSize(int& w, int& h);
    static Rect CanvasViewport();
    static void Present();  // swaps buffers (windowed only)

    const char* Name() const override { return "Window"; }
    void PollEvents() override;
    void Shutdown() override;

    // Reference aspect kept by the letterbox.
    static constexpr int kReferenceWidth = 720;
    static constexpr int kReferenceHeight = 1560;
    // The letterboxed rectangle for a drawable of w x h (exposed for tests).
    static Rect Letterbox(int w, int h);

private:
    Window() = default;
    void UpdateScreenSize();
};

}  // namespace engine
