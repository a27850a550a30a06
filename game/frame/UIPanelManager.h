#pragma once
// Opens, closes, destroys and re-localises screens; keeps at most one controller per screen
// kind. A new screen is built from its panel-table row: the controller class named by the
// row, the view class named like the kind, the template at the row's path under its layer.
// Closed screens stay registered (hidden) and are reused. Every opening and closing is
// added to the session report under "screens"; an opening that showed nothing (a failure
// of the table, the classes or the template) is marked "shown": false.
#include <memory>
#include <string>
#include <vector>

#include "frame/BaseLogic.h"
#include "frame/InsertionDic.h"
#include "frame/PanelConfig.h"
#include "frame/PanelType.h"
#include "frame/Singleton.h"

class UIPanelManager : public Singleton<UIPanelManager> {
public:
    InsertionDic<PanelType, std::unique_ptr<BaseLogic>> panelDic;
    PanelConfigScriptObject* panelConfigScript = nullptr;

    void OpenPanel(PanelType type);
    // Builds a screen that is not open yet (closed, and not reported as opened) and lets it
    // warm up for its next opening (BaseLogic::Warm). Nothing for an open screen.
    void Preload(PanelType type);
    // Puts the atlas pages a screen draws from on the GPU ahead of its opening (decoded off
    // the frame), so the frame that opens it does not decode them: the pages its built images
    // show and those of TextureAtlases.
    void PrefetchTextures(PanelType type);
    // The atlases a screen draws from, read from its templates: its own (from the panel
    // table), and, once built, those its view builds rows from and the atlases its code sets
    // sprites from (BasePanel::ContentTemplates, CodeAtlases).
    std::vector<std::string> TextureAtlases(PanelType type);
    void ClosePanel(PanelType type);
    void DestroyPanel(PanelType type);
    void RefreshLanguage();
    // The open screen drawn on top among the pop-up layers (second and third; the higher
    // layer first, then the later sibling), or None.
    PanelType TopmostDialog() const;
    // Escape / Back outside a run: the topmost pop-up screen takes it (by default it
    // closes). Returns whether a screen was there to take it.
    bool CloseTopmostDialog();
    void Dispose() override;

    // Registered and shown (its object active).
    bool IsOpen(PanelType type) const;
    // The registered controller of a kind, or nullptr.
    BaseLogic* GetLogic(PanelType type) const;
    template <class T>
    T* GetLogic(PanelType type) const {
        return dynamic_cast<T*>(GetLogic(type));
    }

protected:
    void Init() override;

private:
    friend class Singleton<UIPanelManager>;
    UIPanelManager() = default;
    PanelConfigScriptObject& Table();
    // Builds the controller and view of a kind not registered yet, opened or left closed;
    // false (logged) when the table, the classes or the template failed.
    bool Create(PanelType type, bool open);
};
