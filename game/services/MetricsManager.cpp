/*
 * Sends game events to the first analytics service, holding one-parameter events back until it is
 * ready. StartService launches the sink's Start on another thread, and OnUpdate collects the
 * status, sets InitSuccess and drains the queue. The background task uses only the sink and its
 * own copy of the options, so InitSuccess and the queue need no lock against it.
 */
#include "services/MetricsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Number.h"
#include "engine/resources/Template.h"
#include "frame/MonoUpdateManager.h"
#include "services/AnalyticsConfig.h"
#include "services/AnalyticsSink.h"

namespace {
// Registration and removal both build their delegate here, so they name the same object and
// method.
Action UpdateAction(MetricsManager* m) { return Action(m, &MetricsManager::OnUpdate); }
}  // namespace

// The per-frame step is registered at creation, so it already runs on the frame that
// follows the start-up request.
void MetricsManager::Awake() {
    // StartService calls Awake too, so this guard keeps the step from being registered twice.
    if (registered_) return;
    MonoUpdateManager::RegisterUpdate(UpdateAction(this));
    registered_ = true;
}

void MetricsManager::Start() { StartService(); }

void MetricsManager::StartService() {
    if (startRequested_) return;
    startRequested_ = true;
    // The sink is looked up on the calling thread, so the task does not create it; the task keeps
    // only a pointer.
    AnalyticsSink* sink = &AnalyticsServices::First();
    AnalyticsStartOptions options;
    options.key = AnalyticsConfig::MetricsAppId;
    startTask_ = std::async(std::launch::async, [sink, options] { return sink->Start(options); });
    Awake();
}

void MetricsManager::OnDestroy() {
    if (registered_) MonoUpdateManager::RemoveUpdate(UpdateAction(this));
    registered_ = false;
    // The task may still be using the sink, so teardown waits for it to finish.
    if (startTask_.valid()) startTask_.wait();
}

void MetricsManager::ApplyStartStatus(const std::string& status) {
    if (status == "available") {
        InitSuccess = true;
        engine::Log::Info("MetricsManager: the analytics service started");
    } else {
        engine::Log::Error("MetricsManager: Could not resolve all dependencies: " + status);
    }
}

// The start-up's result is taken on the first frame after it was asked for (waiting for
// it if need be), so a headless run sees the service become ready at the same frame
// every time.
void MetricsManager::OnUpdate() {
    // get() leaves the future invalid, so the status is applied exactly once. A successful start
    // lets the first queued event go out on this same frame.
    if (startTask_.valid()) ApplyStartStatus(startTask_.get());
    if (!InitSuccess || cacheLogQueue.empty()) return;
    const MetricsParam p = std::move(cacheLogQueue.front());
    cacheLogQueue.pop_front();
    SendQueued(p);
}

// Turns the queued text back into a typed value. Types 1 and 2 are both integers here, because the
// int overload queues type 2; in the list overload type 2 is a floating-point number. The event
// has already left the queue, so a value that does not parse is logged and dropped.
void MetricsManager::SendQueued(const MetricsParam& p) {
    AnalyticsValue value;
    if (p.type == 2 || p.type == 1) {
        const auto v = engine::Number::ParseInt64(p.paramValue);
        if (!v) {
            engine::Log::Error("MetricsManager: the value of " + p.paramName + " is not an integer: " + p.paramValue);
            return;
        }
        value = static_cast<std::int64_t>(*v);
    } else {
        value = p.paramValue;
    }
    AnalyticsServices::Deliver(1, p.evenetName, {{p.paramName, std::move(value)}});
}

// Before the service is ready the number is queued as text: 5 becomes "5" with type 2, and
// SendQueued parses it back to the integer 5.
void MetricsManager::LoginEvent(const std::string& _logEvent, const std::string& _paramName, int _paramValue) {
    if (InitSuccess) {
        AnalyticsServices::Deliver(1, _logEvent, {{_paramName, static_cast<std::int64_t>(_paramValue)}});
        return;
    }
    MetricsParam p(_paramName, std::to_string(_paramValue), 2);
    p.evenetName = _logEvent;
    cacheLogQueue.push_back(std::move(p));
}

void MetricsManager::LoginEvent(const std::string& _logEvent, const std::string& _paramName, std::int64_t _paramValue) {
    if (InitSuccess) {
        AnalyticsServices::Deliver(1, _logEvent, {{_paramName, _paramValue}});
        return;
    }
    MetricsParam p(_paramName, std::to_string(_paramValue), 1);
    p.evenetName = _logEvent;
    cacheLogQueue.push_back(std::move(p));
}

void MetricsManager::LoginEvent(const std::string& _logEvent, const std::string& _paramName,
                                const std::string& _paramValue) {
    if (InitSuccess) {
        AnalyticsServices::Deliver(1, _logEvent, {{_paramName, _paramValue}});
        return;
    }
    MetricsParam p(_paramName, _paramValue, 0);
    p.evenetName = _logEvent;
    cacheLogQueue.push_back(std::move(p));
}

// Events with several parameters are not queued, as a queue entry holds just one parameter. A
// single value that does not parse drops the whole event, so a partial one is not delivered. As
// type 2, "1.5" is sent as the double 1.5; as type 1 the value must be an integer.
void MetricsManager::LoginEvent(const std::string& _logEvent, const std::vector<MetricsParam>& _metricsParams) {
    if (!InitSuccess) return;
    std::vector<AnalyticsParam> params;
    params.reserve(_metricsParams.size());
    for (const auto& m : _metricsParams) {
        AnalyticsValue value;
        if (m.type == 2) {
            const auto v = engine::Number::ParseDouble(m.paramValue);
            if (!v) {
                engine::Log::Error("MetricsManager: the value of " + m.paramName + " is not a number: " + m.paramValue);
                return;
            }
            value = *v;
        } else if (m.type == 1) {
            const auto v = engine::Number::ParseInt64(m.paramValue);
            if (!v) {
                engine::Log::Error("MetricsManager: the value of " + m.paramName +
                                   " is not an integer: " + m.paramValue);
                return;
            }
            value = static_cast<std::int64_t>(*v);
        } else {
            value = m.paramValue;
        }
        params.push_back({m.paramName, std::move(value)});
    }
    AnalyticsServices::Deliver(1, _logEvent, params);
}

void MetricsManager::RegisterComponent() {
    engine::ComponentRegistry::Register("MetricsManager", [](engine::GameObject& go, engine::TemplateProps&) {
        return go.AddComponent<MetricsManager>();
    });
}
