#pragma once
// Controller of the pause screen; the view acts on its own buttons.
#include "frame/BaseLogic.h"

class PauseLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::PausePanel; }
    void OnHandleCallBack(PanelBtnType) override {}
    // Back while choosing resumes (the three-two-one count); during the count it waits.
    void OnBackKey() override;
};
