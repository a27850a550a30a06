#pragma once
// Controller of the settings screen: its click channel, and the close button's click. The
// back key closes the calibration screen first when it shows.
#include "frame/BaseLogic.h"

class SettingLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::SettingPanel; }
    void OnHandleCallBack(PanelBtnType type) override;
    void OnBackKey() override;
};
