#pragma once
// Which screens the home screen's buttons may lead to. A button whose screen is not part of
// this build (its controller class is not registered) is hidden rather than left dead.
#include "frame/PanelType.h"

namespace home {

bool PanelBuilt(PanelType type);

}  // namespace home
