/*
 * Keeps a typed pointer to the loading view, null if the cast fails, and turns the back key into
 * its close button.
 */
#include "screens/ingame/LoadingLogic.h"

#include "engine/ui/Selectable.h"
#include "frame/ClassRegistry.h"
#include "screens/ingame/LoadingPanel.h"

REGISTER_LOGIC(LoadingLogic);

void LoadingLogic::RegisterPanel() { loadingPanel = dynamic_cast<LoadingPanel*>(uiPanel.get()); }

void LoadingLogic::OnBackKey() {
    if (loadingPanel && loadingPanel->closeBtn && loadingPanel->closeBtn->gameObject()->activeInHierarchy())
        loadingPanel->OnHandleCloseBtn();
}
