#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Number.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Options.h"
#include "engine/platform/Window.h"
#include "engine/render/Batch2D.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/PngEncoder.h"
#include "engine/render/SceneDraw.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// Set while the program's static objects are made, before main: the start of start-up as
// near as the program itself can see it (the dynamic linking before is not in it).
const auto kProgramStart = std::chrono::steady_clock::now();
}  // namespace

// The screen target: colour and depth buffers the size of the device screen.
struct Renderer::Gpu {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, generation = 0;
    // The sky gradient of a skybox camera: a quad on the far plane with its own small
    // program (vertex colours, no texture, no discard), drawn after the opaque scenery with
    // the depth test on, so only the pixels nothing covers are shaded. Painting the whole
    // screen first (a full-screen draw or copy) costs the software rasteriser milliseconds
    // for pixels the scenery then covers.
    GLuint skyProgram = 0, skyVao = 0, skyVbo = 0;
    bool skyFailed = false;
    int windowDepthBits = -1;  // of the window's own depth buffer, asked once per context

    // The objects of an earlier context went with it.
    void FollowContext() {
        const int gen = gl::ContextGeneration();
        if (gen == generation) return;
        fbo = color = depth = 0;
        skyProgram = skyVao = skyVbo = 0;
        skyFailed = false;
        windowDepthBits = -1;
        generation = gen;
        width = height = 0;
    }

    bool Ensure(int w, int h) {
        FollowContext();
        if (fbo && w == width && h == height) return true;
        if (fbo) {
            glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(1, &color);
            glDeleteRenderbuffers(1, &depth);
        }
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        width = w;
        height = h;
        return ok;
    }

    // The window's depth buffer must be as fine as the offscreen one for the picture drawn
    // into it to be the same.
    int WindowDepthBits() {
        FollowContext();
        if (windowDepthBits < 0) {
            GLint prev = 0, bits = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                                  &bits);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
            windowDepthBits = bits;
        }
        return windowDepthBits;
    }

    bool EnsureSky() {
        FollowContext();
        if (skyProgram) return true;
        if (skyFailed) return false;
        static const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec4 a_Color;
out vec4 v_Color;
void main() {
    v_Color = a_Color;
    gl_Position = vec4(a_Position, 1.0, 1.0);  // z = w: on the far plane
}
)";
        static const char* kFragment = R"(#version 300 es
precision mediump float;
in vec4 v_Color;
out vec4 o_Color;
void main() { o_Color = v_Color; }
)";
        std::string error;
        skyProgram = gl::BuildProgram(kVertex, kFragment, &error);
        if (!skyProgram) {
            skyFailed = true;
            Log::Error("the sky gradient cannot be drawn: " + error);
            return false;
        }
        glGenVertexArrays(1, &skyVao);
        glGenBuffers(1, &skyVbo);
        glBindVertexArray(skyVao);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
        glBufferData(GL_ARRAY_BUFFER, 4 * 6 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
        glBindVertexArray(0);
        return true;
    }
};

Renderer::Renderer() : gpu_(std::make_unique<Gpu>()), batch_(std::make_unique<Batch2D>()) {}
Renderer::~Renderer() = default;

Renderer& Renderer::Get() {
    static Renderer r;
    return r;
}

void Renderer::Start(const Options& o) {
    auto& r = Get();
    r.screenshot_ = o.screenshot;
    r.screenshotAt_ = o.screenshotAt;
    r.screenshotDone_ = false;
    r.alwaysRender_ = !o.headless;
    FrameLoop::AddSubsystem(&r, 1000);
}

int Renderer::AddPass(int order, std::function<void(const RenderView&)> fn) {
    auto& r = Get();
    const int id = r.nextPassId_++;
    r.passes_.push_back({id, order, std::move(fn)});
    std::stable_sort(r.passes_.begin(), r.passes_.end(),
                     [](const Pass& a, const Pass& b) { return a.order < b.order; });
    return id;
}

void Renderer::RemovePass(int id) {
    std::erase_if(Get().passes_, [id](const Pass& p) { return p.id == id; });
}

void Renderer::RequestCapture(const std::string& path) { Get().captures_.push_back(path); }

void RenderView::DrawRenderer(BaseRenderer& r) const {
    if (!batch) return;
    batch->Flush();
    SceneDraw::DrawOne(r, batch->viewProjection(), nullptr);
}

// Start-up's figure of merit: the moment the first picture is complete (the GPU finished
// it), logged once and kept for the report.
void Renderer::NoteFirstFrame() {
    if (firstFrameMs_ >= 0) return;
    glFinish();
    firstFrameMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count();
    Log::Info("first frame drawn " + Number::FormatFixed(firstFrameMs_, 1) + " ms after the program began (" +
              std::to_string(stats_.drawCalls) + " draw calls, " + std::to_string(stats_.cameras) + " cameras)");
}

void Renderer::PollScreenshot() {
    if (screenshot_.empty() || screenshotDone_) return;
    if (Time::time() + 1e-9 >= screenshotAt_) {
        screenshotDone_ = true;
        captures_.push_back(screenshot_);
    }
}

void Renderer::DrawSky(const Camera& cam, bool drawnBefore) {
    const Color b = cam.skyBottom, t = cam.skyTop;
    // Nothing of this camera drawn yet (the loading screen, the menus): the depth is still
    // clear, so the depth test passes everywhere and an opaque gradient is a plain 2D quad.
    // It goes through the 2D batch, with the program and state its quads use anyway, so
    // that the first picture has no program and pipeline state of its own to compile for it.
    if (!drawnBefore && b.a >= 1 && t.a >= 1) {
        const Matrix4x4 saved = batch_->viewProjection();
        batch_->SetViewProjection(Matrix4x4::Identity());
        const Vertex2D v[4] = {{{-1, -1, 0}, {0.5f, 0.5f}, b},
                               {{-1, 1, 0}, {0.5f, 0.5f}, t},
                               {{1, 1, 0}, {0.5f, 0.5f}, t},
                               {{1, -1, 0}, {0.5f, 0.5f}, b}};
        batch_->DrawQuad(nullptr, v, BlendMode::Alpha);
        batch_->Flush();
        batch_->SetViewProjection(saved);
        return;
    }
    Gpu& g = *gpu_;
    if (!g.EnsureSky()) return;
    // The camera's viewport in normalised device coordinates: the top colour at the top.
    const float v[4 * 6] = {-1, -1, b.r, b.g, b.b, b.a, 1, -1, b.r, b.g, b.b, b.a,
                            -1, 1,  t.r, t.g, t.b, t.a, 1, 1,  t.r, t.g, t.b, t.a};
    glUseProgram(g.skyProgram);
    glBindVertexArray(g.skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.skyVbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof v, v);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

bool Renderer::DrawFrame(int w, int h, bool toWindow, std::string* error) {
    if (!toWindow && !gpu_->Ensure(w, h)) {
        if (error) *error = "the offscreen frame buffer is incomplete";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, toWindow ? 0 : gpu_->fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    // Depth and stencil are cleared together: clearing depth alone makes the software
    // rasteriser preserve stencil pixel by pixel, several milliseconds a frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    bool depthDirty = false;  // a camera's depth clear is skipped while nothing wrote depth

    std::vector<Camera*> cams;
    for (Camera* c : Camera::all())
        if (c->IsAlive() && c->gameObject() && c->isActiveAndEnabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    stats_ = {};
    stats_.cameras = static_cast<int>(cams.size());
    batch_->Begin(w, h);
    auto drawCamera = [&](Camera* c) {
        const int vx = static_cast<int>(std::lround(c->rect.x * w)), vy = static_cast<int>(std::lround(c->rect.y * h));
        const int vw = static_cast<int>(std::lround(c->rect.width * w)),
                  vh = static_cast<int>(std::lround(c->rect.height * h));
        if (vw <= 0 || vh <= 0) return;
        const bool full = vx == 0 && vy == 0 && vw == w && vh == h;
        if (full) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            glEnable(GL_SCISSOR_TEST);
            glScissor(vx, vy, vw, vh);
            depthDirty = true;  // a partial clear cannot be skipped safely
        }
        glDepthMask(GL_TRUE);
        const GLbitfield depthBits = depthDirty ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0;
        switch (c->clearFlags) {
            case CameraClear::SolidColor:
                glClearColor(c->backgroundColor.r, c->backgroundColor.g, c->backgroundColor.b, c->backgroundColor.a);
                glClear(GL_COLOR_BUFFER_BIT | depthBits);
                depthDirty = false;
                break;
            case CameraClear::Skybox:
                // The colour is cleared too (the gradient then covers only what the scene
                // leaves uncovered), which costs the rasteriser nothing extra.
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | depthBits);
                depthDirty = false;
                break;
            case CameraClear::Depth:
                if (depthBits) glClear(depthBits);
                depthDirty = false;
                break;
            case CameraClear::Nothing:
                break;
        }
        glDisable(GL_SCISSOR_TEST);
        glViewport(vx, vy, vw, vh);
        const int before = stats_.drawCalls;
        std::function<void(bool)> sky;
        if (c->clearFlags == CameraClear::Skybox) sky = [this, c](bool drawnBefore) { DrawSky(*c, drawnBefore); };
        SceneDraw::DrawCamera(*c, static_cast<float>(vw) / static_cast<float>(vh), stats_, sky);
        if (stats_.drawCalls != before) depthDirty = true;
        glViewport(0, 0, w, h);
    };
    // Cameras above kOverlayDepth draw over the passes (the screens), the others under them.
    for (Camera* c : cams)
        if (c->depth <= kOverlayDepth) drawCamera(c);
    stats_.drawCalls += batch_->drawCalls();

    batch_->Begin(w, h);
    RenderView view{w, h, batch_.get()};
    auto passes = passes_;
    for (auto& p : passes) {
        batch_->SetViewProjection(Batch2D::CanvasProjection(static_cast<float>(w), static_cast<float>(h)));
        p.fn(view);
        batch_->Flush();
        while (batch_->currentScissor()) batch_->PopScissor();
    }
    batch_->End();
    stats_.drawCalls += batch_->drawCalls();
    bool overlay = false;
    for (Camera* c : cams)
        if (c->depth > kOverlayDepth) {
            if (!overlay) depthDirty = true;  // the passes drew over the scene's depth
            overlay = true;
            drawCamera(c);
        }
    stats_.framesRendered = ++framesRendered_;
    return true;
}

bool Renderer::WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba,
                        std::string* error) {
    if (rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        if (error) *error = "not enough pixels";
        return false;
    }
    std::vector<unsigned char> png;
    if (!EncodePngRgb(w, h, rgba.data(), png, error)) return false;
    // Written beside the target and renamed, so a reader never sees half a picture.
    const std::string tmp = path + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

namespace {
void ReadBack(int w, int h, std::vector<unsigned char>& rgba) {
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom-up; images are written top-down.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<unsigned char> tmp(row);
    for (int y = 0; y < h / 2; ++y) {
        unsigned char* a = &rgba[static_cast<size_t>(y) * row];
        unsigned char* b = &rgba[static_cast<size_t>(h - 1 - y) * row];
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    // The picture is opaque: a capture must not show through where blending left alpha < 1.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}
}  // namespace

bool Renderer::RenderToPixels(int w, int h, std::vector<unsigned char>& rgba, std::string* error) {
    if (w <= 0 || h <= 0) {
        if (error) *error = "bad target size";
        return false;
    }
    if (!Window::EnsureContext(error)) return false;
    auto& r = Get();
    if (!r.DrawFrame(w, h, false, error)) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.gpu_->fbo);
    ReadBack(w, h, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

bool Renderer::DrawOffscreen(int w, int h, std::string* error) {
    if (w <= 0 || h <= 0 || !Window::EnsureContext(error)) return false;
    if (!Get().DrawFrame(w, h, false, error)) return false;
    glFinish();
    return true;
}

void Renderer::Render() {
    PollScreenshot();
    if (captures_.empty() && !Window::isOpen()) return;
    const int w = Device::screenWidth(), h = Device::screenHeight();
    std::string error;
    if (!Window::EnsureContext(&error)) {
        for (const auto& c : captures_) Log::Error("cannot capture " + c + ": " + error);
        if (!captures_.empty()) FrameLoop::Quit(1);
        captures_.clear();
        return;
    }
    // When the game's picture fills the window exactly (no letterbox bars: a window of the
    // game's own shape, as the first start fits it), it is drawn straight into the window's
    // back buffer. Copying it there from the offscreen target would cost the software
    // rasteriser a shader of its own (the copy flips rows and converts the pixel format),
    // compiled before the first picture can be shown, and a second screen-sized buffer.
    bool toWindow = false;
    if (Window::showsBackBuffer() && gpu_->WindowDepthBits() >= 24) {
        int dw, dh;
        Window::DrawableSize(dw, dh);
        const Rect vp = Window::CanvasViewport();
        toWindow = dw == w && dh == h && vp.x == 0 && vp.y == 0 && static_cast<int>(vp.width) == w &&
                   static_cast<int>(vp.height) == h;
    }
    if (!DrawFrame(w, h, toWindow, &error)) {
        for (const auto& c : captures_) Log::Error("cannot capture " + c + ": " + error);
        if (!captures_.empty()) FrameLoop::Quit(1);
        captures_.clear();
        return;
    }
    if (!Window::isOpen()) NoteFirstFrame();
    if (!captures_.empty()) {
        std::vector<unsigned char> rgba;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, toWindow ? 0 : gpu_->fbo);
        ReadBack(w, h, rgba);
        for (const auto& path : captures_) {
            if (!WritePng(path, w, h, rgba, &error)) {
                Log::Error("cannot capture " + path + ": " + error);
                FrameLoop::Quit(1);
            } else {
                Log::Info("captured " + path + " at " + Number::FormatFixed(Time::time(), 3) + " s");
                Report::Append("captures", {{"t", Time::time()}, {"file", path}, {"width", w}, {"height", h}});
            }
        }
        captures_.clear();
    }
    if (Window::isOpen() && toWindow) {
        Window::Present();
        NoteFirstFrame();
    } else if (Window::isOpen()) {
        int dw, dh;
        Window::DrawableSize(dw, dh);
        const Rect vp = Window::CanvasViewport();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const int x0 = static_cast<int>(vp.x), y0 = static_cast<int>(vp.y);
        glBlitFramebuffer(0, 0, w, h, x0, y0, x0 + static_cast<int>(vp.width), y0 + static_cast<int>(vp.height),
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Window::Present();
        NoteFirstFrame();
    }
}

void Renderer::Shutdown() {
    if (!screenshot_.empty() && !screenshotDone_)
        Log::Warning("no screenshot written to " + screenshot_ + ": the run ended at " +
                     Number::FormatFixed(Time::time(), 3) + " s, before " + Number::FormatFixed(screenshotAt_, 3) +
                     " s");
    screenshotDone_ = true;
    Report::Root()["render"] = {{"framesRendered", framesRendered_}};
    // Measured, like the frame times: it varies from run to run.
    if (firstFrameMs_ >= 0) Report::Root()["frames"]["firstFrameMs"] = firstFrameMs_;
    passes_.clear();
    captures_.clear();
}

}  // namespace engine
