#pragma once
// Controller of the rating prompt: five stars open this app's store page, any other answer
// just closes the prompt.
#include "frame/BaseLogic.h"

class GradeLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::GradePanel; }
    void OnHandleCallBack(PanelBtnType type) override;
};
