/*
 * Builds a screen's object tree, shows and hides it, and finally tears it down. InitPanel fills
 * panelObj, and opening and closing do nothing while that handle is null. Opening activates the
 * tree, returns it to the origin and reapplies the language's font; closing only deactivates it
 * and moves it away, so the same objects serve the next opening.
 */
#include "frame/BasePanel.h"

#include "core/Common.h"
#include "core/GameCommons.h"
#include "core/LanguageHook.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "frame/EventCallBack.h"
#include "frame/GameTools.h"

using namespace engine;

bool BasePanel::InitPanel(const PanelConfig& config) {
    panelLayer = config.panelLayer;
    panelType = config.panelType;
    // Picks the parent from panelLayer, so the row's layer must be copied first.
    SetPanelLayer(config.prefabPath);
    if (panelObj == nullptr) {
        Log::Error("the panel is null" + std::string(PanelTypeName(panelType)));
        return false;
    }
    panelTrans = panelObj->transform();
    textList.clear();
    // Runs before OnAwaken, so texts a subclass creates there are not in the list unless it adds
    // them itself.
    InitTextList(panelTrans.Get());
    OnAwaken();
    return true;
}

void BasePanel::SetPanelLayer(const std::string& path) {
    Transform* parent = nullptr;
    switch (panelLayer) {
        case PanelLayer::FirstLayer:
            parent = GameCommons::FirstLayer();
            break;
        case PanelLayer::SeondLayer:
            parent = GameCommons::SecondLayer();
            break;
        case PanelLayer::ThirdLayer:
            parent = GameCommons::ThirdLayer();
            break;
        default:
            // On a fresh view panelObj stays null here, which makes InitPanel return false.
            return;  // no such layer: nothing is instantiated
    }
    panelObj = GameTools::ResourceLoadPanel(path, parent);
}

void BasePanel::SendBtnClickMessage(PanelBtnType btnType) { EventCallBack::Instance().OnHandleBtnClick(btnType); }

void BasePanel::InitTextList(Transform* trans) {
    if (!trans) return;
    if (Text* text = trans->gameObject()->GetComponent<Text>(); text && text->text() != ".1")
        textList.emplace_back(text);
    for (Transform* child : trans->children()) InitTextList(child);
}

void BasePanel::RefreshTextList() {
    // Texts shape and pick their CJK face by the player's language.
    if (const auto language = LanguageHook::Loaded())
        engine::Text::SetDefaultLanguage(GameTools::LanguageCode(*language));
    // Comes after the default language is set, so that happens even for a view with no listed
    // texts.
    if (textList.empty()) return;
    const std::string font = GameTools::LoadFont();
    for (auto& text : textList)
        if (text) text->SetFont(font);  // a text destroyed with its row is skipped
}

void BasePanel::RefreshLanguage() { RefreshTextList(); }

void BasePanel::ForceRefresh() { RefreshLanguage(); }

void BasePanel::OnOpenPanel() {
    if (panelObj == nullptr) return;
    panelObj->SetActive(true);
    panelObj->transform()->SetLocalPosition(Vector3::Zero());
    RefreshLanguage();
}

void BasePanel::ClosePanel() {
    if (panelObj == nullptr) return;
    panelObj->SetActive(false);
    panelObj->transform()->SetLocalPosition(Common::HidePos);
}

void BasePanel::Dispose() {
    // The handles are reset at once, so later open or close calls return early while the object
    // waits out its 0.3 seconds.
    if (panelObj != nullptr) Scene::Destroy(panelObj.Get(), kDisposeDelay);
    panelObj.Reset();
    panelTrans.Reset();
}
