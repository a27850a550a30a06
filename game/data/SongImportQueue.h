#pragma once
// The imports waiting and running: files dropped on the window, found in the data
// folder's import/ at start-up or named by --import are analysed one at a time on a
// worker thread (SongImport), and each finished analysis is made a song on the main
// thread, in the per-frame update (ImportedSongs). The running one can be cancelled.
//
// Lockstep (the headless mode): the worker stops at each of its progress points until
// the next frame lets it go on, and each frame waits for the worker's next point, so the
// progress every frame shows, and the frame an import ends on, repeat exactly.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "data/SongImport.h"
#include "frame/Singleton.h"

class SongImportQueue : public Singleton<SongImportQueue> {
public:
    static constexpr bool kDisposeOnReset = true;
    enum class Source : int { Drop = 0, Folder = 1, CommandLine = 2 };

    struct Outcome {
        std::string path;
        Source source = Source::Drop;
        ImportError error = ImportError::None;
        std::string detail;
        int songId = 0;        // the song made (or the one the same file made before)
        bool already = false;  // the same file was imported before
        bool fromCache = false;
        std::string title;
        double seconds = 0;  // wall time of the analysis
    };
    struct Status {
        bool busy = false;
        std::string file;  // file name of the running import
        double progress = 0;
        int waiting = 0;  // queued behind it
    };

    // Queues a file; a file already queued, or running and not cancelled, is not queued twice.
    void Enqueue(const std::string& path, Source source);
    // Stops the running import (it ends as Cancelled, nothing kept) and keeps the rest.
    void Cancel();
    Status Current() const;
    bool Idle() const;

    // Called on the main thread as each import ends, after its song was added.
    std::function<void(const Outcome&)> onEnded;

    static void SetLockstep(bool on) { lockstep_ = on; }
    // One frame's work: starts the next import, and ends the running one when its worker
    // is done (in lockstep, after letting it run to its next progress point). The frame
    // loop calls it; tests call it by hand.
    void OnUpdate();

    void Dispose() override;
    // Ends the running import (cancelled) and waits for its worker. The process's exit
    // destroys the queue without a Dispose: the destructor stops the worker too, which
    // would otherwise wait at a lockstep point for ever (or end the process, unjoined).
    void StopWorker();
    ~SongImportQueue() override;

protected:
    void Init() override;

private:
    friend class Singleton<SongImportQueue>;
    SongImportQueue() = default;
    void StartNext();
    void Finish();
    // The worker's progress point: records the share and, in lockstep, waits for a frame.
    bool Checkpoint(double share);

    static inline std::atomic<bool> lockstep_{false};
    struct Pending {
        std::string path;
        Source source;
    };
    std::deque<Pending> waiting_;
    Pending running_{};
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool busy_ = false;
    bool workerDone_ = false;
    bool stepAllowed_ = false;  // lockstep: the worker may run to its next point
    bool atPoint_ = false;      // lockstep: the worker waits at a point
    std::atomic<bool> cancel_{false};
    std::atomic<double> progress_{0};
    SongAnalysis result_;
    double startedAt_ = 0;
};
