#include "screens/settings/SettingLogic.h"

#include "frame/ClassRegistry.h"
#include "frame/UIPanelManager.h"

REGISTER_LOGIC(SettingLogic);

void SettingLogic::OnHandleCallBack(PanelBtnType type) {
    if (type == PanelBtnType::SettingPanel_CloseBtn) UIPanelManager::Instance().ClosePanel(PanelType::SettingPanel);
}
