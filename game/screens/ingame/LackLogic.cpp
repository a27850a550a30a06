/*
 * Makes the controller known to the class registry; its behaviour sits in the header.
 */
#include "screens/ingame/LackLogic.h"

#include "frame/ClassRegistry.h"

REGISTER_LOGIC(LackLogic);
