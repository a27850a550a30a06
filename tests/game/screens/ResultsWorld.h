#pragma once
// The results, notice, unlock and home screen tests run in the same world as the run screens.
#include "ScreensWorld.h"

using ResultsWorld = ScreensWorld;
