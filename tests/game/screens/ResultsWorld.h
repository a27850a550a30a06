#pragma once
// The results, notice, unlock and home screen tests run in the same world as the run screens.
#include "ScreensWorld.h"

using ResultsWorld = ScreensWorld;

// A player who has signed in on all seven days and has rated: no greeting pop-up covers
// the home screen on entry.
inline void SignedAllWeekAndRated() {
    auto& user = UserDataCtrl::Instance();
    while (user.SignDay() < 7) user.UpdateSignDay();
    user.UpdateGradeState();
}
