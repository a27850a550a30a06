#include "screens/ingame/LoadingLogic.h"

#include "frame/ClassRegistry.h"
#include "screens/ingame/LoadingPanel.h"

REGISTER_LOGIC(LoadingLogic);

void LoadingLogic::RegisterPanel() { loadingPanel = dynamic_cast<LoadingPanel*>(uiPanel.get()); }
