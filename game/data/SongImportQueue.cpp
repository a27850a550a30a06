/*
 * Takes MP3 paths on the main thread and has them analysed one at a time on a worker thread.
 * Enqueue adds to waiting_, OnUpdate starts the front entry through StartNext, and the OnUpdate
 * that sees workerDone_ lets Finish join the worker, store the song and call onEnded. The mutex
 * covers the worker's hand-over of result_ and the flags workerDone_, stepAllowed_ and atPoint_,
 * while cancel_ and progress_ are atomics that both threads touch. busy_, running_ and waiting_
 * belong to the main thread and are used without a lock.
 */
#include "data/SongImportQueue.h"

#include <chrono>
#include <filesystem>

#include "data/ImportedSongs.h"
#include "engine/core/Log.h"
#include "frame/MonoUpdateManager.h"

using engine::Log;

namespace {
// Progress points closer than this are merged: about fifty per import.
constexpr double kPointStep = 0.02;

// The steady clock does not jump when the system time is changed, so the difference taken in
// Finish cannot be negative.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void SongImportQueue::Init() { MonoUpdateManager::RegisterUpdate(Action(this, &SongImportQueue::OnUpdate)); }

void SongImportQueue::Dispose() {
    MonoUpdateManager::RemoveUpdate(Action(this, &SongImportQueue::OnUpdate));
    StopWorker();
    waiting_.clear();
    busy_ = false;
}

void SongImportQueue::StopWorker() {
    if (!worker_.joinable()) return;
    cancel_ = true;
    {
        // The flag is set under the mutex so the change cannot fall between the worker's test of
        // its wait condition and its going to sleep, which would lose the wake-up and leave join
        // waiting.
        std::lock_guard<std::mutex> lock(mutex_);
        stepAllowed_ = true;
    }
    cv_.notify_all();
    worker_.join();
}

SongImportQueue::~SongImportQueue() { StopWorker(); }

void SongImportQueue::Enqueue(const std::string& path, Source source) {
    std::error_code ec;
    // Paths are compared in canonical form, so two spellings of one file match; when a path cannot
    // be resolved, its own text is compared instead.
    const std::string key = std::filesystem::weakly_canonical(path, ec).string();
    const std::string norm = ec ? path : key;
    auto same = [&norm](const std::string& p) {
        std::error_code e;
        const std::string k = std::filesystem::weakly_canonical(p, e).string();
        return (e ? p : k) == norm;
    };
    // The running import counts unless it is being cancelled: a file dropped again
    // after its cancel is imported again.
    if (busy_ && !cancel_ && same(running_.path)) return;
    for (const auto& w : waiting_)
        if (same(w.path)) return;
    waiting_.push_back({path, source});
    Log::Info("import: queued " + path);
}

void SongImportQueue::Cancel() {
    if (!busy_) return;
    cancel_ = true;
    Log::Info("import: cancelling " + running_.path);
}

SongImportQueue::Status SongImportQueue::Current() const {
    Status s;
    s.busy = busy_;
    s.waiting = static_cast<int>(waiting_.size());
    if (busy_) {
        s.file = SongImport::FileName(running_.path);
        s.progress = progress_.load();
    }
    return s;
}

bool SongImportQueue::Idle() const { return !busy_ && waiting_.empty(); }

bool SongImportQueue::Checkpoint(double share) {
    if (cancel_) return false;
    // With progress_ at 0.40, a share of 0.41 returns without stopping and 0.43 becomes a point;
    // 1.0 is let through however close it is.
    if (share < progress_.load() + kPointStep && share < 1.0) return true;
    progress_ = share;
    if (!lockstep_) return !cancel_;
    std::unique_lock<std::mutex> lock(mutex_);
    atPoint_ = true;
    stepAllowed_ = false;
    cv_.notify_all();
    // A cancel set before this wait began (the queue stopping) lets the worker go at once.
    cv_.wait(lock, [this] { return stepAllowed_ || cancel_; });
    atPoint_ = false;
    return !cancel_;
}

void SongImportQueue::StartNext() {
    if (busy_ || waiting_.empty()) return;
    running_ = waiting_.front();
    waiting_.pop_front();
    busy_ = true;
    cancel_ = false;
    progress_ = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workerDone_ = false;
        atPoint_ = false;
        stepAllowed_ = false;
    }
    startedAt_ = WallSeconds();
    Log::Info("import: analysing " + running_.path);
    const std::string path = running_.path, cacheDir = ImportedSongs::CacheDir();
    worker_ = std::thread([this, path, cacheDir] {
        SongAnalysis r = SongImport::Analyse(path, cacheDir, [this](double s) { return Checkpoint(s); });
        std::lock_guard<std::mutex> lock(mutex_);
        result_ = std::move(r);
        workerDone_ = true;
        cv_.notify_all();
    });
}

void SongImportQueue::OnUpdate() {
    if (!busy_) StartNext();
    if (!busy_) return;
    bool done = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (lockstep_) {
            // Let the worker go on to its next point (or its end) and wait for it there.
            stepAllowed_ = true;
            cv_.notify_all();
            // A worker still asleep at its old point has atPoint_ true, so stepAllowed_ must be
            // false again as well before the frame accepts the stop as a new one.
            cv_.wait(lock, [this] { return workerDone_ || (atPoint_ && !stepAllowed_); });
        }
        done = workerDone_;
    }
    if (done) Finish();
}

void SongImportQueue::Finish() {
    // The join also leaves worker_ unjoinable, which StartNext needs: assigning to a thread that
    // is still joinable ends the process.
    if (worker_.joinable()) worker_.join();
    Outcome o;
    o.path = running_.path;
    o.source = running_.source;
    o.seconds = WallSeconds() - startedAt_;
    SongAnalysis a = std::move(result_);
    result_ = SongAnalysis{};
    // A cancel that arrives after the analysis succeeded still ends the import as Cancelled, while
    // an error the analysis reported is kept.
    o.error = cancel_ && a.ok() ? ImportError::Cancelled : a.error;
    o.detail = a.detail;
    o.fromCache = a.fromCache;
    o.title = a.title;
    if (o.error == ImportError::None) {
        if (const ImportedSong* same = ImportedSongs::Instance().FindByHash(a.hash)) {
            o.already = true;
            o.songId = same->id;
            o.title = same->title;
        } else {
            std::string error;
            o.songId = ImportedSongs::Instance().Add(a, o.path, &error);
            if (o.songId == 0) {
                o.error = ImportError::Failed;
                o.detail = error;
            }
        }
    }
    busy_ = false;
    cancel_ = false;
    progress_ = 0;
    if (o.error == ImportError::None)
        Log::Info("import: " + o.path + (o.already ? " was imported before as " : " is song ") +
                  std::to_string(o.songId) + (o.fromCache ? " (from the cache)" : ""));
    else
        Log::Info("import: " + o.path + " refused (" + ImportErrorName(o.error) + "): " + o.detail);
    if (onEnded) onEnded(o);
}
