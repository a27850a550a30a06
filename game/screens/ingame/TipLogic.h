#pragma once
// Controller of the notice screen; the view reacts to the messages by itself.
#include "frame/BaseLogic.h"

class TipLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::TipPanel; }
    void OnHandleCallBack(PanelBtnType) override {}
};
