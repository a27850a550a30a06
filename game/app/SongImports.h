#pragma once
// Where the player's MP3s come from and what they hear of each import: files dropped on
// the window, every MP3 in the data folder's import/ at start-up, and --import FILE go to
// the import queue; each import that ends gives a notice (added, or why the file was
// refused; held while the ball moves, one every 1.5 s), a line in the session report ("imports") and the SongImported
// message the home screen refreshes its "my" tab on. Headless, the queue runs in lockstep with the frames so the runs
// repeat.
#include <string>
#include <vector>

#include "engine/platform/FrameLoop.h"

class SongImports : public engine::Subsystem {
public:
    // Joins the frame loop and queues the start-up imports (idempotent).
    static void Install();
    // The MP3 files of a folder, in name order (a missing folder has none).
    static std::vector<std::string> Mp3sIn(const std::string& folder);

    const char* Name() const override { return "SongImports"; }
    void Update() override;

private:
    double nextNoticeAt_ = 0;
};
