#pragma once
// The save record's view of the game tables (lock kinds of skins and themes, lock states
// of songs, pass levels, language count), backed by the table managers. The save
// controller's ownership rule reads these.
#include "data/UserDataTables.h"

UserDataTables CatalogueTables();
