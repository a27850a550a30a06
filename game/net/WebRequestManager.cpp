/*
 * Brings in a song's audio as a clip, from a packaged or downloaded file or, failing both, from
 * the content server. A missing song takes two requests: its bytes are fetched and written to
 * disk, then the file is read back as audio, so both routes end in DownLoadLocalSong. Requests
 * wait in downList, which OnUpdate polls between Init and Dispose. A cancel only sets CancleState
 * for the poll to act on, while generation_ tells a running poll that a callback has dropped the
 * whole list.
 */
#include "net/WebRequestManager.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/AppConstant.h"
#include "core/AudioGameLinks.h"
#include "core/GameOptions.h"
#include "data/SongConfigScriptableObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/storage/AtomicFile.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/MonoUpdateManager.h"
#include "frame/UIPanelManager.h"

namespace fs = std::filesystem;

// The time-out is shared by all requests, so it is set before the polling starts; a result of 0
// leaves the built-in value in place.
void WebRequestManager::Init() {
    if (const double t = ConfiguredTimeout(); t > 0) DownLoadRequest::timeoutSeconds = t;
    Messages::Cancle.Listen(MessageManager::CallBack(this, &WebRequestManager::OnHandleCancle));
    MonoUpdateManager::RegisterUpdate(Action(this, &WebRequestManager::OnUpdate));
}

// Pending requests are dropped without calling their callbacks, then both registrations made in
// Init are taken back with the same object and method pairs.
void WebRequestManager::Dispose() {
    DisposeDownRequest();
    Messages::Cancle.Unlisten(MessageManager::CallBack(this, &WebRequestManager::OnHandleCancle));
    MonoUpdateManager::RemoveUpdate(Action(this, &WebRequestManager::OnUpdate));
}

// Only a flag, because the message may come from a callback inside the poll, where changing
// downList here would disturb the loop.
void WebRequestManager::OnHandleCancle() { CancleState = true; }

// ---- locations ----

std::string WebRequestManager::PackagedSongPath(int id) {
    return AppConstant::StreamingAsset() + "mp3/" + std::to_string(id) + ".mp3";
}

// The plain path for filesystem calls, while DownloadedSongUrl is the form given to requests. Both
// must lead to the same file, or a song just written would not be found when it is read back.
std::string WebRequestManager::DownloadedSongFile(int id) {
    return engine::Device::persistentDataPath() + "/mp3/" + std::to_string(id) + ".mp3";
}

std::string WebRequestManager::DownloadedSongUrl(int id) {
    return AppConstant::PersistentDataPath() + "mp3/" + std::to_string(id) + ".mp3";
}

namespace {
// Only web URLs are accepted as the content server: a setting must not turn a download
// into a read of local files.
bool IsWebUrl(const std::string& u) { return u.rfind("http://", 0) == 0 || u.rfind("https://", 0) == 0; }

// The command-line setting comes first, then config.json, then the default. A refused command-line
// value goes straight to the default without a look at the config file. A config file without
// contentUrl is normal and logs nothing.
std::string ConfiguredUrl() {
    const std::string& flag = GameOptions::Current().contentUrl;
    if (!flag.empty()) {
        if (IsWebUrl(flag)) return flag;
        engine::Log::Error("the content url is not http(s), using the default: " + flag);
        return WebRequestManager::kDefaultContentUrl;
    }
    const fs::path config = fs::path(engine::Device::persistentDataPath()) / "config.json";
    std::error_code ec;
    if (fs::is_regular_file(config, ec)) {
        std::ifstream in(config, std::ios::binary);
        // One byte more than the 64 KiB limit given to the parser, so a longer file shows up as
        // too long instead of being cut to a size that fits.
        std::string text(64 * 1024 + 1, '\0');  // a config file is a few lines
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer ends the read early; gcount still holds the bytes
        // received, and the unused zero bytes are cut off before parsing.
        text.resize(static_cast<std::size_t>(in.gcount()));
        const auto j = engine::JsonText::Parse(text, nullptr, true, 64 * 1024);
        if (j.is_discarded() || !j.is_object()) {
            engine::Log::Error("the config file is not valid JSON: " + config.string());
        } else if (auto it = j.find("contentUrl"); it != j.end()) {
            if (it->is_string() && IsWebUrl(it->get<std::string>())) return it->get<std::string>();
            engine::Log::Error("the contentUrl of the config file is not an http(s) URL: " + config.string());
        }
    }
    return WebRequestManager::kDefaultContentUrl;
}
}  // namespace

// Returns 0 for "not set", which Init ignores. A missing or unreadable setting is silent here,
// while a value that is zero, negative or not a number is logged.
double WebRequestManager::ConfiguredTimeout() {
    const fs::path config = fs::path(engine::Device::persistentDataPath()) / "config.json";
    std::error_code ec;
    if (!fs::is_regular_file(config, ec)) return 0;
    std::ifstream in(config);
    // The last two arguments make malformed text come back as a discarded value instead of an
    // exception, and allow comments in the file.
    const auto j = nlohmann::json::parse(in, nullptr, false, true);
    if (j.is_discarded() || !j.is_object() || !j.contains("downloadTimeout")) return 0;
    const auto& v = j["downloadTimeout"];
    if (v.is_number() && v.get<double>() > 0) return v.get<double>();
    engine::Log::Error("the downloadTimeout of the config file is not a positive number of seconds: " +
                       config.string());
    return 0;
}

// Ends in exactly one added slash when the setting has none, so RemoteSongUrl can append its path
// directly. The empty test comes first because back() needs a character.
std::string WebRequestManager::ContentUrl() {
    std::string u = ConfiguredUrl();
    if (u.empty() || u.back() != '/') u += '/';
    return u;
}

// kSongPath must contain "{0}": without it find returns npos and replace throws. The 3 is the
// length of that placeholder.
std::string WebRequestManager::RemoteSongUrl(int id) {
    std::string path = kSongPath;
    path.replace(path.find("{0}"), 3, std::to_string(id));
    return ContentUrl() + path;
}

// ---- songs ----

void WebRequestManager::DownLoadSongByID(int songID, DownLoadProgress progress, ReadMp3Success loadSuccess,
                                         DownMP3Fail loadFail, bool showTip) {
    if (showTip) UIPanelManager::Instance().OpenPanel(PanelType::LoadingPanel);
    std::error_code ec;
    // A song already on the device needs no network. The progress callback is not passed on in
    // this case, since it covers only the transfer from the server.
    if (fs::is_regular_file(DownloadedSongFile(songID), ec) || AudioGameLinks::IsInStreaming(songID)) {
        DownLoadLocalSong(songID, loadSuccess, loadFail);
        return;
    }
    const std::string url = RemoteSongUrl(songID);
    engine::Log::Info(url);
    // Second half of a server download: the bytes go to disk, then a new request loads the clip
    // from there. loadSuccess therefore waits for the clip, and a failed write ends in loadFail.
    DownMP3Success onBytes(this, "song bytes " + std::to_string(songID),
                           [this, songID, loadSuccess, loadFail](const DownData& data) {
                               std::string error;
                               if (!WriteSong(songID, data.bytes, error)) {
                                   engine::Log::Error("the song cannot be written: " + error);
                                   if (loadFail) loadFail(error);
                                   return;
                               }
                               DownLoadLocalSong(songID, loadSuccess, loadFail);
                           });
    StartRequest(url, DownLoadType::Bytes, progress, onBytes, loadFail);
    // The loading screen opened for this download shows a time-out and offers its close
    // button; callers without it (previews) hear of the time-out as a failure.
    if (showTip)
        downList.back()->timeOutHeld = [] { return UIPanelManager::Instance().IsOpen(PanelType::LoadingPanel); };
}

// An empty answer means the clip is acceptable, also when the song has no map to compare with.
// With the last tile at 60.5 s, audio of 58.0 s is refused and audio of exactly 60.5 s passes. The
// last entry of the map is taken as the latest one.
std::string WebRequestManager::ShortOfTheMap(int songID, double audioSeconds) {
    const std::vector<SongConfig>* map = SongConfigScriptableObject::Instance().GetSongConfigByID(songID);
    if (!map || map->empty() || !(map->back().time > audioSeconds)) return {};
    char why[128];
    std::snprintf(why, sizeof why, "the audio ends at %.1f s, before the last tile at %.1f s", audioSeconds,
                  static_cast<double>(map->back().time));
    return why;
}

// A packaged song wins over a downloaded copy. The extra checks are set on downList.back(), which
// is the new request because StartRequest appends it and does not poll it.
void WebRequestManager::DownLoadLocalSong(int songID, ReadMp3Success downLoadSuccess, DownMP3Fail fail) {
    const bool packaged = AudioGameLinks::IsInStreaming(songID);
    const std::string url = packaged ? PackagedSongPath(songID) : DownloadedSongUrl(songID);
    DownMP3Success onClip(this, "song clip " + std::to_string(songID), [songID, downLoadSuccess](const DownData& data) {
        if (data.clip && downLoadSuccess) downLoadSuccess(songID, data.clip);
    });
    StartRequest(url, DownLoadType::AudioClip, {}, onClip, fail);
    // Music that stops before the song's last tile (a copy cut short) would hold the run on
    // that tile for ever.
    downList.back()->clipCheck = [songID](const engine::AudioClip& clip) {
        return ShortOfTheMap(songID, clip.length());
    };
    if (!packaged) {
        // A downloaded copy that does not decode is useless: delete it so that the next
        // attempt downloads the song again.
        downList.back()->onUndecodable = [songID](const std::string& error) {
            std::error_code ec;
            // remove answers true only if a file was really deleted, so the message is not logged
            // when there was none or the deletion failed.
            if (fs::remove(DownloadedSongFile(songID), ec))
                engine::Log::Error("the downloaded song is broken and was deleted: " + DownloadedSongFile(songID) +
                                   " (" + error + ")");
        };
    }
}

// On false, error holds the reason; on true it is left untouched.
bool WebRequestManager::WriteSong(int songID, const std::vector<unsigned char>& bytes, std::string& error) {
    // An empty folder would turn the path into a relative "mp3" under the working directory.
    if (engine::Device::persistentDataPath().empty()) {
        error = "no data folder is set";
        return false;
    }
    const fs::path dir = fs::path(engine::Device::persistentDataPath()) / "mp3";
    std::error_code ec;
    // A folder that already exists is not an error here, so repeated downloads pass.
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    const fs::path final = DownloadedSongFile(songID);
    // A temporary name of this write alone, renamed over the song once whole.
    std::string why;
    if (!engine::AtomicFile::Write(final.string(),
                                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why)) {
        error = why;
        return false;
    }
    return true;
}

// ---- requests and the poll ----

void WebRequestManager::StartRequest(const std::string& url, DownLoadType type, DownLoadProgress progress,
                                     DownMP3Success success, DownMP3Fail fail) {
    // The constructor calls none of the callbacks, so callers can still set timeOutHeld, clipCheck
    // or onUndecodable after this returns and before the first poll.
    downList.push_back(
        std::make_shared<DownLoadRequest>(url, type, std::move(progress), std::move(success), std::move(fail)));
}

// The list is moved out first, so downList is already empty while the old requests are let go. The
// new generation makes a poll that is under way stop instead of using stale indexes.
void WebRequestManager::DisposeDownRequest() {
    auto list = std::move(downList);
    downList.clear();
    ++generation_;
    for (auto& r : list) r->Dispose();
}

void WebRequestManager::OnUpdate() {
    // A cancel with nothing to stop ends here, so it cannot hit a download started later.
    if (downList.empty()) {
        CancleState = false;
        return;
    }
    const unsigned long long gen = generation_;
    // From the last request to the first; requests started by callbacks are appended and
    // first polled next frame.
    for (std::size_t i = downList.size(); i-- > 0;) {
        if (generation_ != gen || i >= downList.size()) break;  // a callback disposed of the list
        // This copy keeps the request alive while its own callback may drop the list that holds
        // it.
        std::shared_ptr<DownLoadRequest> r = downList[i];
        // Tested again for each request: if a callback at index 2 raises a cancel, the requests at
        // 1 and 0 are disposed of in this same poll.
        if (CancleState) {
            r->Dispose();
            // Going from the back, an erase moves only entries already visited or newly appended,
            // so the lower indexes stay valid.
            downList.erase(downList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        r->Update();
        // After a callback has dropped the list, index i may belong to another request or to none,
        // so nothing more is touched.
        if (generation_ != gen) break;
        if (r->IsDone()) {
            r->Dispose();
            // The callback may have appended requests; this one is still at index i.
            if (i < downList.size() && downList[i] == r)
                downList.erase(downList.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (CancleState && generation_ == gen) {
        // Requests started during this poll after the cancel go with it; then the cancel
        // is over and later requests run normally.
        for (auto& r : downList) r->Dispose();
        downList.clear();
        CancleState = false;
    }
}
