#pragma once
// Wires the links through which the lower layers reach the services above them: the
// music player's and download manager's view of the game (core/AudioGameLinks.h), the
// player's language (core/LanguageHook.h), the first action of the app
// (GameCommons::StartAction) and the diamond total's analytics property
// (UserData::GoldTotalChanged). The app installs them once before the scene starts; a test
// world that runs the real services installs them the same way.
void InstallGameLinks();
