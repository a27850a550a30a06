#pragma once
// Controller of the HUD: at every opening it shows the song being played; the start click
// sets the game running (the run starts).
#include "frame/BaseLogic.h"

class GamePanel;

class GameLogic : public BaseLogic {
public:
    GamePanel* gamePanel = nullptr;

    void RegisterPanel() override;
    void SetLogicBtnType() override { btnType = PanelBtnType::GamePanel; }
    void OnHandleCallBack(PanelBtnType type) override;
    void OpenPanel() override;
};
