/*
 * Feeds song files from three sources into the import queue and tells the player how each one
 * ended. Install queues the import folder and the command line once; Update adds dropped files
 * every frame. The queue reports each result to OnEnded, which writes the run report, remembers
 * refused folder files and appends a notice that Update shows later. The refused keys are kept in
 * memory and saved to disk whenever they change.
 */
#include "app/SongImports.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <memory>

#include "core/AudioGameLinks.h"
#include "core/GameOptions.h"
#include "data/SongImport.h"
#include "data/SongImportQueue.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/FrameLoop.h"
#include "engine/storage/AtomicFile.h"
#include "frame/GameMessages.h"
#include "frame/UIPanelManager.h"
#include "gameplay/GameCtrl.h"

namespace fs = std::filesystem;

namespace {

// Success splits into new and already known; errors without a text of their own share the general
// failure notice.
TextId NoticeFor(const SongImportQueue::Outcome& o) {
    if (o.error == ImportError::None) return o.already ? TextId::ImportAlready : TextId::ImportAdded;
    switch (o.error) {
        case ImportError::Unreadable:
            return TextId::ImportUnreadable;
        case ImportError::NotMp3:
            return TextId::ImportNotMp3;
        case ImportError::Corrupt:
            return TextId::ImportCorrupt;
        case ImportError::Truncated:
            return TextId::ImportTruncated;
        case ImportError::TooShort:
            return TextId::ImportTooShort;
        case ImportError::TooLong:
            return TextId::ImportTooLong;
        case ImportError::NoSteadyBeat:
            return TextId::ImportNoBeat;
        case ImportError::Cancelled:
            return TextId::ImportCancelled;
        default:
            return TextId::ImportFailed;
    }
}

std::deque<std::string>& PendingNotices();

// Files of import/ that were refused, by name, size and modification time: the next start
// leaves them alone (no second notice, no second analysis) until they change.
std::string RefusedPath() { return engine::Device::persistentDataPath() + "/json/importRefused.json"; }

// Joins name, size and modification time, as in "a.mp3|4200000|<ticks>", so editing or replacing
// the file changes its key. An empty key means the file could not be examined, and such a key is
// never stored.
std::string FileKey(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return {};
    const auto time = fs::last_write_time(path, ec);
    if (ec) return {};
    return SongImport::FileName(path) + "|" + std::to_string(size) + "|" +
           std::to_string(static_cast<long long>(time.time_since_epoch().count()));
}

std::vector<std::string>& RefusedKeys() {
    static std::vector<std::string> keys;
    return keys;
}

void LoadRefused() {
    RefusedKeys().clear();
    bool missing = false;
    std::string error;
    const auto text = engine::AtomicFile::Read(RefusedPath(), &error, &missing);
    if (!text) {
        // A missing file is the normal state before the first refusal and is not logged.
        if (!missing) engine::Log::Error("import: cannot read " + RefusedPath() + ": " + error);
        return;
    }
    const auto j = engine::JsonText::Parse(*text, &error);
    // Text that does not parse to an array leaves the list empty, which costs only a repeated
    // analysis.
    if (!j.is_array()) {
        engine::Log::Error("import: " + RefusedPath() + " is unreadable; every file of import/ is tried again");
        return;
    }
    for (const auto& k : j)
        if (k.is_string()) RefusedKeys().push_back(k.get<std::string>());
}

void SaveRefused() {
    std::string error;
    std::error_code ec;
    fs::create_directories(fs::path(RefusedPath()).parent_path(), ec);
    // A folder that could not be created shows up as a failed write here, so the error code above
    // needs no check of its own.
    if (!engine::AtomicFile::Write(RefusedPath(), nlohmann::json(RefusedKeys()).dump(), &error))
        engine::Log::Error("import: cannot write " + RefusedPath() + ": " + error);
}

void OnEnded(const SongImportQueue::Outcome& o) {
    // Indexed by the value of Source, so the names must stay in the order of its enumerators.
    const char* sources[] = {"drop", "folder", "command-line"};
    engine::Report::Append("imports", {{"t", engine::Time::time()},
                                       {"file", SongImport::FileName(o.path)},
                                       {"source", sources[static_cast<int>(o.source)]},
                                       {"outcome", o.error == ImportError::None ? "added" : ImportErrorName(o.error)},
                                       {"song", o.songId},
                                       {"title", o.title},
                                       {"already", o.already},
                                       {"fromCache", o.fromCache}});
    // Reporting and broadcasting come before the early return, so listeners also hear of files
    // that give no notice.
    Messages::SongImported.BroadcastIfHeard(o.songId);
    // A file found again in import/ at the next start is no news.
    if (o.source == SongImportQueue::Source::Folder && o.already) return;
    // Only files of the import folder are remembered, since only they are found again at each
    // start. A cancelled one was not judged and is left to be tried again.
    if (o.source == SongImportQueue::Source::Folder && o.error != ImportError::None &&
        o.error != ImportError::Cancelled) {
        const std::string key = FileKey(o.path);
        if (!key.empty() && std::find(RefusedKeys().begin(), RefusedKeys().end(), key) == RefusedKeys().end()) {
            RefusedKeys().push_back(key);
            SaveRefused();
        }
    }
    std::string text = AudioGameLinks::GetText(NoticeFor(o));
    // A song that was added is named by its title; a failed one has only its file name to go by.
    const std::string name = o.error == ImportError::None ? o.title : SongImport::FileName(o.path);
    if (!name.empty()) text = name + ": " + text;
    PendingNotices().push_back(text);
}

// Notices wait while the ball is moving (a file dropped during a run) and show one at a
// time, so that several files dropped together each get theirs read.
std::deque<std::string>& PendingNotices() {
    static std::deque<std::string> notices;
    return notices;
}
// In seconds of unscaled time, so a change of the game's time scale does not stretch the gap.
constexpr double kNoticeGap = 1.5;

bool IsMp3Name(const fs::path& p) {
    std::string ext = p.extension().string();
    // Lower-casing lets "Song.MP3" pass too. The unsigned char parameter is needed because tolower
    // is undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".mp3";
}

}  // namespace

// Looks at the folder itself and not at its subfolders. A folder that is missing or cannot be read
// gives an empty list, not an exception.
std::vector<std::string> SongImports::Mp3sIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Has its own error code, so one entry that cannot be examined is skipped without ending
        // the scan.
        std::error_code fe;
        if (it->is_regular_file(fe) && IsMp3Name(it->path())) out.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting makes the files queue in the same order on each run.
    std::sort(out.begin(), out.end());
    return out;
}

void SongImports::Install() {
    static std::unique_ptr<SongImports> imports;
    if (imports) return;
    imports.reset(new SongImports());
    SongImportQueue::SetLockstep(engine::FrameLoop::headless());
    auto& queue = SongImportQueue::Instance();
    // The callback and the refused list must both be in place before the first file is queued.
    queue.onEnded = OnEnded;
    LoadRefused();
    std::vector<std::string> stillThere;
    for (const std::string& f : Mp3sIn(engine::Device::persistentDataPath() + "/import")) {
        const std::string key = FileKey(f);
        if (std::find(RefusedKeys().begin(), RefusedKeys().end(), key) != RefusedKeys().end()) {
            stillThere.push_back(key);
            engine::Log::Info("import: " + f + " was refused before; left alone until it changes");
            continue;
        }
        queue.Enqueue(f, SongImportQueue::Source::Folder);
    }
    // Forget the files that were changed or taken away.
    if (stillThere.size() != RefusedKeys().size()) {
        RefusedKeys() = stillThere;
        SaveRefused();
    }
    // Files named on the command line skip the refused check and are tried on every start.
    for (const std::string& f : GameOptions::Current().imports) queue.Enqueue(f, SongImportQueue::Source::CommandLine);
    engine::FrameLoop::AddSubsystem(imports.get(), 87);
}

// Dropped files are queued before any early return, so imports go on while notices are held back.
void SongImports::Update() {
    for (const std::string& f : engine::Input::TakeDroppedFiles())
        SongImportQueue::Instance().Enqueue(f, SongImportQueue::Source::Drop);
    auto& notices = PendingNotices();
    if (notices.empty()) return;
    // HasInstance keeps this check from creating the game controller.
    if (GameCtrl::HasInstance() && IsMovingState(GameCtrl::Instance().GetGameState())) return;
    const double now = engine::Time::unscaledTime();
    if (now < nextNoticeAt_) return;
    // Set only when a notice is shown: one at 10.0 s holds the next back until 11.5 s, while the
    // first after a quiet spell appears at once.
    nextNoticeAt_ = now + kNoticeGap;
    UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
    Messages::Tip.Broadcast(notices.front());
    notices.pop_front();
}
