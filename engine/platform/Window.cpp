#include "engine/platform/Window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/Device.h"
#include "engine/platform/FingerIds.h"
#include "engine/platform/Options.h"
#include "engine/platform/WindowPlacement.h"
#include "engine/render/GL.h"

namespace engine {

namespace {
SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
bool visible = false;
bool onScreen = false;  // a window of a display's video driver, not the offscreen one
bool videoUp = false;
bool fixedScreen = false;  // --screen given: the screen size is not the window's
int nextGeneration = 1;
std::string contextError;
IntRect windowedRect;     // the last client area outside full screen
bool remembered = false;  // the placement came from the data folder
constexpr int kMinWidth = 180, kMinHeight = 390;

// ---- GL driver warm-up ----

// Loading the GL driver (for the software rasteriser, the driver and LLVM: tens of megabytes
// of code to map and relocate) and setting up its screen is the longest single step before
// the first picture, and it needs nothing of the game. A thread does it through EGL's device
// platform, the way SDL's offscreen driver opens GL (the same device in the same order, so
// the same EGL display, found already initialised), while the main thread reads the tables
// and builds the scene. In a window SDL opens GL through GLX or EGL on the display: the
// driver's code is then loaded and its once-per-process set-up done. SDL creates no window
// before the thread has finished.
struct DriverWarmUp {
    std::thread thread;
    void Finish() {
        if (thread.joinable()) thread.join();
    }
    ~DriverWarmUp() { Finish(); }
};
DriverWarmUp warmUp;

void WarmUpDriver() {
    void* lib = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);  // kept: SDL opens it too
    if (!lib) return;
    const auto getProc = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(lib, "eglGetProcAddress"));
    const auto initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(dlsym(lib, "eglInitialize"));
    if (!getProc || !initialize) return;
    const auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(getProc("eglQueryDevicesEXT"));
    const auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(getProc("eglGetPlatformDisplayEXT"));
    if (!queryDevices || !platformDisplay) return;
    EGLDeviceEXT devices[16];
    EGLint count = 0;
    if (!queryDevices(16, devices, &count) || count <= 0) return;
    int first = 0, last = count - 1;
    if (const char* hint = std::getenv("SDL_HINT_EGL_DEVICE"); hint && *hint) {  // SDL's own choice
        first = last = std::atoi(hint);
        if (first < 0 || first >= count) return;
    }
    for (int i = first; i <= last; ++i) {
        const EGLDisplay d = platformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (d != EGL_NO_DISPLAY && initialize(d, nullptr, nullptr)) return;
    }
}

// ---- placement, full screen ----

std::vector<IntRect> UsableAreas() {
    std::vector<IntRect> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

WindowPlacement::Borders BordersOf(SDL_Window* w) {
    WindowPlacement::Borders b;
    if (SDL_GetWindowBordersSize(w, &b.top, &b.left, &b.bottom, &b.right) != 0) b = {};
    return b;
}

// A title bar and thin edges are assumed until the window manager tells the real ones.
constexpr WindowPlacement::Borders kGuessedBorders{32, 2, 2, 2};

WindowPlacement InitialPlacement() {
    const auto usable = UsableAreas();
    if (auto saved = WindowPlacement::Load(Device::persistentDataPath())) {
        if (WindowPlacement::FitsOnADisplay(saved->rect, {}, usable)) {
            remembered = true;
            return *saved;
        }
        Log::Info("window: the remembered placement is off every display; fitting the window anew");
    }
    WindowPlacement p;
    const IntRect area = usable.empty() ? IntRect{0, 0, 1280, 1024} : usable.front();
    p.rect = WindowPlacement::Fit(area, kGuessedBorders, Window::kReferenceWidth, Window::kReferenceHeight, kMinWidth,
                                  kMinHeight);
    return p;
}

// After the window is mapped its frame is known: a first placement is fitted again so that
// the title bar and bottom edge are on screen.
void RefitToBorders() {
    if (remembered || !window || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    const WindowPlacement::Borders b = BordersOf(window);
    if (b.top == 0 && b.left == 0 && b.bottom == 0 && b.right == 0) return;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect u;
    if (SDL_GetDisplayUsableBounds(display, &u) != 0) return;
    const IntRect r = WindowPlacement::Fit({u.x, u.y, u.w, u.h}, b, Window::kReferenceWidth, Window::kReferenceHeight,
                                           kMinWidth, kMinHeight);
    SDL_SetWindowSize(window, r.w, r.h);
    SDL_SetWindowPosition(window, r.x, r.y);
    windowedRect = r;
}

void RememberWindowedRect() {
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    IntRect r;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.w, &r.h);
    if (r.w > 0 && r.h > 0) windowedRect = r;
}

void SavePlacement() {
    if (!visible || fixedScreen || !window) return;
    RememberWindowedRect();
    WindowPlacement p;
    p.rect = windowedRect;
    p.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    p.Save(Device::persistentDataPath());
}

void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) RememberWindowedRect();
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warning(std::string("window: cannot switch full screen: ") + SDL_GetError());
}

// F11 and Alt+Enter switch full screen; true when the key was one of them.
bool HandleWindowKey(const SDL_KeyboardEvent& k) {
    if (!visible || k.type != SDL_KEYDOWN || k.repeat) return false;
    const bool altEnter = (k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT);
    if (k.keysym.sym != SDLK_F11 && !altEnter) return false;
    ToggleFullscreen();
    return true;
}

void ConfigurePacing() {
    const bool vsync = SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync) Log::Info(std::string("window: no vsync (") + SDL_GetError() + ")");
    SDL_DisplayMode mode{};
    double hz = 60;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    else if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 &&
             mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    FrameLoop::pacer().Configure(hz, vsync);
}

bool InitVideo(std::string* error) {
    if (videoUp) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    videoUp = true;
    return true;
}

void SetGLAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A picture that fills the window exactly is drawn straight into it, depth test and all;
    // the renderer's own target (a colour and a depth buffer the picture's size) is then not
    // made at all. Only a letterboxed picture is drawn there and copied to the window.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

// Mesa's software rasteriser allocates and frees blocks of a few hundred kilobytes on every
// draw call; above glibc's mmap threshold each one is a fresh mapping, and the page faults
// cost about 30 us per draw. Keeping such blocks in the heap makes 300 draws three times
// cheaper. Costs a few megabytes of retained memory.
void KeepLargeBlocksInHeap() {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

bool MakeContext(std::string* error) {
    KeepLargeBlocksInHeap();
    context = SDL_GL_CreateContext(window);
    if (!context) {
        if (error) *error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
        return false;
    }
    gl::SetContextGeneration(nextGeneration++);
    return true;
}

// Mouse and touch positions in the window -> screen pixels of the letterboxed picture.
Vector2 ToScreen(float wx, float wy) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    const Rect vp = Window::CanvasViewport();
    const float px = wx * sx - vp.x;
    const float py = (static_cast<float>(dh) - wy * sy) - vp.y;  // flip to bottom-left origin
    const float kx = vp.width > 0 ? static_cast<float>(Device::screenWidth()) / vp.width : 1.0f;
    const float ky = vp.height > 0 ? static_cast<float>(Device::screenHeight()) / vp.height : 1.0f;
    return {px * kx, py * ky};
}

KeyCode FromSdl(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_F1:
            return KeyCode::F1;
        case SDLK_F2:
            return KeyCode::F2;
        case SDLK_F12:
            return KeyCode::F12;
        default:
            return KeyCode::None;
    }
}

FingerIds<SDL_FingerID> fingerIds;
}  // namespace

Window& Window::Get() {
    static Window w;
    return w;
}

void Window::PrepareGL(const Options& o, bool capturesLater) {
    if (warmUp.thread.joinable() || (o.headless && o.screenshot.empty() && !capturesLater)) return;
    // The environment is settled before the thread reads it (setenv beside a getenv on
    // another thread is a race).
    if (o.headless) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    warmUp.thread = std::thread(WarmUpDriver);
}

bool Window::Start(const Options& o, std::string* error) {
    FrameLoop::AddSubsystem(&Get(), -100);
    fixedScreen = o.screenWidth > 0 && o.screenHeight > 0;
    if (o.headless) {
        // Headless pictures come from SDL's offscreen driver (EGL on the software
        // rasteriser); without this SDL would try Wayland and X11 first and complain.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return true;
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool explicitDriver = driver && *driver;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!explicitDriver && !(x11 && *x11) && !(wayland && *wayland)) {
        if (error) *error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set; run with --headless";
        return false;
    }
    std::string sdlError;
    if (!InitVideo(&sdlError)) {
        if (error) *error = "no display (" + sdlError + "); run with --headless";
        return false;
    }
    const std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!explicitDriver && (current == "offscreen" || current == "dummy")) {
        if (error) *error = "no display: SDL found only its " + current + " video driver; run with --headless";
        return false;
    }
    onScreen = current != "offscreen" && current != "dummy";
    // On X11, GL ES is opened through EGL rather than GLX: SDL's GLX set-up makes a context
    // of its own and throws it away, which costs the software rasteriser tens of
    // milliseconds before the first picture. SDL_VIDEO_X11_FORCE_EGL in the environment
    // still decides; without EGL for the display the window falls back to GLX.
    const bool eglOnX11 =
        current == "x11" && SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "1", SDL_HINT_DEFAULT);
    SetGLAttributes();
    remembered = false;
    WindowPlacement place;
    if (fixedScreen)
        place.rect = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.screenWidth, o.screenHeight};
    else
        place = InitialPlacement();
    windowedRect = place.rect;
    warmUp.Finish();
    const auto open = [&] {
        return SDL_CreateWindow(AppIdentity::Get().title.c_str(), place.rect.x, place.rect.y, place.rect.w,
                                place.rect.h, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    };
    window = open();
    if (!window && eglOnX11) {
        Log::Info(std::string("window: no GL ES through EGL (") + SDL_GetError() + "); trying GLX");
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "0", SDL_HINT_DEFAULT);
        window = open();
    }
    if (!window) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError() + "; run with --headless";
        return false;
    }
    SDL_SetWindowMinimumSize(window, kMinWidth, kMinHeight);
    if (!MakeContext(error)) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    ConfigurePacing();
    visible = true;
    if (!fixedScreen) {
        SDL_PumpEvents();  // lets the window manager map the window and report its frame
        RefitToBorders();
        if (place.fullscreen) ToggleFullscreen();
    }
    Get().UpdateScreenSize();
    return true;
}

bool Window::EnsureContext(std::string* error) {
    if (context) {
        if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
        return true;
    }
    if (!contextError.empty()) {
        if (error) *error = contextError;
        return false;
    }
    // Headless: a hidden window on the offscreen driver; frames go to an FBO anyway.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string e;
    if (!InitVideo(&e)) {
        contextError = "cannot start SDL video for offscreen rendering: " + e;
        if (error) *error = contextError;
        return false;
    }
    SetGLAttributes();
    warmUp.Finish();
    window = SDL_CreateWindow(AppIdentity::Get().title.c_str(), 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        contextError = std::string("cannot create an offscreen GL surface: ") + SDL_GetError();
        if (error) *error = contextError;
        return false;
    }
    if (!MakeContext(&e)) {
        contextError = e;
        if (error) *error = contextError;
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    return true;
}

bool Window::hasContext() { return context != nullptr; }
bool Window::isOpen() { return visible; }
bool Window::showsBackBuffer() { return visible && onScreen; }

void Window::DrawableSize(int& w, int& h) {
    w = h = 0;
    if (window) SDL_GL_GetDrawableSize(window, &w, &h);
}

Rect Window::CanvasViewport() {
    int w, h;
    DrawableSize(w, h);
    return Letterbox(w, h);
}

void Window::Present() {
    if (visible) SDL_GL_SwapWindow(window);
}

void Window::UpdateScreenSize() {
    if (!visible || fixedScreen) return;
    const Rect vp = CanvasViewport();
    if (vp.width >= 1 && vp.height >= 1) Device::SetScreenSize(static_cast<int>(vp.width), static_cast<int>(vp.height));
}

void Window::PollEvents() {
    if (!videoUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                FrameLoop::Quit(0);
                break;
            // Mobile builds get these instead of focus changes.
            case SDL_APP_DIDENTERBACKGROUND:
                FrameLoop::NotifyPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                FrameLoop::NotifyPause(false);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    FrameLoop::NotifyPause(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    FrameLoop::NotifyPause(false);
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    UpdateScreenSize();
                    RememberWindowedRect();
                } else if (e.window.event == SDL_WINDOWEVENT_MOVED)
                    RememberWindowedRect();
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    FrameLoop::Quit(0);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as finger events; SDL's mouse copies of them are skipped.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                {
                    const Vector2 p = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    const double at = Input::TimeFromTicks(e.button.timestamp, SDL_GetTicks());
                    if (e.type == SDL_MOUSEBUTTONDOWN)
                        Input::InjectPointerDown(p.x, p.y, Input::kMouseFinger, at);
                    else
                        Input::InjectPointerUp(p.x, p.y, Input::kMouseFinger, at);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                {
                    const Vector2 p = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                    Input::InjectPointerMove(p.x, p.y, Input::kMouseFinger,
                                             Input::TimeFromTicks(e.motion.timestamp, SDL_GetTicks()));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int ww = 0, wh = 0;
                SDL_GetWindowSize(window, &ww, &wh);
                const Vector2 p = ToScreen(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
                const int id = fingerIds.Map(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                const double at = Input::TimeFromTicks(e.tfinger.timestamp, SDL_GetTicks());
                if (e.type == SDL_FINGERDOWN)
                    Input::InjectPointerDown(p.x, p.y, id, at);
                else if (e.type == SDL_FINGERMOTION)
                    Input::InjectPointerMove(p.x, p.y, id, at);
                else {
                    Input::InjectPointerUp(p.x, p.y, id, at);
                    fingerIds.Release(e.tfinger.fingerId);
                }
                break;
            }
            case SDL_DROPFILE:
                if (e.drop.file) {
                    Input::InjectFileDrop(e.drop.file);
                    SDL_free(e.drop.file);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.repeat || HandleWindowKey(e.key)) break;
                if (const KeyCode k = FromSdl(e.key.keysym.sym); k != KeyCode::None)
                    Input::InjectKey(k, e.type == SDL_KEYDOWN);
                break;
            default:
                break;
        }
    }
}

void Window::Shutdown() {
    warmUp.Finish();
    SavePlacement();
    if (context) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
        gl::SetContextGeneration(0);
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    visible = false;
    onScreen = false;
    if (videoUp) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoUp = false;
    }
    contextError.clear();
}

}  // namespace engine
