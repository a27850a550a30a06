/*
 * Tells whether a panel can open: it needs both a config entry and a registered controller class.
 */
#include "screens/common/PanelLinks.h"

#include <map>

#include "frame/ClassRegistry.h"
#include "frame/PanelConfig.h"

namespace screens {

bool PanelBuilt(PanelType type) {
    const auto& dic = PanelConfigScriptObject::Instance().panelDic;
    const auto it = dic.find(type);
    return it != dic.end() && ClassRegistry::Exists(it->second.LogicType);
}

}  // namespace screens
