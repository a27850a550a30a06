#include "screens/progression/RewardLogic.h"

#include "frame/ClassRegistry.h"
#include "frame/UIPanelManager.h"

REGISTER_LOGIC(RewardLogic);

void RewardLogic::OnHandleCallBack(PanelBtnType type) {
    if (type == PanelBtnType::RewardPanel_CloseBtn || type == PanelBtnType::RewardPanel_ConfirmBtn)
        UIPanelManager::Instance().ClosePanel(PanelType::RewardPanel);
}

void RewardLogic::ClosePanel() {
    BaseLogic::ClosePanel();
    UIPanelManager::Instance().DestroyPanel(PanelType::RewardPanel);
}
