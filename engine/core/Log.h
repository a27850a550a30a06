#pragma once
// The engine's log: three levels, a console sink that can be switched off, and any number
// of capturing sinks (the run report, tests). Lines are delivered verbatim; the level
// travels beside the text so that callers can assert on exact texts.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel : int { Error = 0, Warning = 1, Info = 2 };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Write(LogLevel level, std::string_view text);

    // Adds a sink; returns its id for RemoveSink. Sinks may be called from any thread,
    // one line at a time (the log serialises delivery).
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // The console sink (standard error). Disabled by MainScript's ShowLog = false.
    static void SetConsoleEnabled(bool enabled);
    static void SetConsoleLevel(LogLevel maxLevel);

private:
    struct SinkEntry {
        int id;
        Sink sink;
    };
    static std::mutex mutex_;  // guards sinks_ and the console settings
    static std::vector<SinkEntry> sinks_;
    static int nextId_;
    static bool consoleEnabled_;
    static LogLevel consoleLevel_;
};

// Captures every line logged while it lives. For tests.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Has(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mutex_;  // guards lines_
    std::vector<Line> lines_;
    int id_;
};

const char* LogLevelName(LogLevel level);

}  // namespace engine
