#pragma once
// Opens, closes, destroys and re-localises screens; keeps at most one controller per
// screen kind. This first version tracks which screens are open and reports every
// opening and closing; the views and controllers arrive with the panel framework.
#include <map>

#include "frame/PanelType.h"
#include "frame/Singleton.h"

class UIPanelManager : public Singleton<UIPanelManager> {
public:
    void OpenPanel(PanelType type);
    void ClosePanel(PanelType type);
    void DestroyPanel(PanelType type);
    void RefreshLanguage();
    bool IsOpen(PanelType type) const;
    void Dispose() override;

private:
    friend class Singleton<UIPanelManager>;
    UIPanelManager() = default;
    std::map<PanelType, bool> panelDic;  // registered kinds and whether each is shown
};
