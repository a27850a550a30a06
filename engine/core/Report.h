#pragma once
// The session report (--report): one JSON object that modules fill as the session goes
// and that is written at exit. Error-level log lines are collected automatically once
// Start has run. Main thread only, except the log sink, which locks.
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Report {
public:
    static void Start(std::uint64_t seed, int fps);
    static bool enabled() { return enabled_; }
    static void Enable(bool e) { enabled_ = e; }
    // The report object; modules add their members under their own keys.
    static nlohmann::ordered_json& Root();
    // Appends to an array member (created on first use).
    static void Append(const std::string& key, nlohmann::ordered_json value);
    // Writes the report to a file or, for "-", to standard output. False on failure.
    static bool Write(const std::string& target);

private:
    static nlohmann::ordered_json root_;
    static std::mutex errorsMutex_;  // guards root_["errors"] against other threads' log lines
    static bool enabled_;
    static int sinkId_;
};

}  // namespace engine
