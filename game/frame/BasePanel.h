#pragma once
// The base of every screen view. A view owns its screen's object tree, instantiated from
// the screen's template under its UI layer; it finds its widgets by path below panelTrans
// in OnAwaken, binds their events, and sends button clicks to its controller through
// SendBtnClickMessage. Closed views stay alive, hidden at Common::HidePos, and are reused.
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "frame/PanelConfig.h"
#include "frame/PanelType.h"

namespace engine {
class Text;
}

class BasePanel {
public:
    virtual ~BasePanel() = default;

    PanelType panelType = PanelType::None;
    PanelLayer panelLayer = PanelLayer::FirstLayer;
    engine::Ptr<engine::GameObject> panelObj;
    engine::Ptr<engine::Transform> panelTrans;
    // The texts whose font follows the language, collected once when the view is built.
    std::vector<engine::Ptr<engine::Text>> textList;

    // What the view draws beyond its own template, for UIPanelManager::PrefetchTextures:
    // the templates it builds into itself while open (list rows) and the atlases its code
    // sets sprites from.
    virtual std::vector<std::string> ContentTemplates() const { return {}; }
    virtual std::vector<std::string> CodeAtlases() const { return {}; }

    // Hooks, in slot order.
    virtual void OnAwaken() {}
    virtual void ForceRefresh();
    virtual void RefreshLanguage();
    virtual void OnOpenPanel();
    virtual void ClosePanel();
    virtual void Dispose();

    // Copies the row's kind and layer, builds the object tree, collects the texts and calls
    // OnAwaken. When the template gives no object, logs "the panel is null" + the kind's
    // name and stops (the view is never awakened). True when the view was built.
    bool InitPanel(const PanelConfig& config);
    // Instantiates the template at `path` under the root of panelLayer (nothing for a
    // layer outside the three).
    void SetPanelLayer(const std::string& path);
    void SendBtnClickMessage(PanelBtnType btnType);
    // Depth-first, each node before its children in child order; a text whose text is
    // exactly ".1" keeps its authored font and is left out.
    void InitTextList(engine::Transform* trans);
    // Gives every listed text the language's font (GameTools::LoadFont).
    void RefreshTextList();

    // Seconds between Dispose and the destruction of the view's object.
    static constexpr float kDisposeDelay = 0.3f;
};
