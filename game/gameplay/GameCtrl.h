#pragma once
// The game's state machine. This first version remembers the app's pause state; the run
// states arrive with gameplay.
#include "frame/Singleton.h"

class GameCtrl : public Singleton<GameCtrl> {
public:
    // The app lost (true) or regained (false) focus: a running game pauses.
    void OnAppPause(bool paused) { appPaused_ = paused; }
    bool AppPaused() const { return appPaused_; }
    void Dispose() override {}

private:
    friend class Singleton<GameCtrl>;
    GameCtrl() = default;
    bool appPaused_ = false;
};
