#pragma once
// What the command line asks of runs: installs the real run services at start-up, readies
// the song of --song once the start-up is done (instead of waiting for the home screen),
// lets the --autoplay bot play, ends a headless autoplay session by itself shortly after
// the run is over, and puts an unfinished run into the report at exit.
#include <memory>

#include "engine/platform/FrameLoop.h"

class AutoPlay;
class GameRunServices;

class RunSession : public engine::Subsystem {
public:
    // Joins the frame loop with the options already configured (idempotent).
    static void Install();
    static RunSession* Current();

    const char* Name() const override { return "RunSession"; }
    void Update() override;
    void Shutdown() override;

    ~RunSession() override;

    // Headless autoplay ends this long after the results screen opens, or after a death
    // that nothing revives (the bot never revives).
    static constexpr float kEndDelay = 1.0f;
    static constexpr float kDeathDelay = 3.0f;

private:
    RunSession();
    std::unique_ptr<GameRunServices> services_;
    std::unique_ptr<AutoPlay> bot_;
    bool songReadied_ = false;
    int frames_ = 0;
    double stateSince_ = 0;
    int lastState_ = -1;
};
