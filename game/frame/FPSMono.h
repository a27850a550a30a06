#pragma once
// Optional frame-rate readout: counts frames and, every 0.1 s of real time, divides them by
// the time that passed. Label() is what the overlay draws ("FPS: 60").
#include <string>

#include "engine/scene/Component.h"

class FPSMono : public engine::Component {
public:
    const char* TypeName() const override { return "FPSMono"; }
    FPSMono() { wantsUpdate = true; }
    void Start() override;
    void Update() override;
    float fps() const { return m_FPS; }
    std::string Label() const;

private:
    double m_LastUpdateShowTime = 0;
    double m_UpdateShowDeltaTime = 0.1;
    int m_FrameUpdate = 0;
    float m_FPS = 0;
};
