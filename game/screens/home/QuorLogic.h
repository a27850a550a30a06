#pragma once
// Controller of the collaboration event screen; the view handles its own buttons.
#include "frame/BaseLogic.h"

class QuorLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::QuorPanel; }
    void OnHandleCallBack(PanelBtnType) override {}
};
