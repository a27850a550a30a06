#pragma once
// The built-in resources the game cannot start without. A damaged or missing one is an
// installation fault: the game says which on one line and exits, rather than opening an
// empty screen.
#include <string>

// The first problem found, empty when every checked resource is usable.
std::string CheckInstall();
