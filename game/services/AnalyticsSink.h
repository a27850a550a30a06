#pragma once
// The seam between the game's analytics wrappers and the services behind them. A service
// takes events with named, typed parameters and user properties. The desktop build's
// services are JsonLinesAnalyticsSink: one JSON line per event appended to a file in the
// writable data folder; a mobile build installs sinks backed by the vendors' libraries.
// Every delivered event is also appended to the run report ("analytics").
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using AnalyticsValue = std::variant<std::string, std::int64_t, double>;

struct AnalyticsParam {
    std::string name;
    AnalyticsValue value;
};

struct AnalyticsStartOptions {
    std::string key;  // the service's app id or token (a build setting)
    bool automaticEvents = false;
    bool shareWithAttribution = false;
};

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    // Readies the service; may block (the first service runs it on a background task).
    // Returns "available" when the service can take events, otherwise the failure status.
    virtual std::string Start(const AnalyticsStartOptions& options) = 0;
    virtual void LogEvent(std::string_view event, const std::vector<AnalyticsParam>& params) = 0;
    virtual void SetUserProperty(std::string_view key, std::string_view value) = 0;
    // This installation's id at the service.
    virtual std::string DistinctId() = 0;
};

// Appends one JSON object per line to a file:
//   {"time":1760000000.125,"event":"start_enter","params":{"songname":"A"}}
//   {"time":1760000000.125,"userProperty":"coin_total","value":"50"}
// The file is opened by Start and each line is flushed as it is written.
class JsonLinesAnalyticsSink : public AnalyticsSink {
public:
    explicit JsonLinesAnalyticsSink(std::string path) : path_(std::move(path)) {}
    ~JsonLinesAnalyticsSink() override;
    std::string Start(const AnalyticsStartOptions& options) override;
    void LogEvent(std::string_view event, const std::vector<AnalyticsParam>& params) override;
    void SetUserProperty(std::string_view key, std::string_view value) override;
    std::string DistinctId() override;
    const std::string& path() const { return path_; }

private:
    void AppendLine(const std::string& line);
    std::string path_;
    std::FILE* file_ = nullptr;
    std::mutex mutex_;  // guards file_ (Start runs on a background task)
};

// The two services the game reports to, and the attribution service started beside the
// second. Sinks are made on first use (desktop: files under the data folder's
// "analytics/") unless installed beforehand.
class AnalyticsServices {
public:
    static AnalyticsSink& First();
    static AnalyticsSink& Second();
    static void InstallFirst(std::unique_ptr<AnalyticsSink> sink);
    static void InstallSecond(std::unique_ptr<AnalyticsSink> sink);
    // Forgets both sinks (tests).
    static void Reset();

    // Hands an event to service 1 or 2 and appends it to the run report.
    static void Deliver(int service, std::string_view event, const std::vector<AnalyticsParam>& params);
    static void DeliverUserProperty(int service, std::string_view key, std::string_view value);

    // The attribution service: desktop builds only log that it started.
    static void StartAttribution(const std::string& key);

    static std::string DefaultPath(int service);
};
