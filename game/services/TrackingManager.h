#pragma once
// Wraps the second analytics service, which takes an event name with a parameter text
// "key=value&key=value", and starts the attribution service beside it. Fire-and-forget:
// nothing in the game waits for it. Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/Singleton.h"

class TrackingManager : public Singleton<TrackingManager> {
public:
    // Starts the second service (automatic events on, data shared with attribution) and
    // the attribution service. Called by the bootstrap before the first frame.
    void StartAnalytics();
    bool Started() const { return started_; }

    void Track(const std::string& eventName);
    // Sends the event with the properties of `str`; a malformed text logs an error line
    // and sends nothing.
    void Track(const std::string& eventName, const std::string& str);
    void SetUserData(const std::string& key, const std::string& data);
    std::string GetDistinectId();

    // The properties of a parameter text in order of first appearance (a repeated key
    // takes the later value), or nullopt when a piece has no "=".
    using Properties = std::vector<std::pair<std::string, std::string>>;
    static std::optional<Properties> ParseParams(std::string_view str);

    void Dispose() override {}

private:
    friend class Singleton<TrackingManager>;
    TrackingManager() = default;
    bool started_ = false;
};
