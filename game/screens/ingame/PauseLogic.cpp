/*
 * Lets the back key resume play only while the pause choices are showing.
 */
#include "screens/ingame/PauseLogic.h"

#include "frame/ClassRegistry.h"
#include "screens/ingame/PausePanel.h"

REGISTER_LOGIC(PauseLogic);

void PauseLogic::OnBackKey() {
    auto* view = dynamic_cast<PausePanel*>(uiPanel.get());
    if (view && view->bgTrans && view->bgTrans->activeSelf()) view->OnResumeBtn();
}
