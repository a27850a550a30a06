/*
 * Closes the reward dialog on either of its buttons and destroys it after each close. The back key
 * goes through the view's OnClose, which still hands over a gold reward.
 */
#include "screens/progression/RewardLogic.h"

#include "frame/ClassRegistry.h"
#include "frame/UIPanelManager.h"
#include "screens/progression/RewardPanel.h"

REGISTER_LOGIC(RewardLogic);

void RewardLogic::OnHandleCallBack(PanelBtnType type) {
    if (type == PanelBtnType::RewardPanel_CloseBtn || type == PanelBtnType::RewardPanel_ConfirmBtn)
        UIPanelManager::Instance().ClosePanel(PanelType::RewardPanel);
}

void RewardLogic::ClosePanel() {
    BaseLogic::ClosePanel();
    UIPanelManager::Instance().DestroyPanel(PanelType::RewardPanel);
}

void RewardLogic::OnBackKey() {
    if (auto* view = dynamic_cast<RewardPanel*>(uiPanel.get())) view->OnClose();
}
