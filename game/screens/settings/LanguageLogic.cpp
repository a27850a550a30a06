/*
 * Turns the back key into a call of the view's OnClose; without a LanguagePanel attached the key
 * does nothing.
 */
#include "screens/settings/LanguageLogic.h"

#include "frame/ClassRegistry.h"
#include "screens/settings/LanguagePanel.h"

REGISTER_LOGIC(LanguageLogic);

void LanguageLogic::OnBackKey() {
    if (auto* view = dynamic_cast<LanguagePanel*>(uiPanel.get())) view->OnClose();
}
