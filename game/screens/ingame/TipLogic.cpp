/*
 * Registers the notice screen's controller with the class registry.
 */
#include "screens/ingame/TipLogic.h"

#include "frame/ClassRegistry.h"

REGISTER_LOGIC(TipLogic);
