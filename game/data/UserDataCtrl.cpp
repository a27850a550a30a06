#include "data/UserDataCtrl.h"

void UserDataCtrl::DataCheck() { loaded_ = true; }
