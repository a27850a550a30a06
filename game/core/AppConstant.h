#pragma once
// Reference resolution, screen size, version and the three storage roots.
#include <string>

#include "engine/core/Math.h"

struct AppConstant {
    static constexpr float ResolutionWidth = 720;
    static constexpr float ResolutionHeight = 1560;
    static int ScreenWidth();
    static int ScreenHeight();
    // Never assigned, as in the original layout code: every derived scale is 0.
    static inline float CanvasWidth = 0;
    static inline float CanvasHeight = 0;
    static const std::string& Version();

    static engine::Vector2 CenterPoint() { return {CanvasWidth * 0.5f, CanvasHeight * 0.5f}; }
    static float RealWidthScale() { return CanvasWidth / ResolutionWidth; }
    static float RealHeightScale() { return CanvasHeight / ResolutionHeight; }
    // Read-only packaged data folder + "/".
    static std::string StreamingAsset();
    // "file://" + writable data folder + "/" (a URL for the web-request loader).
    static std::string PersistentDataPath();
    // "file://" + install data folder + "/".
    static std::string DataPath();
};
