#pragma once
// Controller of the music pass: builds the level rows from the pass table when the view is
// created; the view handles its own buttons.
#include "frame/BaseLogic.h"

class PassPanel;

class PassLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::PassPanel; }
    void OnHandleCallBack(PanelBtnType) override {}
    void RegisterPanel() override;

    PassPanel* passPanel = nullptr;
};
