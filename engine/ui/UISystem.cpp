/*
 * Routes pointer input to the event system, keeps canvas layout current and refills one reused
 * draw list for whoever draws or inspects it.
 */
#include "engine/ui/UISystem.h"

#include "engine/ui/Canvas.h"

namespace engine {

namespace {
// Built on first use, so a source can be set before the UI system is installed.
UISystem::PointerSource& Source() {
    static UISystem::PointerSource s;
    return s;
}
}  // namespace

// Connects the draw list to the renderer (UIRender.cpp).
void InstallUIRenderPass(UISystem& ui);
std::vector<PointerSample> DefaultPointerSamples();

UISystem& UISystem::Get() {
    static UISystem s;
    return s;
}

void UISystem::Install() {
    auto& s = Get();
    FrameLoop::AddSubsystem(&s, kOrder);
    InstallUIRenderPass(s);
}

void UISystem::SetPointerSource(PointerSource source) { Source() = std::move(source); }

std::vector<PointerSample> UISystem::PollPointer() {
    if (Source()) return Source()();
    return DefaultPointerSamples();
}

void UISystem::PollEvents() { EventSystem::Get().ProcessInput(); }

void UISystem::LateUpdate() {
    Canvas::ForceUpdateCanvases();
    AdvancePrefetch();
}

const UIDrawList& UISystem::BuildDrawList() {
    // Layout must come before drawing, or the list would hold stale rectangles. The next build
    // overwrites the returned list.
    Canvas::ForceUpdateCanvases();
    drawList_.Clear();
    Canvas::DrawAll(drawList_);
    return drawList_;
}

}  // namespace engine
