/*
 * Averages the frame rate over windows of real time; Start opens the first window, and Update
 * closes it and opens the next.
 */
#include "frame/FPSMono.h"

#include <cmath>

#include "engine/core/Time.h"

void FPSMono::Start() { m_LastUpdateShowTime = engine::Time::realtimeSinceStartup(); }

void FPSMono::Update() {
    ++m_FrameUpdate;
    const double now = engine::Time::realtimeSinceStartup();
    if (now - m_LastUpdateShowTime >= m_UpdateShowDeltaTime) {
        // Six frames in 0.12 s give 50; dividing by the measured time instead of the nominal
        // interval keeps a long frame from inflating the result.
        m_FPS = static_cast<float>(m_FrameUpdate / (now - m_LastUpdateShowTime));
        m_FrameUpdate = 0;
        m_LastUpdateShowTime = now;
    }
}

std::string FPSMono::Label() const { return "FPS: " + std::to_string(static_cast<int>(std::lround(m_FPS))); }
