// The window of the web build: the page's canvas ("#canvas") with a WebGL 2 context (the
// same OpenGL ES 3.0 renderer and shaders). Its drawable follows the canvas's size on the
// page times the device pixel ratio; the game's picture is letterboxed inside it as in the
// desktop window. Mouse, touch and key events of the canvas are queued by the browser's
// callbacks and handed to engine/input in PollEvents, in the order they came; the page
// being hidden pauses the app. Headless runs get the context the first time a frame has to
// be drawn for a capture, as on the desktop.
//
// The CJK font collection (most of what the page would download) is not in the preloaded
// package: it is fetched from beside the page (fonts/<name>) the first time a text asks for
// it, while texts are drawn with the next font of the built-in list (DejaVu Sans,
// preloaded), leaving out the characters it lacks; once it is in place the texts lay out
// again with it.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/Device.h"
#include "engine/platform/FingerIds.h"
#include "engine/platform/Options.h"
#include "engine/platform/Window.h"
#include "engine/platform/web/Page.h"
#include "engine/render/GL.h"
#include "engine/ui/Font.h"

namespace engine {

namespace {
constexpr const char* kCanvas = "#canvas";
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
bool visible = false;
bool fixedScreen = false;
bool callbacksUp = false;
int nextGeneration = 1;
std::string contextError;

enum class Kind { Down, Move, Up, Cancel, KeyDown, KeyUp, Resize, Hidden, Shown };
struct Event {
    Kind kind;
    float x = 0, y = 0;  // CSS pixels from the canvas's top-left corner
    int finger = Input::kMouseFinger;
    KeyCode key = KeyCode::None;
    std::uint32_t ms = 0;  // emscripten_get_now() in milliseconds when it came
};
std::vector<Event> queue;

std::uint32_t NowMs() { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now())); }

// The canvas's backing store follows its size on the page.
void FitCanvasToPage() {
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size(kCanvas, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS || cssW <= 0 || cssH <= 0)
        return;
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
    if (cw != w || ch != h) emscripten_set_canvas_element_size(kCanvas, w, h);
}

// CSS pixels on the canvas -> screen pixels of the letterboxed picture (bottom-left origin).
Vector2 ToScreen(float cssX, float cssY) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    int dw = 0, dh = 0;
    Window::DrawableSize(dw, dh);
    const float sx = cssW > 0 ? static_cast<float>(dw / cssW) : 1.0f;
    const float sy = cssH > 0 ? static_cast<float>(dh / cssH) : 1.0f;
    const Rect vp = Window::CanvasViewport();
    const float px = cssX * sx - vp.x;
    const float py = (static_cast<float>(dh) - cssY * sy) - vp.y;
    const float kx = vp.width > 0 ? static_cast<float>(Device::screenWidth()) / vp.width : 1.0f;
    const float ky = vp.height > 0 ? static_cast<float>(Device::screenHeight()) / vp.height : 1.0f;
    return {px * kx, py * ky};
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    Event ev{type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Kind::Down
             : type == EMSCRIPTEN_EVENT_MOUSEUP ? Kind::Up
                                                : Kind::Move};
    ev.x = static_cast<float>(e->targetX);
    ev.y = static_cast<float>(e->targetY);
    ev.ms = NowMs();
    queue.push_back(ev);
    return EM_TRUE;
}

FingerIds<long> fingerIds;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Event ev{type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Kind::Down
                 : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Kind::Move
                 : type == EMSCRIPTEN_EVENT_TOUCHEND  ? Kind::Up
                                                      : Kind::Cancel};
        const int id = fingerIds.Map(t.identifier, ev.kind == Kind::Down);
        if (id < 0) continue;
        if (ev.kind == Kind::Up || ev.kind == Kind::Cancel) fingerIds.Release(t.identifier);
        ev.finger = id;
        ev.x = static_cast<float>(t.targetX);
        ev.y = static_cast<float>(t.targetY);
        ev.ms = NowMs();
        queue.push_back(ev);
    }
    return EM_TRUE;  // no mouse copies of touches
}

KeyCode FromDomKey(const char* key) {
    const std::string k = key;
    if (k == "Escape" || k == "BrowserBack") return KeyCode::Escape;
    if (k == "Enter") return KeyCode::Return;
    if (k == " ") return KeyCode::Space;
    if (k == "Backspace") return KeyCode::Backspace;
    if (k == "ArrowLeft") return KeyCode::Left;
    if (k == "ArrowRight") return KeyCode::Right;
    if (k == "ArrowUp") return KeyCode::Up;
    if (k == "ArrowDown") return KeyCode::Down;
    if (k == "Tab") return KeyCode::Tab;
    if (k == "F1") return KeyCode::F1;
    if (k == "F2") return KeyCode::F2;
    if (k == "F12") return KeyCode::F12;
    return KeyCode::None;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (e->repeat) return EM_FALSE;
    const KeyCode k = FromDomKey(e->key);
    if (k == KeyCode::None) return EM_FALSE;
    Event ev{type == EMSCRIPTEN_EVENT_KEYDOWN ? Kind::KeyDown : Kind::KeyUp};
    ev.key = k;
    queue.push_back(ev);
    return EM_TRUE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    queue.push_back(Event{Kind::Resize});
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    queue.push_back(Event{e->hidden ? Kind::Hidden : Kind::Shown});
    return EM_FALSE;
}

void InstallCallbacks() {
    if (callbacksUp) return;
    callbacksUp = true;
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
}

// ---- the fetched font ----
constexpr int kFontAttempts = 3;
constexpr double kFontRetryMs = 5000;
constexpr double kFontTimeoutSeconds = 300;
constexpr std::int64_t kFontMaxBytes = 64ll << 20;

struct FontFetch {
    std::string path;
    std::shared_ptr<HttpRequest> request;
    int attempts = 0;
    double retryAtMs = 0;
};
std::vector<FontFetch> fontFetches;

void StartFontFetch(FontFetch& f) {
    ++f.attempts;
    f.request = HttpRequest::Get(web::PageUrl("fonts/" + std::filesystem::path(f.path).filename().string()),
                                 kFontTimeoutSeconds, kFontMaxBytes);
}

void FetchFont(const std::string& path) {
    // The only fonts served beside the page: the built-in face, regular and bold.
    if (path != ZIMVORA_WEB_FETCHED_FONT && path != ZIMVORA_WEB_FETCHED_BOLD_FONT) return;
    Log::Info("font: fetching " + path);
    fontFetches.push_back({path});
    StartFontFetch(fontFetches.back());
}

void PollFontFetches() {
    for (auto it = fontFetches.begin(); it != fontFetches.end();) {
        FontFetch& f = *it;
        if (!f.request) {
            if (emscripten_get_now() >= f.retryAtMs) StartFontFetch(f);
            ++it;
            continue;
        }
        if (!f.request->isDone()) {
            ++it;
            continue;
        }
        if (!f.request->isError() && web::KeepFile(f.path, f.request->data())) {
            Log::Info("font: " + f.path + " is in place (" + std::to_string(f.request->data().size()) + " bytes)");
            FontLibrary::Get().FilesChanged();
            it = fontFetches.erase(it);
            continue;
        }
        const std::string why = f.request->isError() ? f.request->error() : "it cannot be stored";
        if (f.attempts >= kFontAttempts) {
            Log::Error("font: " + f.path + " cannot be fetched, texts keep the fallback font (" + why + ")");
            FontLibrary::Get().FilesChanged();  // texts stop waiting for it
            it = fontFetches.erase(it);
            continue;
        }
        Log::Warning("font: fetching " + f.path + " failed, trying again in 5 s (" + why + ")");
        f.request.reset();
        f.retryAtMs = emscripten_get_now() + kFontRetryMs;
        ++it;
    }
}

bool MakeContext(std::string* error) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE;
    a.depth = EM_TRUE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;
    a.premultipliedAlpha = EM_FALSE;
    a.preserveDrawingBuffer = EM_FALSE;
    context = emscripten_webgl_create_context(kCanvas, &a);
    if (context <= 0) {
        context = 0;
        if (error) *error = "cannot create a WebGL 2 context on the page's canvas";
        return false;
    }
    emscripten_webgl_make_context_current(context);
    gl::SetContextGeneration(nextGeneration++);
    return true;
}
}  // namespace

Window& Window::Get() {
    static Window w;
    return w;
}

void Window::PrepareGL(const Options&, bool) {}

bool Window::Start(const Options& o, std::string* error) {
    FrameLoop::AddSubsystem(&Get(), -100);
    FontLibrary::Get().SetFileFetcher(FetchFont);
    fixedScreen = o.screenWidth > 0 && o.screenHeight > 0;
    if (o.headless) return true;
    if (fixedScreen)
        emscripten_set_canvas_element_size(kCanvas, o.screenWidth, o.screenHeight);
    else
        FitCanvasToPage();
    if (!MakeContext(error)) return false;
    // Frames come with the browser's animation frames, which follow the display.
    FrameLoop::pacer().Configure(60, true);
    InstallCallbacks();
    visible = true;
    Get().UpdateScreenSize();
    return true;
}

bool Window::EnsureContext(std::string* error) {
    if (context) {
        if (emscripten_webgl_get_current_context() != context) emscripten_webgl_make_context_current(context);
        return true;
    }
    if (!contextError.empty()) {
        if (error) *error = contextError;
        return false;
    }
    std::string e;
    if (!MakeContext(&e)) {
        contextError = e;
        if (error) *error = contextError;
        return false;
    }
    return true;
}

bool Window::hasContext() { return context != 0; }
bool Window::isOpen() { return visible; }
bool Window::showsBackBuffer() { return false; }

void Window::DrawableSize(int& w, int& h) {
    w = h = 0;
    if (context) emscripten_get_canvas_element_size(kCanvas, &w, &h);
}

Rect Window::CanvasViewport() {
    int w, h;
    DrawableSize(w, h);
    return Letterbox(w, h);
}

// The browser shows the canvas when the frame's callback returns.
void Window::Present() {}

void Window::UpdateScreenSize() {
    if (!visible || fixedScreen) return;
    const Rect vp = CanvasViewport();
    if (vp.width >= 1 && vp.height >= 1) Device::SetScreenSize(static_cast<int>(vp.width), static_cast<int>(vp.height));
}

void Window::PollEvents() {
    PollFontFetches();
    if (!visible) return;
    const std::uint32_t now = NowMs();
    auto events = std::move(queue);
    queue.clear();
    for (const Event& e : events) {
        switch (e.kind) {
            case Kind::Down:
            case Kind::Move:
            case Kind::Up: {
                const Vector2 p = ToScreen(e.x, e.y);
                const double at = Input::TimeFromTicks(e.ms, now);
                if (e.kind == Kind::Down)
                    Input::InjectPointerDown(p.x, p.y, e.finger, at);
                else if (e.kind == Kind::Move)
                    Input::InjectPointerMove(p.x, p.y, e.finger, at);
                else
                    Input::InjectPointerUp(p.x, p.y, e.finger, at);
                break;
            }
            case Kind::Cancel:
                Input::InjectPointerCancel(e.finger);
                break;
            case Kind::KeyDown:
            case Kind::KeyUp:
                Input::InjectKey(e.key, e.kind == Kind::KeyDown);
                break;
            case Kind::Resize:
                if (!fixedScreen) FitCanvasToPage();
                UpdateScreenSize();
                break;
            case Kind::Hidden:
                FrameLoop::NotifyPause(true);
                break;
            case Kind::Shown:
                FrameLoop::NotifyPause(false);
                break;
        }
    }
}

void Window::Shutdown() {
    FontLibrary::Get().SetFileFetcher(nullptr);
    fontFetches.clear();
    if (context) {
        emscripten_webgl_destroy_context(context);
        context = 0;
        gl::SetContextGeneration(0);
    }
    visible = false;
    contextError.clear();
}

}  // namespace engine
