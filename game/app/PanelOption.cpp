/*
 * Waits in the frame loop to open one requested panel, once. Install checks the name and keeps the
 * object in a static, because the loop is handed a plain pointer to it.
 */
#include "app/PanelOption.h"

#include <memory>

#include "core/GameOptions.h"
#include "engine/core/Log.h"
#include "frame/UIPanelManager.h"

void PanelOption::Install() {
    static std::unique_ptr<PanelOption> option;
    if (option) return;
    const std::string& name = GameOptions::Current().openPanel;
    if (name.empty()) return;
    const PanelType type = PanelTypeFromName(name);
    if (type == PanelType::None) {
        engine::Log::Error("--open-panel: no screen kind is named \"" + name + "\"");
        return;
    }
    option.reset(new PanelOption());
    option->type_ = type;
    engine::FrameLoop::AddSubsystem(option.get(), 86);
}

void PanelOption::Update() {
    if (done_) return;
    auto& panels = UIPanelManager::Instance();
    const bool loadingOpen = panels.IsOpen(PanelType::LoadingPanel);
    loadingSeen_ = loadingSeen_ || loadingOpen;
    // Having seen the loading screen is required too: before it first opens it is also "not open",
    // and the panel would come too early.
    if (type_ != PanelType::LoadingPanel && (!loadingSeen_ || loadingOpen)) return;
    done_ = true;
    panels.OpenPanel(type_);
}
