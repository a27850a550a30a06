// Frame cost of the renderer on the software rasteriser at the device size (720 x 1560):
// an empty frame (sky only), 300 lit boxes, and a capture (draw + read-back + PNG).
// Run with LP_NUM_THREADS=2 to match a two-core machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Clears the scene first, so a benchmark starts from its own camera and tiles and not from what
// the previous one left. The tiles share one mesh and one material, and differ only in position
// and in the property block set on each renderer.
void Setup(int boxes, bool rounded = false) {
    Scene::Get().Clear();
    const char* a = std::getenv("ZIMVORA_ASSETS");
    Resources::SetRoot(a ? a : ZIMVORA_TEST_BINARY_DIR "/assets");
    Device::SetScreenSize(720, 1560);
    auto* cam = GameObject::Create("Cam");
    cam->transform()->SetPosition({0, 5, -2.5f});
    cam->transform()->SetEulerAngles({20, 0, 0});
    cam->AddComponent<Camera>()->clearFlags = CameraClear::Skybox;
    auto mesh = rounded ? Mesh::RoundedBox({2.2f, 0.4f, 2.5f}, 0.15f, 2) : Mesh::Box({2.2f, 0.4f, 2.5f});
    auto mat = Material::Create("Shaders/Lit");
    for (int i = 0; i < boxes; ++i) {
        auto* go = GameObject::Create("Tile");
        // Lays the tiles out three to a row: box 0 lands at x -2.5, z 0, and box 299 at x 2.5 (299
        // % 3 - 1 = 1), z 297 (row 99).
        go->transform()->SetPosition({static_cast<float>(i % 3 - 1) * 2.5f, 0, static_cast<float>(i / 3) * 3.0f});
        go->AddComponent<MeshFilter>()->mesh = mesh;
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(mat);
        MaterialPropertyBlock b;
        // Red alternates between 0.5 for even and 1.0 for odd boxes, which gives two colours
        // without a second material.
        b.SetColor("_Color", Color(0.5f + 0.5f * static_cast<float>(i % 2), 0.3f, 1, 1));
        r->SetPropertyBlock(b);
    }
}

void BM_Frame(benchmark::State& state) {
    Setup(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::string error;
    // A first draw outside the timed loop reports a failure early and keeps first-use costs out of
    // the measured frames.
    if (!Renderer::DrawOffscreen(720, 1560, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) Renderer::DrawOffscreen(720, 1560, &error);
    state.counters["drawCalls"] = Renderer::Get().stats().drawCalls;
    Scene::Get().Clear();
}
// Args: boxes, rounded (tiles with rounded edges, 2 segments).
BENCHMARK(BM_Frame)->Args({0, 0})->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBack(benchmark::State& state) {
    Setup(300);
    std::vector<unsigned char> px;
    std::string error;
    for (auto _ : state)
        if (!Renderer::RenderToPixels(720, 1560, px, &error)) {
            state.SkipWithError(error.c_str());
            // Leaves the loop with break and not return, because the scene still has to be cleared
            // below.
            break;
        }
    Scene::Get().Clear();
}
BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Capture(benchmark::State& state) {
    Setup(300);
    std::vector<unsigned char> px;
    std::string error;
    for (auto _ : state) {
        if (!Renderer::RenderToPixels(720, 1560, px, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        // The same path is overwritten each time, so iterations do not pile up files. The gap to
        // BM_ReadBack is the cost of this call.
        Renderer::WritePng("/tmp/zimvora_bench_capture.png", 720, 1560, px, &error);
    }
    Scene::Get().Clear();
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
