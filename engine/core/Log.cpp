/*
 * Sends each message to stderr, if its level passes the console limit, and to the registered sinks
 * whatever that limit is. One mutex guards the shared settings and the sink list, and Write holds
 * it while the sinks run. A sink must therefore not call back into Log, which would lock the same
 * mutex again. LogCapture is such a sink, keeping copies of the messages for later queries.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

std::mutex Log::mutex_;
std::vector<Log::SinkEntry> Log::sinks_;
int Log::nextId_ = 1;
bool Log::consoleEnabled_ = true;
LogLevel Log::consoleLevel_ = LogLevel::Info;

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "error";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Info:
            return "info";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (consoleEnabled_ && static_cast<int>(level) <= static_cast<int>(consoleLevel_)) {
        // The length is passed along because a string_view need not end in a zero byte.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
    for (const auto& entry : sinks_) entry.sink(level, text);
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(mutex_);
    const int id = nextId_++;
    sinks_.push_back({id, std::move(sink)});
    return id;
}

// Once this returns, the sink is neither running nor called again, as Write holds the same lock.
// An unknown id removes nothing.
void Log::RemoveSink(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    consoleEnabled_ = enabled;
}

void Log::SetConsoleLevel(LogLevel maxLevel) {
    std::lock_guard lock(mutex_);
    consoleLevel_ = maxLevel;
}

// The sink holds this object's address, so the object must stay in place until its destructor
// removes the sink. The text is copied because the view may not outlive the call.
LogCapture::LogCapture() {
    id_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::Has(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.level == level && l.text == text) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_) n += l.level == level;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
