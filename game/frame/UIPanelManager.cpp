#include "frame/UIPanelManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"

namespace {
void ReportScreen(const char* what, PanelType type) {
    engine::Report::Append("screens", {{"t", engine::Time::time()}, {what, std::string(PanelTypeName(type))}});
}
}  // namespace

void UIPanelManager::OpenPanel(PanelType type) {
    panelDic[type] = true;
    ReportScreen("open", type);
}

void UIPanelManager::ClosePanel(PanelType type) {
    auto it = panelDic.find(type);
    if (it == panelDic.end()) {
        engine::Log::Info("the Panel type is not in dic" + std::string(PanelTypeName(type)));
        return;
    }
    it->second = false;
    ReportScreen("close", type);
}

void UIPanelManager::DestroyPanel(PanelType type) {
    if (panelDic.erase(type) == 0) {
        engine::Log::Info("the Panel type is not in dic" + std::string(PanelTypeName(type)));
        return;
    }
    ReportScreen("destroy", type);
}

void UIPanelManager::RefreshLanguage() {}

bool UIPanelManager::IsOpen(PanelType type) const {
    auto it = panelDic.find(type);
    return it != panelDic.end() && it->second;
}

void UIPanelManager::Dispose() { panelDic.clear(); }
