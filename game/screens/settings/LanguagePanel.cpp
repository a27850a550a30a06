/*
 * Builds the rows once in OnAwaken, then sends both opening and tapping through OnHandleItemClick,
 * so the saved language, the ticks and this screen's texts change together. The other screens
 * follow only in OnClose, which refreshes them, reports the result and then closes this one.
 */
#include "screens/settings/LanguagePanel.h"

#include "data/LanguageConfigManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "frame/ClassRegistry.h"
#include "frame/GameTools.h"
#include "frame/UIPanelManager.h"
#include "screens/common/ScreenWidgets.h"

using namespace engine;
using namespace screens;

REGISTER_PANEL(LanguagePanel);

namespace {
constexpr const char* kName = "LanguagePanel";
}

void LanguagePanel::OnAwaken() {
    Transform* r = panelTrans.Get();
    closeBtn = Widget<Button>(r, "Anchor/CloseBtn", kName);
    languageText = Widget<Text>(r, "Anchor/TitleBG/Text", kName);
    if (GameObject* c = Node(r, "Anchor/List/Viewport/Content", kName)) contentTrans = c->transform();
    if (closeBtn) closeBtn->onClick.AddListener([this] { OnClose(); });
    // Without the list there are no rows, but the close button is already wired, so the screen can
    // still be left.
    if (!contentTrans) return;
    for (const LanguageConifg& row : LanguageConfigManager::Instance().ReadData()) {
        GameObject* obj = GameTools::ResourceLoad(itemPath, contentTrans);
        if (!obj) continue;
        obj->SetName("LanguageItem" + std::to_string(row.id));  // a path per row (scripts press them)
        // The item's click listener captures its address, so it lives on the heap; held by value
        // it would move when itemArr grows.
        auto item = std::make_unique<LanguageItem>();
        item->Init(obj, row.id, row.languageName, [this](int index) { OnHandleItemClick(index); });
        if (item->languageName) textList.emplace_back(item->languageName);  // follows the fonts too
        itemArr.push_back(std::move(item));
    }
}

void LanguagePanel::RefreshLanguage() {
    BasePanel::RefreshLanguage();
    SetText(languageText, Lang(TextId::Language));
}

void LanguagePanel::OnOpenPanel() {
    BasePanel::OnOpenPanel();
    // Replays the saved choice as if its row had been tapped, which sets the ticks and saves the
    // same index again.
    OnHandleItemClick(UserDataCtrl::Instance().LanguageIndex());
}

void LanguagePanel::OnHandleItemClick(int index) {
    // Saved first, so that the refresh below finds the new language.
    UserDataCtrl::Instance().UpdateLanguage(index);
    for (auto& item : itemArr) item->SetLanguageState(index);
    RefreshLanguage();
}

void LanguagePanel::OnClose() {
    UIPanelManager::Instance().RefreshLanguage();
    nlohmann::ordered_json screens = nlohmann::ordered_json::array();
    // The names are collected before ClosePanel, while this screen is still open.
    for (PanelType t : UIPanelManager::Instance().panelDic.Keys()) screens.push_back(std::string(PanelTypeName(t)));
    Report::Append("languageRefresh",
                   {{"t", Time::time()}, {"language", UserDataCtrl::Instance().LanguageIndex()}, {"screens", screens}});
    UIPanelManager::Instance().ClosePanel(PanelType::LanguagePanel);
}
