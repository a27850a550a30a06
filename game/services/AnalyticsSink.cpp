/*
 * Routes analytics events and user properties to one of two sinks and copies each to the session
 * report. Deliver first masks the titles of the player's own songs, then passes the same list to
 * both places. A sink is created on first use as a JSON-lines file writer unless one was
 * installed. That writer drops what it gets until Start has opened its file, so Start has to come
 * before the first event worth keeping.
 */
#include "services/AnalyticsSink.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include <nlohmann/json.hpp>

#include "data/ImportedSongs.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/storage/KeyValueStore.h"

namespace {
using Json = nlohmann::ordered_json;

// Values keep their own type, so a number is not written as a string. If a name occurs twice, the
// later value replaces the earlier one.
Json ParamsJson(const std::vector<AnalyticsParam>& params) {
    Json j = Json::object();
    for (const auto& p : params) {
        std::visit([&](const auto& v) { j[p.name] = v; }, p.value);
    }
    return j;
}

// Seconds since the Unix epoch with millisecond precision: 1500 ms becomes 1.5.
double WallClock() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

// 1 selects the first service; any other number selects the second.
std::unique_ptr<AnalyticsSink>& Slot(int service) {
    static std::unique_ptr<AnalyticsSink> first, second;
    return service == 1 ? first : second;
}

AnalyticsSink& Get(int service) {
    auto& slot = Slot(service);
    if (!slot) slot = std::make_unique<JsonLinesAnalyticsSink>(AnalyticsServices::DefaultPath(service));
    return *slot;
}
}  // namespace

JsonLinesAnalyticsSink::~JsonLinesAnalyticsSink() {
    if (file_) std::fclose(file_);
}

std::string JsonLinesAnalyticsSink::Start(const AnalyticsStartOptions&) {
    std::lock_guard lock(mutex_);
    // A repeated Start keeps the open file. After a failure file_ is still null, so Start may be
    // tried again.
    if (file_) return "available";
    std::error_code ec;
    const auto folder = std::filesystem::path(path_).parent_path();
    // With ec passed, a folder that cannot be made does not throw; the failed fopen below reports
    // the problem instead.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // Append mode keeps the lines of earlier runs.
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) return "unavailable: cannot open " + path_;
    return "available";
}

void JsonLinesAnalyticsSink::AppendLine(const std::string& line) {
    // Held for the whole line, so events from several threads do not mix within one line. The
    // flush after each line hands it to the system, so a crash of the game does not lose it.
    std::lock_guard lock(mutex_);
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void JsonLinesAnalyticsSink::LogEvent(std::string_view event, const std::vector<AnalyticsParam>& params) {
    Json j;
    j["time"] = WallClock();
    j["event"] = std::string(event);
    j["params"] = ParamsJson(params);
    // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped.
    // The replace handler substitutes invalid UTF-8, where the default would throw.
    AppendLine(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void JsonLinesAnalyticsSink::SetUserProperty(std::string_view key, std::string_view value) {
    Json j;
    j["time"] = WallClock();
    j["userProperty"] = std::string(key);
    j["value"] = std::string(value);
    AppendLine(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A random id made once per installation and kept in the key-value store. It is drawn
// from the system's entropy, not the game's seeded generator, so that asking for it never
// shifts the game's random choices.
std::string JsonLinesAnalyticsSink::DistinctId() {
    const std::string key = "analytics.distinctId";
    auto& store = engine::KeyValueStore::Shared();
    // An empty stored id counts as missing and is drawn anew.
    if (auto id = store.GetString(key); id && !id->empty()) return *id;
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string id;
    // Each digit uses the low 4 bits of one draw, so 32 digits carry 128 bits.
    for (int i = 0; i < 32; ++i) id += hex[rd() & 15u];
    store.SetString(key, id);
    return id;
}

AnalyticsSink& AnalyticsServices::First() { return Get(1); }
AnalyticsSink& AnalyticsServices::Second() { return Get(2); }
// Replacing a sink destroys the old one, so a reference from First() must not be kept across this
// call. Installing nullptr brings back the default sink on the next use.
void AnalyticsServices::InstallFirst(std::unique_ptr<AnalyticsSink> sink) { Slot(1) = std::move(sink); }
void AnalyticsServices::InstallSecond(std::unique_ptr<AnalyticsSink> sink) { Slot(2) = std::move(sink); }

void AnalyticsServices::Reset() {
    Slot(1).reset();
    Slot(2).reset();
}

std::string AnalyticsServices::DefaultPath(int service) {
    return engine::Device::persistentDataPath() +
           (service == 1 ? "/analytics/metrics.jsonl" : "/analytics/tracking.jsonl");
}

namespace {
// A player's own song is named after their file or its tags: that stays on the device.
// The song-name parameters of an imported song's events carry "imported" instead.
std::vector<AnalyticsParam> WithoutPrivateSongNames(const std::vector<AnalyticsParam>& params) {
    std::vector<AnalyticsParam> out = params;
    // Without an existing song list there is nothing to hide, and asking first avoids creating the
    // list just for an event.
    if (!ImportedSongs::HasInstance()) return out;
    for (AnalyticsParam& p : out) {
        if (p.name != "songname" && p.name != "song_name") continue;
        const std::string* v = std::get_if<std::string>(&p.value);
        if (!v) continue;
        for (const ImportedSong& s : ImportedSongs::Instance().Songs()) {
            // The title is compared both as it is and with '&' turned into '*', so "A & B" is also
            // caught as "A * B". The whole value has to match; part of a title is left alone.
            std::string safe = s.title;
            std::replace(safe.begin(), safe.end(), '&', '*');
            if (*v == s.title || *v == safe) {
                p.value = std::string("imported");
                break;
            }
        }
    }
    return out;
}
}  // namespace

// Everything below must use the masked params; passing rawParams on would write a private title to
// the sink or the report.
void AnalyticsServices::Deliver(int service, std::string_view event, const std::vector<AnalyticsParam>& rawParams) {
    const std::vector<AnalyticsParam> params = WithoutPrivateSongNames(rawParams);
    Get(service).LogEvent(event, params);
    engine::Report::Append("analytics", Json{{"t", engine::Time::time()},
                                             {"service", service},
                                             {"event", std::string(event)},
                                             {"params", ParamsJson(params)}});
}

void AnalyticsServices::DeliverUserProperty(int service, std::string_view key, std::string_view value) {
    Get(service).SetUserProperty(key, value);
    engine::Report::Append("userProperties", Json{{"t", engine::Time::time()},
                                                  {"service", service},
                                                  {"key", std::string(key)},
                                                  {"value", std::string(value)}});
}

// Writes a log line and nothing more. The key's text stays out of it; only whether it is empty
// shows.
void AnalyticsServices::StartAttribution(const std::string& key) {
    engine::Log::Info(std::string("attribution: started") + (key.empty() ? " (desktop)" : ""));
}
