/*
 * Starts the second analytics service with attribution beside it, and turns parameter texts into
 * event properties. Track parses the whole text before building parameters, so a malformed text
 * delivers nothing. Property values are sent as strings, even when they look like numbers.
 */
#include "services/TrackingManager.h"

#include "engine/core/Log.h"
#include "services/AnalyticsConfig.h"
#include "services/AnalyticsSink.h"

namespace {
// Keeps empty pieces: "a&&b" gives "a", "" and "b", and an empty text gives one empty piece. The
// views point into s, which must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}
}  // namespace

void TrackingManager::StartAnalytics() {
    AnalyticsStartOptions options;
    options.key = AnalyticsConfig::TrackingToken;
    options.automaticEvents = true;
    options.shareWithAttribution = true;
    // Runs on the calling thread, which waits for it. A failure is only logged, and attribution
    // starts either way.
    const std::string status = AnalyticsServices::Second().Start(options);
    if (status != "available") engine::Log::Error("TrackingManager: the analytics service did not start: " + status);
    AnalyticsServices::StartAttribution(AnalyticsConfig::AttributionKey);
    started_ = true;
}

void TrackingManager::Track(const std::string& eventName) { AnalyticsServices::Deliver(2, eventName, {}); }

std::optional<TrackingManager::Properties> TrackingManager::ParseParams(std::string_view str) {
    Properties props;
    for (std::string_view piece : Split(str, '&')) {
        const auto parts = Split(piece, '=');
        // An empty text or a trailing "&" yields a piece without "=", so both are rejected.
        if (parts.size() < 2) return std::nullopt;
        std::string key(parts[0]), value(parts[1]);
        bool replaced = false;
        // A repeated key keeps its first position: "a=1&b=2&a=3" gives a=3, then b=2.
        for (auto& [k, v] : props)
            if (k == key) {
                v = value;
                replaced = true;
            }
        if (!replaced) props.emplace_back(std::move(key), std::move(value));
    }
    return props;
}

void TrackingManager::Track(const std::string& eventName, const std::string& str) {
    const auto props = ParseParams(str);
    if (!props) {
        engine::Log::Error("TrackingManager.Track参数错误：" + str);
        return;
    }
    std::vector<AnalyticsParam> params;
    params.reserve(props->size());
    for (const auto& [k, v] : *props) params.push_back({k, v});
    AnalyticsServices::Deliver(2, eventName, params);
}

void TrackingManager::SetUserData(const std::string& key, const std::string& data) {
    AnalyticsServices::DeliverUserProperty(2, key, data);
}

std::string TrackingManager::GetDistinectId() { return AnalyticsServices::Second().DistinctId(); }
