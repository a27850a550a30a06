#include "screens/ingame/PauseLogic.h"

#include "frame/ClassRegistry.h"

REGISTER_LOGIC(PauseLogic);
