/*
 * Opens, closes, preloads and destroys the game's screens, keeping one controller per screen kind
 * in panelDic. The first open or preload goes through Create, which looks up the panel table,
 * builds the controller by class name and registers it; later opens reuse it. A controller whose
 * view failed to build stays registered, so code that touches a view asks HasView first. Opening,
 * closing and destroying are also written to the "screens" report.
 */
#include "frame/UIPanelManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/TemplateAtlases.h"
#include "engine/ui/UISystem.h"
#include "frame/ClassRegistry.h"

namespace {
// The action is used as the key, giving an entry like {"t": 12.5, "open": "GamePanel"}; "shown" is
// added only when the screen did not appear.
void ReportScreen(const char* what, PanelType type, bool shown = true) {
    nlohmann::ordered_json entry = {{"t", engine::Time::time()}, {what, std::string(PanelTypeName(type))}};
    if (!shown) entry["shown"] = false;
    engine::Report::Append("screens", std::move(entry));
}
std::string Name(PanelType type) { return std::string(PanelTypeName(type)); }
}  // namespace

void UIPanelManager::Init() {
    panelConfigScript = &PanelConfigScriptObject::Instance();
    panelDic.clear();
}

PanelConfigScriptObject& UIPanelManager::Table() {
    if (!panelConfigScript) panelConfigScript = &PanelConfigScriptObject::Instance();  // after Dispose
    return *panelConfigScript;
}

void UIPanelManager::OpenPanel(PanelType type) {
    if (auto* found = panelDic.Find(type)) {
        BaseLogic* logic = found->get();
        if (!logic->HasView()) {
            // A screen whose view could not be built stays registered but is never shown;
            // none of its hooks run, so nothing reaches the missing view.
            engine::Log::Error(logic->ViewError());
            ReportScreen("open", type, false);
            return;
        }
        // Opened again, the screen comes to the front of its layer, over any screen opened
        // since: it is drawn on top, takes the presses and the back key.
        logic->uiPanel->panelObj->transform()->SetAsLastSibling();
        logic->OpenPanel();
        ReportScreen("open", type);
        return;
    }
    const bool shown = Create(type, true);
    ReportScreen("open", type, shown);
}

// Returns whether the view was built. False can leave two states: with no table row or no such
// class nothing is registered and the next open tries again, while after a failed view the
// controller is registered and the next open only logs its error.
bool UIPanelManager::Create(PanelType type, bool open) {
    const PanelConfig* row = Table().GetPanelConfigByType(type);
    if (!row) {
        engine::Log::Error("the panel type is not exist" + Name(type));
        return false;
    }
    // A copy, so the values stay usable through the hooks below whatever happens to the table.
    const PanelConfig config = *row;
    std::unique_ptr<BaseLogic> logic = ClassRegistry::CreateLogic(config.LogicType);
    if (!logic) {
        engine::Log::Error("the logicType is null or is not the subClass of baselogic");
        return false;
    }
    logic->RegisterLogicModle();
    logic->OnAwaken();
    logic->InitPanel(config, open);
    const bool built = logic->HasView();
    // Registered last, so while the hooks above run, GetLogic returns nullptr for this kind and
    // IsOpen returns false.
    panelDic.Set(type, std::move(logic));
    return built;
}

// Creates the screen without opening it, or takes the one already registered, and warms it. An
// open screen is left alone.
void UIPanelManager::Preload(PanelType type) {
    if (!panelDic.Find(type) && !Create(type, false)) return;
    auto* found = panelDic.Find(type);
    if (!found || !(*found)->HasView() || IsOpen(type)) return;
    (*found)->Warm();
}

// Lists atlas names without repeats, in the order first met: {A, B} followed by {B, C} gives A, B,
// C. The template's atlases come from the table row and need no controller; those of the content
// templates and of code are added only once the screen exists.
std::vector<std::string> UIPanelManager::TextureAtlases(PanelType type) {
    std::vector<std::string> names;
    auto add = [&names](const std::vector<std::string>& more) {
        for (const auto& n : more)
            if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    };
    if (const PanelConfig* row = Table().GetPanelConfigByType(type)) add(engine::TemplateAtlases(row->prefabPath));
    auto* found = panelDic.Find(type);
    if (found && (*found)->uiPanel) {
        for (const auto& t : (*found)->uiPanel->ContentTemplates()) add(engine::TemplateAtlases(t));
        add((*found)->uiPanel->CodeAtlases());
    }
    return names;
}

// Collects pages from the images of the built view first, then from the named atlases. Null pages
// are dropped and a shared page is requested once, as pages are compared by pointer.
void UIPanelManager::PrefetchTextures(PanelType type) {
    std::vector<std::shared_ptr<engine::Bitmap>> pages;
    auto add = [&pages](const std::shared_ptr<engine::Bitmap>& page) {
        if (page && std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
    };
    auto* found = panelDic.Find(type);
    if (found && (*found)->HasView() && (*found)->uiPanel && (*found)->uiPanel->panelObj)
        for (auto* image : (*found)->uiPanel->panelObj->GetComponentsInChildren<engine::Image>(true))
            if (image->sprite) add(image->sprite->texture);
    for (const auto& name : TextureAtlases(type))
        if (auto atlas = engine::SpriteAtlas::Find(name)) add(atlas->texture());
    engine::UISystem::PrefetchTextures(pages);
}

// The controller stays in panelDic, so the next OpenPanel reuses it instead of building the screen
// again.
void UIPanelManager::ClosePanel(PanelType type) {
    auto* found = panelDic.Find(type);
    if (!found) {
        engine::Log::Info("the Panel type is not in dic" + Name(type));
        return;
    }
    if (!(*found)->HasView()) return;
    (*found)->ClosePanel();
    ReportScreen("close", type);
}

void UIPanelManager::DestroyPanel(PanelType type) {
    auto* found = panelDic.Find(type);
    if (!found) {
        engine::Log::Info("the Panel type is not in dic" + Name(type));
        return;
    }
    BaseLogic* logic = found->get();
    // Dispose runs while the controller is still registered; only then is it taken out of the map.
    logic->Dispose();
    // The controller may be the caller (a screen destroying itself from its handler):
    // it is freed at the next frame.
    if (auto taken = panelDic.Take(type)) BaseLogic::DeferDelete(std::shared_ptr<void>(std::move(*taken)));
    ReportScreen("destroy", type);
}

void UIPanelManager::RefreshLanguage() {
    for (PanelType type : panelDic.Keys()) {
        auto* found = panelDic.Find(type);  // a refresh may open, close or destroy screens
        // The test is HasView, not IsOpen, so closed screens are refreshed too.
        if (found && (*found)->HasView()) (*found)->ForeceRefresh();
    }
}

// Each controller is disposed before clear releases it, and release is not put off to the next
// frame as in DestroyPanel. Table fetches the panel table again if a screen is opened afterwards.
void UIPanelManager::Dispose() {
    panelConfigScript = nullptr;
    for (PanelType type : panelDic.Keys())
        if (auto* found = panelDic.Find(type)) (*found)->Dispose();
    panelDic.clear();
}

bool UIPanelManager::IsOpen(PanelType type) const {
    const auto* found = panelDic.Find(type);
    return found && (*found)->HasView() && (*found)->uiPanel->panelObj->activeSelf();
}

BaseLogic* UIPanelManager::GetLogic(PanelType type) const {
    const auto* found = panelDic.Find(type);
    return found ? found->get() : nullptr;
}

// Finds the open screen drawn in front, leaving out FirstLayer, or returns None when no other
// screen is open.
PanelType UIPanelManager::TopmostDialog() const {
    PanelType top = PanelType::None;
    std::pair<int, int> topOrder{-1, -1};
    for (PanelType type : panelDic.Keys()) {
        const BaseLogic* logic = GetLogic(type);
        // IsOpen also proves that the view exists, which the sibling index below depends on.
        if (!logic || logic->panelLayer == PanelLayer::FirstLayer || !IsOpen(type)) continue;
        const std::pair<int, int> order{static_cast<int>(logic->panelLayer),
                                        logic->uiPanel->panelObj->transform()->GetSiblingIndex()};
        // Pairs compare by layer first and by sibling index only on a tie: (2, 0) beats (1, 5),
        // and (1, 5) beats (1, 3).
        if (order > topOrder) {
            topOrder = order;
            top = type;
        }
    }
    return top;
}

// True means a dialog was given the back key; what happens then is up to its OnBackKey. GetLogic
// cannot be null here, as TopmostDialog picks only registered kinds.
bool UIPanelManager::CloseTopmostDialog() {
    const PanelType top = TopmostDialog();
    if (top == PanelType::None) return false;
    GetLogic(top)->OnBackKey();
    return true;
}
