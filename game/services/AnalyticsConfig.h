#pragma once
// Keys and ids of the analytics, attribution and vibration services. They are build
// settings (CMake cache variables turned into compile definitions); an empty value is a
// desktop or test build's own services, which need none.
#ifndef ZIMVORA_METRICS_APP_ID
#define ZIMVORA_METRICS_APP_ID ""
#endif
#ifndef ZIMVORA_TRACKING_TOKEN
#define ZIMVORA_TRACKING_TOKEN ""
#endif
#ifndef ZIMVORA_ATTRIBUTION_KEY
#define ZIMVORA_ATTRIBUTION_KEY ""
#endif
#ifndef ZIMVORA_VIBRATION_PLUGIN
#define ZIMVORA_VIBRATION_PLUGIN ""
#endif

namespace AnalyticsConfig {
inline constexpr const char* MetricsAppId = ZIMVORA_METRICS_APP_ID;
inline constexpr const char* TrackingToken = ZIMVORA_TRACKING_TOKEN;
inline constexpr const char* AttributionKey = ZIMVORA_ATTRIBUTION_KEY;
inline constexpr const char* VibrationPlugin = ZIMVORA_VIBRATION_PLUGIN;
}  // namespace AnalyticsConfig
