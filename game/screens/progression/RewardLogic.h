#pragma once
// Controller of the reward dialog: closes it on its close and confirm clicks, and
// destroys it at every closing, so each opening builds a fresh dialog.
#include "frame/BaseLogic.h"

class RewardLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::RewardPanel; }
    void OnHandleCallBack(PanelBtnType type) override;
    void ClosePanel() override;
    // Back is the close button (a gold reward is still granted).
    void OnBackKey() override;
};
