#pragma once
// Process entry of the game: reads the command line, sets up the engine (device facts,
// resources, random seed, report), registers the game's component kinds, builds the one
// scene from "Scene/Game" and runs the frame loop until the end.
int RunGame(int argc, char** argv);

// Installs the links of the lower layers (app/GameLinks.h) and registers the template
// factories of the game's component kinds (also used by tests).
void RegisterGameComponents();
