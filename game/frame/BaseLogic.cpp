#include "frame/BaseLogic.h"

#include "engine/core/Log.h"
#include "engine/tween/Timer.h"
#include "frame/ClassRegistry.h"
#include "frame/EventCallBack.h"
#include "frame/UIPanelManager.h"

BaseLogic::BaseLogic() : alive_(std::make_shared<bool>(true)) {}

BaseLogic::~BaseLogic() { *alive_ = false; }

void BaseLogic::RegisterLogicModle() {
    SetLogicBtnType();
    EventCallBack::Instance().RegisterEventCallBack(btnType, [this, alive = alive_](PanelBtnType t) {
        if (*alive) OnHandleCallBack(t);
    });
}

void BaseLogic::InitPanel(const PanelConfig& config, bool open) {
    panelLayer = config.panelLayer;
    panelType = config.panelType;
    viewError_.clear();
    const std::string viewName(PanelTypeName(config.panelType));
    uiPanel = ClassRegistry::CreatePanel(viewName);
    if (!uiPanel) {
        viewError_ = "the panelType is null or the panelType is subClass of BasePanel" + viewName;
        engine::Log::Error(viewError_);
        return;
    }
    if (!uiPanel->InitPanel(config)) {
        // The view stays (its object may come later from nowhere: templates are built in),
        // but the screen is never shown and no hook of a broken view runs.
        viewError_ = "the panel is null" + viewName;
        return;
    }
    RegisterPanel();
    if (open)
        OpenPanel();
    else
        uiPanel->ClosePanel();
}

bool BaseLogic::HasView() const { return uiPanel && uiPanel->panelObj != nullptr; }

void BaseLogic::ForeceRefresh() {
    if (uiPanel) uiPanel->ForceRefresh();
}

void BaseLogic::OpenPanel() {
    if (uiPanel) uiPanel->OnOpenPanel();
}

void BaseLogic::ClosePanel() {
    if (uiPanel) uiPanel->ClosePanel();
}

void BaseLogic::OnBackKey() { UIPanelManager::Instance().ClosePanel(panelType); }

void BaseLogic::Dispose() {
    EventCallBack::Instance().RemoveEventCallBack(btnType);
    if (uiPanel) uiPanel->Dispose();
    DeferDelete(std::shared_ptr<void>(std::move(uiPanel)));
}

void BaseLogic::DeferDelete(std::shared_ptr<void> object) {
    // A screen is often disposed from inside its own click handler: the view (or the
    // controller) must outlive that call, so it goes at the next frame.
    if (!object) return;
    engine::Timers::Register(0, [keep = std::move(object)] {});
}
