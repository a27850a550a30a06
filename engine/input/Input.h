#pragma once
// Pointer, touch and key input as the game reads it. Every source — the window's mouse and
// touch events, a --script file, the autoplay bot, tests — goes through the same Inject*
// calls; injected events are queued and applied together at the input step of the next
// frame (after the window and the script runner have polled), so game code sees exactly
// the same thing whatever produced it.
//
// Positions are in screen pixels (Device::screenWidth x screenHeight) with the origin at the
// bottom-left. The mouse is one finger (id 0); SDL touch events are real fingers (ids from
// 1). The primary pointer is the oldest finger on the screen: GetMouseButton(0) is true
// while it is held, GetMouseButtonDown(0) / GetMouseButtonUp(0) on the frames it went
// down / up. A press and release inside one frame gives both Down and Up in that frame
// (a click), with the button no longer held. When the primary finger lifts while another
// stays, that one becomes primary with a fresh press on the next frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/FrameLoop.h"

namespace engine {

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode : int {
    None = 0,
    Escape = 1,  // also the Android back key
    Return = 2,
    Space = 3,
    Backspace = 4,
    Left = 5,
    Right = 6,
    Up = 7,
    Down = 8,
    Tab = 9,
    F1 = 10,
    F2 = 11,
    F12 = 12,
};
// "escape", "back", "return", "enter", "space", ... ; None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);

enum class PointerEventKind : int { Down = 0, Move = 1, Up = 2 };
struct PointerEvent {
    PointerEventKind kind = PointerEventKind::Down;
    int fingerId = 0;
    Vector2 position;
    bool primary = false;  // the event belongs to the primary pointer
};

class Input : public Subsystem {
public:
    static constexpr int kMouseFinger = 0;
    static Input& Get();
    // Joins the frame loop (after the window and script runner in PollEvents).
    static void Start();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static bool mousePresent() { return true; }

    // Fingers on the screen this frame, including those that ended this frame.
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // This frame's pointer events in the order they happened (the UI event system routes
    // these, so a press and release inside one frame still make a click).
    static const std::vector<PointerEvent>& pointerEvents();

    // Queued input, applied at the next input step. `when` is the event's moment on the
    // realtimeSinceStartup clock; a negative one means "now" (the current frame's time).
    static void InjectPointerDown(float x, float y, int fingerId = kMouseFinger, double when = -1);
    static void InjectPointerMove(float x, float y, int fingerId = kMouseFinger, double when = -1);
    static void InjectPointerUp(float x, float y, int fingerId = kMouseFinger, double when = -1);
    // The realtimeSinceStartup moment of an SDL event timestamp (milliseconds of SDL_GetTicks),
    // given SDL_GetTicks now.
    static double TimeFromTicks(std::uint32_t eventTicks, std::uint32_t nowTicks);

    // The primary pointer at moment `when` (realtimeSinceStartup clock), from its recent
    // path: whether a finger was holding it then, and where it was (the last position
    // at or before that moment). `pressedSince` tells whether a new press of the primary
    // pointer began after that moment. Moments older than the kept path (about two
    // seconds) answer with the oldest state kept.
    struct PointerAt {
        bool held = false;
        Vector2 position;
        bool pressedSince = false;
    };
    static PointerAt PrimaryAt(double when);
    // The moment (realtimeSinceStartup clock) of the primary pointer's latest press kept on
    // its path; -1 when none is kept.
    static double PrimaryPressTime();
    static void InjectPointerCancel(int fingerId);
    static void InjectKey(KeyCode key, bool down);
    // A key press and release (scripts): down this frame, up the next.
    static void InjectKeyPress(KeyCode key);

    // Files dropped on the window (paths in the order they arrived), kept until taken.
    static void InjectFileDrop(const std::string& path);
    static std::vector<std::string> TakeDroppedFiles();

    // Applies the queue: the frame loop calls it through PollEvents; tests call it by hand.
    static void ProcessFrame();
    static void Reset();

    const char* Name() const override { return "Input"; }
    void PollEvents() override { ProcessFrame(); }

private:
    Input() = default;
    std::vector<std::string> dropped_;
    struct Queued {
        int kind;  // 0 down, 1 move, 2 up, 3 cancel, 4 key down, 5 key up
        int finger;
        Vector2 pos;
        KeyCode key;
        double time = 0;
    };
    struct PathSample {
        double time;
        Vector2 position;
        bool held;
        bool press;  // a new press of the primary pointer began here
    };
    struct Finger {
        int id;
        Vector2 position, lastPosition;
        TouchPhase phase;
        std::int64_t order;  // press sequence, oldest first
        bool endedThisFrame;
    };
    void Apply(const Queued& q);
    Finger* FindFinger(int id);
    void ChoosePrimary();
    void AddPathSample(double time, bool press);

    std::vector<Queued> queue_, delayed_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    std::vector<PointerEvent> events_;
    int primary_ = -1;  // finger id, -1 none
    bool primaryDown_ = false, primaryUp_ = false, promotePending_ = false;
    Vector2 mousePos_;
    std::int64_t pressSerial_ = 0;
    std::vector<KeyCode> keysHeld_, keysDown_, keysUp_;
    std::vector<PathSample> path_;  // primary pointer, oldest first
    double frameTime_ = 0;          // moment of this frame's input step
};

}  // namespace engine
