#pragma once
// The base of every screen controller. A controller owns its view, listens on its click
// channel (its screen's hundred value of PanelBtnType) and takes the screen's decisions.
// UIPanelManager creates it by class name, then runs RegisterLogicModle, OnAwaken and
// InitPanel, so the subclass's overrides are reached.
#include <memory>
#include <string>

#include "frame/BasePanel.h"
#include "frame/PanelConfig.h"
#include "frame/PanelType.h"

class BaseLogic {
public:
    BaseLogic();
    virtual ~BaseLogic();
    BaseLogic(const BaseLogic&) = delete;
    BaseLogic& operator=(const BaseLogic&) = delete;

    std::unique_ptr<BasePanel> uiPanel;
    PanelLayer panelLayer = PanelLayer::FirstLayer;
    PanelBtnType btnType = PanelBtnType::None;
    PanelType panelType = PanelType::None;

    // Hooks, in slot order.
    virtual void RegisterPanel() {}
    virtual void SetLogicBtnType() = 0;
    virtual void OnHandleCallBack(PanelBtnType btnType) = 0;
    virtual void OnAwaken() {}
    virtual void ForeceRefresh();
    virtual void OpenPanel();
    virtual void ClosePanel();
    virtual void Dispose();
    // Escape / Back while this is the topmost pop-up screen: closes it through the panel
    // manager. Screens whose closing means a choice override it with that choice.
    virtual void OnBackKey();
    // Called while the screen is built but closed, ahead of its next opening, at a moment
    // when a long frame goes unseen: a screen does here the building its opening would
    // otherwise do in one frame. Nothing by default.
    virtual void Warm() {}

    // Builds the view named like the row's kind (logs "the panelType is null or the
    // panelType is subClass of BasePanel" + name when there is no such view class), then
    // RegisterPanel and OpenPanel. When the view could not be built the screen is not
    // shown and HasView() stays false. With `open` false the view is built and left closed.
    void InitPanel(const PanelConfig& config, bool open = true);
    // SetLogicBtnType, then registers OnHandleCallBack under btnType.
    void RegisterLogicModle();

    // The view exists and has its object: the screen can be shown.
    bool HasView() const;
    // The error line logged when the view could not be built (empty otherwise).
    const std::string& ViewError() const { return viewError_; }

    // Frees the object at the next frame (screens are disposed from their own handlers).
    static void DeferDelete(std::shared_ptr<void> object);

private:
    std::shared_ptr<bool> alive_;  // the dispatcher's callback checks it, so it never calls a dead controller
    std::string viewError_;
};
