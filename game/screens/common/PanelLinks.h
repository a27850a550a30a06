#pragma once
// Which screens a button may lead to. A button whose screen is not part of
// this build (its controller class is not registered) is hidden rather than left dead.
#include "frame/PanelType.h"

namespace screens {

bool PanelBuilt(PanelType type);

}  // namespace screens
