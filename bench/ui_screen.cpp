// A screen of 200 widgets on the 720 x 1560 canvas: 10 cards of 20 images and texts each
// (background, glow, icon, title, caption, three stars, three stats, a progress bar, a
// badge, three buttons with labels), in a vertical layout inside a masked scroll area. Measures the layout pass,
// building the draw list, and a whole frame drawn by the renderer on software GL and read
// back.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Device.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using nlohmann::json;

namespace {

// Walks the subtree depth first and counts components, not objects: a node with two graphics
// counts twice, and one with only a layout group adds just what its children hold.
int CountWidgets(Transform* t) {
    int n = 0;
    for (const auto& c : t->gameObject()->components())
        if (dynamic_cast<Graphic*>(c.get())) ++n;
    for (Transform* k : t->children()) n += CountWidgets(k);
    return n;
}

// Relies on nlohmann's rule that a braced list made up of pairs with a string first becomes an
// object, so {"size", {36, 36}} turns into a key with a two-number array. The component list is
// wrapped in json::array to state outright that it is a list.
json StarNode(const std::string& name) {
    return {{"name", name},
            {"rect", {{"size", {36, 36}}}},
            {"components", json::array({{{"type", "Image"}, {"sprite", "Shapes/star"}, {"color", "#FFC83D"}}})}};
}
// The width of 60 is only a starting value: the Stats group that holds these nodes controls and
// expands its children's widths, sharing out 200 - 2 * 6 = 188 units among three. The height of 30
// matches the group's own.
json StatNode(const std::string& name, const std::string& text) {
    return {
        {"name", name},
        {"rect", {{"size", {60, 30}}}},
        {"components", json::array({{{"type", "Text"}, {"style", "caption"}, {"text", text}, {"align", "center"}}})}};
}

// Does the process-wide set-up on the first call only, then replaces the whole scene on every
// call. A root returned earlier must not be used after another call, since the clear has removed
// it. The screen comes back started and laid out, so callers can begin timing at once.
GameObject* BuildScreen() {
    static bool ready = false;
    if (!ready) {
        ready = true;
        // Has to be in the environment before SDL chooses its video driver. The final 0 leaves a
        // value the user has already set in place.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const char* assets = std::getenv("ZIMVORA_ASSETS");
        Resources::SetRoot(assets ? assets : ZIMVORA_TEST_BINARY_DIR "/assets");
        Device::SetScreenSize(720, 1560);
        RegisterEngineComponents();
        UISystem::Install();
    }
    Scene::Get().Clear();
    // Each card declares 20 Image or Text components: its own background, icon, title, caption,
    // glow, three stars, three stats, the bar and its fill, the badge, and three buttons with a
    // label each. Ten cards make 200, and the screen's background adds one.
    json cards = json::array();
    for (int i = 0; i < 10; ++i) {
        json buttons = json::array();
        // The buttons are built ahead of the card because they go in as the children of its
        // "Buttons" node. They carry no rect of their own, as that node's layout group controls
        // both their width and their height.
        for (int b = 0; b < 3; ++b)
            buttons.push_back(
                {{"name", "Btn" + std::to_string(b)},
                 {"components", json::array({{{"type", "Image"}}, {{"type", "Button"}, {"style", "primary"}}})},
                 {"children",
                  json::array({{{"name", "Label"},
                                {"rect", {{"anchor", "stretch"}}},
                                {"components", json::array({{{"type", "Text"},
                                                             {"style", "button"},
                                                             {"text", "Play " + std::to_string(b)}}})}}})}});
        // The cards are alike in structure but not in content: the title carries the card's
        // number, and the bar's fill grows from 0.30 on card 0 to 0.75 on card 9. Titles mix
        // Latin, Chinese and Japanese characters, so text in several scripts is part of what is
        // measured. The three 36-unit stars with two gaps of 4 take 116 of the 120 units their row
        // has.
        cards.push_back(
            {{"name", "Card" + std::to_string(i)},
             {"rect", {{"size", {672, 150}}}},
             {"components", json::array({{{"type", "Image"}, {"style", "card"}}})},
             {"children",
              json::array({
                  {{"name", "Icon"},
                   {"rect", {{"anchor", "left"}, {"pivot", {0, 0.5}}, {"pos", {16, 0}}, {"size", {110, 110}}}},
                   {"components", json::array({{{"type", "Image"}, {"sprite", "Shapes/star"}, {"color", "#FFC83D"}}})}},
                  {{"name", "Title"},
                   {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"offsets", {140, -54, 16, 8}}}},
                   {"components", json::array({{{"type", "Text"},
                                                {"style", "body"},
                                                {"text", "Song number " + std::to_string(i) + " 节奏 リズム"}}})}},
                  {{"name", "Caption"},
                   {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}, {"offsets", {140, -84, 16, 54}}}},
                   {"components",
                    json::array({{{"type", "Text"}, {"style", "caption"}, {"text", "Best 12345 · ★★★"}}})}},
                  {{"name", "Glow"},
                   {"rect", {{"anchor", "stretch"}}},
                   {"components", json::array({{{"type", "Image"}, {"style", "glow"}}})}},
                  {{"name", "Stars"},
                   {"rect", {{"anchor", "top-right"}, {"pivot", {1, 1}}, {"pos", {-16, -10}}, {"size", {120, 36}}}},
                   {"components", json::array({{{"type", "HorizontalLayoutGroup"}, {"spacing", 4}}})},
                   {"children", json::array({StarNode("S0"), StarNode("S1"), StarNode("S2")})}},
                  {{"name", "Stats"},
                   {"rect", {{"anchor", "top-right"}, {"pivot", {1, 1}}, {"pos", {-16, -50}}, {"size", {200, 30}}}},
                   {"components", json::array({{{"type", "HorizontalLayoutGroup"},
                                                {"spacing", 6},
                                                {"controlChildWidth", true},
                                                {"forceExpandWidth", true}}})},
                   {"children", json::array({StatNode("A", "x2"), StatNode("B", "99%"), StatNode("C", "1:32")})}},
                  {{"name", "Bar"},
                   {"rect", {{"anchor", "bottom-stretch"}, {"pivot", {0.5, 0}}, {"offsets", {16, 4, 16, -8}}}},
                   {"components", json::array({{{"type", "Image"}, {"style", "track"}}})},
                   {"children", json::array({{{"name", "Fill"},
                                              {"rect", {{"anchor", "stretch"}}},
                                              {"components", json::array({{{"type", "Image"},
                                                                           {"sprite", "Shapes/square"},
                                                                           {"imageType", "filled"},
                                                                           {"fillAmount", 0.3 + 0.05 * i},
                                                                           {"color", "#00E5FF"}}})}}})}},
                  {{"name", "Badge"},
                   {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"pos", {16, 12}}, {"size", {110, 30}}}},
                   {"components",
                    json::array({{{"type", "Text"}, {"style", "caption"}, {"text", "NEW"}, {"align", "center"}}})}},
                  {{"name", "Buttons"},
                   {"rect", {{"anchor", "bottom-stretch"}, {"pivot", {0.5, 0}}, {"offsets", {140, 8, 16, -58}}}},
                   {"components", json::array({{{"type", "HorizontalLayoutGroup"},
                                                {"spacing", 8},
                                                {"controlChildWidth", true},
                                                {"controlChildHeight", true},
                                                {"forceExpandWidth", true},
                                                {"forceExpandHeight", true}}})},
                   {"children", buttons}},
              })}});
    }
    // The list is inset by 24 on each side, which leaves 672 x 1512 of the 720 x 1560 canvas, and
    // 672 is also the card width. Ten cards of 150 with nine gaps of 12 need 1608 units, 96 more
    // than the list is high, so the mask has something to cut off. Changing the card count, height
    // or spacing changes that overflow.
    json root = {
        {"name", "Root"},
        {"rect", {{"anchor", "bottom-left"}, {"pivot", {0, 0}}, {"size", {720, 1560}}}},
        {"components", json::array({{{"type", "Canvas"}}})},
        {"children",
         json::array(
             {{{"name", "Bg"},
               {"rect", {{"anchor", "stretch"}}},
               {"components", json::array({{{"type", "Image"}, {"style", "background"}}})}},
              {{"name", "List"},
               {"rect", {{"anchor", "stretch"}, {"offsets", {24, 24, 24, 24}}}},
               {"components", json::array({{{"type", "RectMask2D"}},
                                           {{"type", "ScrollRect"}, {"content", "Content"}, {"horizontal", false}}})},
               {"children",
                json::array(
                    {{{"name", "Content"},
                      {"rect", {{"anchor", "top-stretch"}, {"pivot", {0.5, 1}}}},
                      {"components",
                       json::array({{{"type", "VerticalLayoutGroup"}, {"spacing", 12}, {"controlChildWidth", true}},
                                    {{"type", "ContentSizeFitter"}, {"vertical", "preferred"}}})},
                      {"children", cards}}})}}})}};
    std::string error;
    GameObject* go = TemplateLoader::Build(root, "bench", nullptr, &error);
    // Callers use the returned root without checking it, so a template that fails to build ends
    // the process here.
    if (!go) std::abort();
    // Components are started before the layout is forced, and both happen here so that neither
    // falls into a caller's timed loop.
    Scene::Get().RunStart();
    Canvas::ForceUpdateCanvases();
    return go;
}

void BM_LayoutPass(benchmark::State& state) {
    GameObject* root = BuildScreen();
    // The path must match the "List" and "Content" names in BuildScreen's template. The pointer is
    // used unchecked in the loop, so renaming either node there means changing it here too.
    auto* content = dynamic_cast<RectTransform*>(root->transform()->Find("List/Content"));
    float y = 0;
    for (auto _ : state) {
        // A scroll moves the content: everything below it gets new world matrices.
        y = y > 500 ? 0 : y + 7;
        // The offset runs 7, 14 and so on up to 504, the first value above 500, and then drops to
        // 0. It differs from the previous one on each pass, so no iteration sets a position that
        // is already there.
        content->SetAnchoredPosition({0, y});
        Canvas::ForceUpdateCanvases();
    }
    state.counters["widgets"] = CountWidgets(root->transform());
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMicrosecond);

void BM_DrawList(benchmark::State& state) {
    GameObject* root = BuildScreen();
    int quads = 0;
    // Nothing in the scene changes between iterations, so each one builds the list for the same
    // screen, and the last count stands for all of them.
    for (auto _ : state) quads = UISystem::Get().BuildDrawList().quadCount();
    state.counters["widgets"] = CountWidgets(root->transform());
    state.counters["quads"] = quads;
    // Reads the list left by the loop's last build, so it must come after the loop.
    state.counters["runs"] = static_cast<double>(UISystem::Get().lastDrawList().runs().size());
}
BENCHMARK(BM_DrawList)->Unit(benchmark::kMicrosecond);

void BM_FrameSoftwareGL(benchmark::State& state) {
    GameObject* root = BuildScreen();
    std::vector<unsigned char> rgba;
    std::string error;
    // An untimed first frame catches a renderer that cannot start and takes the first-use work out
    // of the timing. The pixel buffer is shared with the loop, so its storage can be reused from
    // frame to frame.
    if (!Renderer::RenderToPixels(720, 1560, rgba, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) Renderer::RenderToPixels(720, 1560, rgba, &error);
    state.counters["widgets"] = CountWidgets(root->transform());
}
BENCHMARK(BM_FrameSoftwareGL)->Unit(benchmark::kMillisecond);

// The same frame without any canvas: clearing and reading back the target.
void BM_EmptyFrameSoftwareGL(benchmark::State& state) {
    // The screen is built only for the set-up that comes with it and is cleared straight away, so
    // the returned root is ignored. Taking this result from BM_FrameSoftwareGL leaves roughly what
    // the widgets themselves cost.
    BuildScreen();
    Scene::Get().Clear();
    std::vector<unsigned char> rgba;
    std::string error;
    if (!Renderer::RenderToPixels(720, 1560, rgba, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) Renderer::RenderToPixels(720, 1560, rgba, &error);
}
BENCHMARK(BM_EmptyFrameSoftwareGL)->Unit(benchmark::kMillisecond);

}  // namespace

// The benchmarks registered above run in one process, so the set-up guarded by the static flag in
// BuildScreen is shared by them, whichever runs first.
BENCHMARK_MAIN();
