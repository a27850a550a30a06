#pragma once
// Controller of the loading screen: it only owns the view; the screen handles no clicks.
#include "frame/BaseLogic.h"

class LoadingPanel;

class LoadingLogic : public BaseLogic {
public:
    LoadingPanel* loadingPanel = nullptr;

    void RegisterPanel() override;
    void SetLogicBtnType() override { btnType = PanelBtnType::LoadingPanel; }
    void OnHandleCallBack(PanelBtnType) override {}
    // Back cancels as the close button does, only while that button is offered.
    void OnBackKey() override;
};
