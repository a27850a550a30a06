#pragma once
// --open-panel NAME: opens that screen kind once the start-up's loading screen has closed
// (the loading screen itself at once), for captures and tests. An unknown name is logged
// and the game runs on.
#include <string>

#include "engine/platform/FrameLoop.h"
#include "frame/PanelType.h"

class PanelOption : public engine::Subsystem {
public:
    // Joins the frame loop when the option is given (idempotent).
    static void Install();

    const char* Name() const override { return "PanelOption"; }
    void Update() override;

private:
    PanelType type_ = PanelType::None;
    bool loadingSeen_ = false;
    bool done_ = false;
};
