#pragma once
// Wraps the first analytics service, which takes an event name with typed parameters.
// The service starts on a background task shortly after launch; one-parameter events sent
// before it is ready wait in a queue and are delivered afterwards, one per frame, in order;
// several-parameter events sent before then are dropped. Lives on the scene object
// "Game/MetricsManager" for the whole run.
#include <cstdint>
#include <deque>
#include <future>
#include <string>
#include <vector>

#include "frame/Delegate.h"
#include "frame/MonoSingleton.h"
#include "services/MetricsParam.h"

class MetricsManager : public MonoSingleton<MetricsManager> {
public:
    static constexpr const char* kObjectName = "MetricsManager";
    const char* TypeName() const override { return "MetricsManager"; }

    bool InitSuccess = false;
    std::deque<MetricsParam> cacheLogQueue;

    void LoginEvent(const std::string& _logEvent, const std::string& _paramName, int _paramValue);
    void LoginEvent(const std::string& _logEvent, const std::string& _paramName, std::int64_t _paramValue);
    void LoginEvent(const std::string& _logEvent, const std::string& _paramName, const std::string& _paramValue);
    void LoginEvent(const std::string& _logEvent, const char* _paramName, const char* _paramValue) {
        LoginEvent(_logEvent, std::string(_paramName), std::string(_paramValue));
    }
    void LoginEvent(const std::string& _logEvent, const std::vector<MetricsParam>& _metricsParams);

    // Starts the service on a background task (once). Called from Start.
    void StartService();
    // The per-frame step: takes the start-up's result, then delivers one queued event.
    void OnUpdate();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void RegisterComponent();

private:
    void SendQueued(const MetricsParam& p);
    void ApplyStartStatus(const std::string& status);
    std::future<std::string> startTask_;
    bool startRequested_ = false;
    bool registered_ = false;
};
