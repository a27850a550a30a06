#include "screens/settings/LanguageLogic.h"

#include "frame/ClassRegistry.h"

REGISTER_LOGIC(LanguageLogic);
