#pragma once
// The language screen: the ten languages of "CSV/language", the current one ticked. A
// choice is saved at once and this screen's title follows it; the close button has
// every screen of the app re-apply its fonts and texts before it closes.
#include <memory>
#include <vector>

#include "frame/BasePanel.h"
#include "screens/settings/LanguageItem.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class LanguagePanel : public BasePanel {
public:
    static constexpr const char* itemPath = "Panel/UIItem/LanguageItem";

    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;

    void OnHandleItemClick(int index);
    void OnClose();

    engine::Button* closeBtn = nullptr;
    engine::Text* languageText = nullptr;
    engine::Transform* contentTrans = nullptr;
    std::vector<std::unique_ptr<LanguageItem>> itemArr;
};
