#pragma once
// Controller of the unlock-by-video dialog; its view acts on its own buttons.
#include "frame/BaseLogic.h"

class LackLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::LackPanel; }
    void OnHandleCallBack(PanelBtnType) override {}
};
