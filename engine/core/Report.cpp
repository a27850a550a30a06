/*
 * Collects session data in one JSON object and writes it out as indented text. Start lays out the
 * members and hooks the log, Append and Root fill the object, and Write stamps the game time and
 * serialises it. The mutex covers the error list while log lines arrive and while Write takes its
 * snapshot.
 */
#include "engine/core/Report.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

nlohmann::ordered_json Report::root_ = nlohmann::ordered_json::object();
std::mutex Report::errorsMutex_;
bool Report::enabled_ = false;
int Report::sinkId_ = 0;

void Report::Start(std::uint64_t seed, int fps) {
    root_ = nlohmann::ordered_json::object();
    root_["version"] = 1;
    root_["seed"] = seed;
    root_["fps"] = fps;
    root_["gameTime"] = 0.0;
    root_["errors"] = nlohmann::ordered_json::array();
    root_["screens"] = nlohmann::ordered_json::array();
    root_["analytics"] = nlohmann::ordered_json::array();
    root_["runs"] = nlohmann::ordered_json::array();
    // The sink outlives a restart, so a second Start must not add another, or each error would be
    // recorded twice.
    if (sinkId_ == 0) {
        sinkId_ = Log::AddSink([](LogLevel level, std::string_view text) {
            if (level != LogLevel::Error) return;
            std::lock_guard lock(errorsMutex_);
            root_["errors"].push_back(std::string(text));
        });
    }
}

nlohmann::ordered_json& Report::Root() { return root_; }

void Report::Append(const std::string& key, nlohmann::ordered_json value) {
    auto& a = root_[key];
    // A new key starts as null and becomes an array here; an existing value of any other type is
    // discarded.
    if (!a.is_array()) a = nlohmann::ordered_json::array();
    a.push_back(std::move(value));
}

bool Report::Write(const std::string& target) {
    std::string text;
    {
        // Held only while the text is built, so slow output does not block threads that log
        // errors.
        std::lock_guard lock(errorsMutex_);
        root_["gameTime"] = Time::time();
        // With the replace handler, invalid UTF-8 in a log line becomes a replacement character;
        // the default handler would throw and lose the report.
        text = root_.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    // Every write is checked to its end (the flush and the close): a full disk must not
    // pass for a written report.
    if (target == "-") {
        bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        // The call stands before "&& ok", so the newline is attempted even after a short write.
        ok = std::fputc('\n', stdout) != EOF && ok;
        return std::fflush(stdout) == 0 && ok && !std::ferror(stdout);
    }
    std::error_code ec;
    const auto parent = std::filesystem::path(target).parent_path();
    // The error code only prevents an exception; if the directory is missing, opening the file
    // fails below and returns false.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text << '\n';
    out.flush();
    if (!out) return false;
    out.close();
    return !out.fail();
}

}  // namespace engine
