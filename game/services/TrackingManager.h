#pragma once
// Analytics front: starts both analytics services and forwards the game's events. This
// first version only records that start-up happened; the services arrive with analytics.
#include "frame/Singleton.h"

class TrackingManager : public Singleton<TrackingManager> {
public:
    void StartAnalytics() { started_ = true; }
    bool Started() const { return started_; }
    void Dispose() override {}

private:
    friend class Singleton<TrackingManager>;
    TrackingManager() = default;
    bool started_ = false;
};
