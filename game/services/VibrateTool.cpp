/*
 * Passes a vibration request to the installed plug-in only when the player's setting is 1.
 */
#include "services/VibrateTool.h"

#include "data/UserDataCtrl.h"

void VibrateTool::Init() { instance_ = std::make_unique<CountingVibrationPlugin>(); }

void VibrateTool::StartVibrate() {
    if (UserDataCtrl::Instance().VibrationState() != 1) return;
    if (!instance_) return;
    instance_->Vibrate(ms);
}
