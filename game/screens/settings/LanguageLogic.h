#pragma once
// Controller of the language screen; its view acts on its own rows and button.
#include "frame/BaseLogic.h"

class LanguageLogic : public BaseLogic {
public:
    void SetLogicBtnType() override { btnType = PanelBtnType::LanguagePanel; }
    void OnHandleCallBack(PanelBtnType) override {}
    // Back is the close button: the screens are re-localised as it closes.
    void OnBackKey() override;
};
