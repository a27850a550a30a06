/*
 * Hands the screen's close click to the panel manager, and passes the back key to the base
 * handling only when CloseCalibration had nothing to close, so one press does not leave both.
 */
#include "screens/settings/SettingLogic.h"

#include "frame/ClassRegistry.h"
#include "frame/UIPanelManager.h"
#include "screens/settings/SettingPanel.h"

REGISTER_LOGIC(SettingLogic);

void SettingLogic::OnHandleCallBack(PanelBtnType type) {
    if (type == PanelBtnType::SettingPanel_CloseBtn) UIPanelManager::Instance().ClosePanel(PanelType::SettingPanel);
}

void SettingLogic::OnBackKey() {
    auto* view = dynamic_cast<SettingPanel*>(uiPanel.get());
    if (view && view->CloseCalibration()) return;
    BaseLogic::OnBackKey();
}
