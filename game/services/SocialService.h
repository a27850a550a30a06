#pragma once
// Seam for the social network SDK: initialised once at start with an app-activation report.
// The desktop build's service records the activation in the analytics folder's log line;
// a mobile build backs it with the vendor SDK. Its app id is a build setting.
#include <functional>

class SocialService {
public:
    static bool IsInitialized() { return initialized_; }
    // Initialises and calls `done(success)` on the main thread.
    static void Init(const std::function<void(bool)>& done);
    static void ActivateApp();
    static int Activations() { return activations_; }

private:
    static inline bool initialized_ = false;
    static inline int activations_ = 0;
};
