#pragma once
// Timed input and capture steps from a --script file, one per line:
//   at 3.5 tap 360 1200                 press and release (release one frame later)
//   at 4 drag 100 1200 600 1200 0.3     press at the first point, move each frame, release
//                                       at the second point after 0.3 s
//   at 4 down 100 1200 / move x y / up x y   the pointer's steps one by one
//   at 5 key escape                     a key press (escape, back, return, space, ...)
//   at 5 press SettingPanel/Anchor/CloseBtn   a tap at the centre of the active object at
//                                       this path (from a root, or the end of a longer
//                                       path), through Input like a finger; an object
//                                       that is missing or hidden is an error line
//   at 6 shot home.png                  write the frame as PNG
//   at 6 drop /music/song.mp3           a file dropped on the window (the rest of the line)
//   at 9 quit                           end the run (exit code 0)
// Blank lines and lines starting with "#" are skipped. Coordinates are in the 720 x 1560
// canvas with the origin at the top-left, as one reads a screenshot; they are converted
// to screen pixels (bottom-left origin) and injected through Input, like real fingers.
// Times are game time, so a headless run with a script repeats exactly.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/FrameLoop.h"

namespace engine {

struct ScriptStep {
    enum class Kind : int {
        Tap = 0,
        Drag = 1,
        Down = 2,
        Move = 3,
        Up = 4,
        Key = 5,
        Shot = 6,
        Quit = 7,
        Press = 8,
        Drop = 9,
        EndAudio = 10
    };
    double at = 0;
    Kind kind = Kind::Tap;
    Vector2 from, to;  // canvas units, top-left origin
    double duration = 0;
    std::string text;  // key name, file or object path
    int line = 0;
};

class ScriptRunner : public Subsystem {
public:
    static ScriptRunner& Get();
    // A script is a hand-written list of steps: files and lines past these are refused.
    static constexpr std::size_t kMaxBytes = 1u << 20;
    static constexpr std::size_t kMaxLineBytes = 4096;
    // Parses a whole script. On the first bad line returns false with
    // "FILE:LINE: message" in `error`; nothing is scheduled then.
    static bool Parse(std::string_view text, std::string_view fileName, std::vector<ScriptStep>& out,
                      std::string* error);
    // Reads and parses the file and joins the frame loop.
    static bool Load(const std::string& path, std::string* error);
    // Schedules parsed steps (tests) and joins the frame loop.
    static void Schedule(std::vector<ScriptStep> steps);
    // Canvas point (top-left origin, 720 x 1560) to screen pixels (bottom-left origin).
    static Vector2 CanvasToScreen(Vector2 canvas);
    // The screen point (pixels, bottom-left origin) at the centre of the active object at
    // `path`: the path from a root, else the first active object, depth-first, whose path
    // ends with it. Nothing when there is none or it has no rectangle.
    static std::optional<Vector2> ObjectPoint(std::string_view path);

    const char* Name() const override { return "ScriptRunner"; }
    void PollEvents() override;
    bool finished() const { return next_ >= steps_.size() && drags_.empty() && pendingUps_.empty(); }
    // Some step writes a picture of the frame (so this run will draw).
    bool capturesFrames() const;

private:
    ScriptRunner() = default;
    struct ActiveDrag {
        Vector2 from, to;
        double start, duration;
    };
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    std::vector<ActiveDrag> drags_;
    std::vector<Vector2> pendingUps_;  // taps release on the next frame
};

}  // namespace engine
