// The bridge between the UI and the renderer and input layer: the canvases draw in one
// renderer pass through the 2D batch (bitmaps become textures, uploaded again when they
// change), and the primary pointer's events of the frame feed the event system.
#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <unordered_map>

#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Batch2D.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

struct CachedTexture {
    std::weak_ptr<Bitmap> source;
    std::shared_ptr<Texture> texture;
    std::uint64_t version = 0;
    std::uint64_t lastDrawn = 0;  // draw list it was last used in
};
std::uint64_t drawLists = 0;  // draw lists drawn so far
std::unordered_map<const Bitmap*, CachedTexture>& TextureCache() {
    static std::unordered_map<const Bitmap*, CachedTexture> cache;
    return cache;
}

const Texture* TextureFor(const std::shared_ptr<Bitmap>& b) {
    auto& cache = TextureCache();
    CachedTexture& e = cache[b.get()];
    e.lastDrawn = drawLists;
    if (e.source.lock() != b || !e.texture || e.texture->width() != b->width || e.texture->height() != b->height ||
        e.texture->channels() != b->channels) {
        e.source = b;
        // The texture reads the bitmap's pixels when it uploads (reloading them if the bitmap
        // gave them up), and a bitmap that can read them again gives them up once they are on
        // the GPU: a new context or a change uploads from a fresh read.
        std::weak_ptr<Bitmap> weak = b;
        e.texture = Texture::FromSource(
            b->width, b->height,
            [weak]() -> const unsigned char* {
                auto bitmap = weak.lock();
                if (!bitmap) return nullptr;
                bitmap->EnsurePixels();  // transparent when they cannot be read again
                return bitmap->rgba.data();
            },
            [weak] {
                if (auto bitmap = weak.lock()) bitmap->ReleasePixels();
            },
            b->channels);
        if (e.texture) e.texture->name = b->name;
        e.version = b->version;
    } else if (e.version != b->version) {
        e.texture->Update(b->rgba.data());
        e.version = b->version;
    }
    return e.texture.get();
}

bool OnGpu(const std::shared_ptr<Bitmap>& b) {
    auto& cache = TextureCache();
    auto it = cache.find(b.get());
    return it != cache.end() && it->second.source.lock() == b && it->second.version == b->version;
}

// Pages to put on the GPU ahead, and the decode of the first of them on a worker thread.
// The worker fills a bitmap of its own (the reload reads only its file), so the drawn bitmap
// is touched on the drawing thread alone.
struct Prefetch {
    std::weak_ptr<Bitmap> bitmap;
    std::future<std::shared_ptr<Bitmap>> decoded;
    bool started = false;
};
std::deque<Prefetch>& Prefetches() {
    static std::deque<Prefetch> queue;
    return queue;
}
// The canvases' draw count when the queue was last asked for more: nothing starts until a
// frame was drawn since, so a headless run that draws no more frames decodes nothing.
std::uint64_t prefetchAskedAt = 0;

void StartDecode(Prefetch& p) {
    p.started = true;
    auto b = p.bitmap.lock();
    if (!b || b->hasPixels() || !b->reload) return;
    auto copy = std::make_shared<Bitmap>();
    copy->width = b->width;
    copy->height = b->height;
    copy->name = b->name;
    copy->reload = b->reload;
    p.decoded =
        std::async(std::launch::async, [copy] { return copy->reload(*copy) ? copy : std::shared_ptr<Bitmap>(); });
}

}  // namespace

// Once a frame on the drawing thread: uploads the first waiting page once its decode is done.
// A page whose decode failed is left to the frame that draws it.
void UISystem::AdvancePrefetch() {
    auto& queue = Prefetches();
    if (queue.empty()) return;
    if (gl::ContextGeneration() == 0 || !Window::EnsureContext(nullptr)) {
        queue.clear();  // the context is gone: the pages upload when drawn
        return;
    }
    if (drawLists == prefetchAskedAt) return;  // no frame drawn since the request
    if (!queue.front().started) {
        queue.front().started = true;
        StartDecode(queue.front());
    }
    while (!queue.empty()) {
        Prefetch& p = queue.front();
        if (p.decoded.valid() && p.decoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        auto decoded = p.decoded.valid() ? p.decoded.get() : nullptr;
        if (auto b = p.bitmap.lock()) {
            // Drawn meanwhile (its frame decoded it itself): nothing left to do.
            if (OnGpu(b)) {
                queue.pop_front();
                if (!queue.empty()) StartDecode(queue.front());
                continue;
            }
            if (decoded && !b->hasPixels() && decoded->width == b->width && decoded->height == b->height)
                b->rgba = std::move(decoded->rgba);
            const bool upload = b->hasPixels() || !b->reload;
            queue.pop_front();
            if (upload) {
                if (const Texture* t = TextureFor(b)) t->Bind();
                if (!queue.empty()) StartDecode(queue.front());
                return;  // one page a frame
            }
        } else {
            queue.pop_front();
        }
        if (!queue.empty()) StartDecode(queue.front());
    }
}

namespace {

void DrawList(const UIDrawList& list, const RenderView& view) {
    Batch2D& batch = *view.batch;
    ++drawLists;
    std::unordered_map<const Bitmap*, const Texture*> textures;
    for (const auto& b : list.kept()) textures[b.get()] = TextureFor(b);
    std::vector<Vertex2D> verts;
    for (const UIDrawRun& run : list.runs()) {
        if (run.renderer) {
            view.DrawRenderer(*run.renderer);
            continue;
        }
        auto it = textures.find(run.texture);
        if (it == textures.end() || !it->second) continue;
        verts.resize(static_cast<size_t>(run.vertexCount));
        for (int i = 0; i < run.vertexCount; ++i) {
            const UIVertex& v = list.vertices()[static_cast<size_t>(run.firstVertex + i)];
            verts[static_cast<size_t>(i)] = {{v.position.x, v.position.y, 0}, v.uv, v.color};
        }
        if (run.clip) {
            const int x0 = static_cast<int>(std::floor(run.clip->xMin())),
                      y0 = static_cast<int>(std::floor(run.clip->yMin()));
            const int x1 = static_cast<int>(std::ceil(run.clip->xMax())),
                      y1 = static_cast<int>(std::ceil(run.clip->yMax()));
            batch.PushScissor({x0, y0, x1 - x0, y1 - y0});
        }
        batch.DrawTriangles(it->second, verts.data(), run.vertexCount, list.indices().data() + run.firstIndex,
                            run.indexCount, BlendMode::Alpha);
        if (run.clip) batch.PopScissor();
    }
    batch.Flush();
    // Forget textures whose bitmaps are gone, and free the GPU of those not drawn for a while.
    const auto keep = static_cast<std::uint64_t>(std::max(UISystem::keepUnusedTexturesFrames, 0));
    std::erase_if(TextureCache(), [keep](const auto& kv) {
        return kv.second.source.expired() || drawLists - kv.second.lastDrawn > keep;
    });
}

}  // namespace

int UISystem::texturesOnGpu() { return static_cast<int>(TextureCache().size()); }

void UISystem::PrefetchTextures(const std::vector<std::shared_ptr<Bitmap>>& bitmaps) {
    if (gl::ContextGeneration() == 0) return;  // nothing is drawn
    auto& queue = Prefetches();
    prefetchAskedAt = drawLists;
    for (const auto& b : bitmaps) {
        if (!b) continue;
        const bool queued =
            std::any_of(queue.begin(), queue.end(), [&b](const Prefetch& p) { return p.bitmap.lock() == b; });
        if (!queued && !OnGpu(b)) queue.push_back({b, {}});
    }
}

int UISystem::prefetchesPending() { return static_cast<int>(Prefetches().size()); }

void InstallUIRenderPass(UISystem& ui) {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Renderer::AddPass(UISystem::kPassOrder, [&ui](const RenderView& view) {
        if (!view.batch) return;
        ui.SetVisibleArea(Rect{0, 0, static_cast<float>(view.width), static_cast<float>(view.height)});
        const UIDrawList& list = ui.BuildDrawList();
        ui.SetVisibleArea(std::nullopt);
        DrawList(list, view);
    });
}

std::vector<PointerSample> DefaultPointerSamples() {
    std::vector<PointerSample> out;
    for (const PointerEvent& e : Input::pointerEvents()) {
        if (!e.primary) continue;
        PointerSample s;
        s.kind = e.kind == PointerEventKind::Down ? PointerSample::Kind::Down
                 : e.kind == PointerEventKind::Up ? PointerSample::Kind::Up
                                                  : PointerSample::Kind::Move;
        s.position = e.position;
        out.push_back(s);
    }
    return out;
}

}  // namespace engine
