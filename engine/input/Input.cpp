/*
 * Turns queued pointer and key injections into the per-frame state that game code polls. The
 * Inject calls only append; ProcessFrame then ages last frame's fingers, clears the one-frame
 * flags, hands the primary role on if that is due, applies the queue in order and rebuilds the
 * touch list. All state sits in one instance created on first use. A short timed path of the
 * primary pointer is kept beside it, so callers can ask where the pointer was a moment ago.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <string>

#include "engine/core/Time.h"

namespace engine {

Input& Input::Get() {
    static Input in;
    // Pointer moments are stamped on the loop's clock, which a reset rewinds: a path kept
    // from before would hold every later press at its last moment.
    static const bool hooked = (FrameLoop::AtReset("input", [] { Reset(); }), true);
    (void)hooked;
    return in;
}

// The script runner joins with -90, so its injections are already queued when this step polls and
// take effect in the same frame.
void Input::Start() { FrameLoop::AddSubsystem(&Get(), -80); }

KeyCode KeyCodeFromName(std::string_view n) {
    std::string s(n);
    // The cast matters: tolower is undefined for negative values, which a signed char gives for
    // non-ASCII bytes.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const struct {
        const char* name;
        KeyCode key;
    } table[] = {{"escape", KeyCode::Escape},
                 {"esc", KeyCode::Escape},
                 {"back", KeyCode::Escape},
                 {"return", KeyCode::Return},
                 {"enter", KeyCode::Return},
                 {"space", KeyCode::Space},
                 {"backspace", KeyCode::Backspace},
                 {"left", KeyCode::Left},
                 {"right", KeyCode::Right},
                 {"up", KeyCode::Up},
                 {"down", KeyCode::Down},
                 {"tab", KeyCode::Tab},
                 {"f1", KeyCode::F1},
                 {"f2", KeyCode::F2},
                 {"f12", KeyCode::F12}};
    for (const auto& e : table)
        if (s == e.name) return e.key;
    return KeyCode::None;
}

bool Input::GetMouseButton(int b) {
    auto& in = Get();
    // The mouse is finger 0, so "no primary" is -1 and the test must include zero.
    return b == 0 && in.primary_ >= 0;
}
bool Input::GetMouseButtonDown(int b) { return b == 0 && Get().primaryDown_; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && Get().primaryUp_; }
Vector2 Input::mousePosition() { return Get().mousePos_; }

int Input::touchCount() { return static_cast<int>(Get().touches_.size()); }
Touch Input::GetTouch(int i) {
    const auto& t = Get().touches_;
    // An index out of range gives a default Touch, which reads as finger 0 in phase Began; bound
    // the index by touchCount.
    if (i < 0 || i >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(i)];
}
const std::vector<Touch>& Input::touches() { return Get().touches_; }

bool Input::GetKey(KeyCode k) {
    const auto& v = Get().keysHeld_;
    return std::find(v.begin(), v.end(), k) != v.end();
}
bool Input::GetKeyDown(KeyCode k) {
    const auto& v = Get().keysDown_;
    return std::find(v.begin(), v.end(), k) != v.end();
}
bool Input::GetKeyUp(KeyCode k) {
    const auto& v = Get().keysUp_;
    return std::find(v.begin(), v.end(), k) != v.end();
}

// The reference is to the live list, which the next ProcessFrame clears; copy it to keep events
// longer.
const std::vector<PointerEvent>& Input::pointerEvents() { return Get().events_; }

namespace {
// Resolved when the event is injected, not when it is applied, so an unstamped event carries the
// clock reading of the Inject call.
double Stamp(double when) { return when >= 0 ? when : Time::realtimeSinceStartup(); }
constexpr double kPathKeep = 2.0;  // seconds of the primary pointer's path kept
}  // namespace

void Input::InjectPointerDown(float x, float y, int f, double when) {
    Get().queue_.push_back({0, f, {x, y}, KeyCode::None, Stamp(when)});
}
void Input::InjectPointerMove(float x, float y, int f, double when) {
    Get().queue_.push_back({1, f, {x, y}, KeyCode::None, Stamp(when)});
}
void Input::InjectPointerUp(float x, float y, int f, double when) {
    Get().queue_.push_back({2, f, {x, y}, KeyCode::None, Stamp(when)});
}
// A cancel has no position of its own; Apply leaves the finger and the pointer where they last
// were.
void Input::InjectPointerCancel(int f) { Get().queue_.push_back({3, f, {}, KeyCode::None, Stamp(-1)}); }

double Input::TimeFromTicks(std::uint32_t eventTicks, std::uint32_t nowTicks) {
    // Unsigned difference: right across the 49-day wrap too. An event cannot be later than now.
    const std::uint32_t ago = nowTicks - eventTicks;
    // Event 1000 and now 1250 give 0.25 s. An event 5 ms ahead of now wraps to 4294967291, lands
    // in the upper half of the range and counts as zero.
    const double back = ago > 0x7fffffffu ? 0.0 : ago / 1000.0;
    return std::max(0.0, Time::realtimeSinceStartup() - back);
}

// The sample copies mousePos_ and primary_ as they stand, so callers must update both before
// calling.
void Input::AddPathSample(double time, bool press) {
    // Moments never go backwards along the path (events of one frame are applied in order;
    // a stamp older than the last one kept is taken as that one).
    if (!path_.empty()) time = std::max(time, path_.back().time);
    path_.push_back({time, mousePos_, primary_ >= 0, press});
    const double horizon = time - kPathKeep;
    // One sample older than the horizon stays, because it tells the state at the horizon itself.
    // With samples at 1, 2 and 5 the horizon is 3: the one at 1 goes, the one at 2 stays.
    std::size_t drop = 0;
    while (drop + 1 < path_.size() && path_[drop + 1].time < horizon) ++drop;
    if (drop > 0) path_.erase(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(drop));
}

double Input::PrimaryPressTime() {
    const auto& path = Get().path_;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (it->press) return it->time;
    return -1;
}

Input::PointerAt Input::PrimaryAt(double when) {
    const auto& path = Get().path_;
    PointerAt at;
    if (path.empty()) {
        at.held = Get().primary_ >= 0;
        at.position = Get().mousePos_;
        return at;
    }
    // The last sample at or before `when`; before the first one kept, the first one.
    auto it =
        std::upper_bound(path.begin(), path.end(), when, [](double t, const PathSample& s) { return t < s.time; });
    // The search gives the first sample later than `when`, so the one before it was in force. With
    // samples at 1.0, 1.2 and 1.5, asking for 1.3 finds 1.5 and answers from 1.2.
    const auto& s = it == path.begin() ? *it : *(it - 1);
    at.held = s.held;
    at.position = s.position;
    // Only samples strictly later than `when` are looked at, so a press at exactly that moment is
    // not "since".
    for (auto j = it; j != path.end(); ++j)
        if (j->press) at.pressedSince = true;
    if (it == path.begin() && it->press) {
        // The first sample kept is itself a press after `when`: nothing was held then.
        at.held = false;
        at.pressedSince = true;
    }
    return at;
}
void Input::InjectKey(KeyCode k, bool down) { Get().queue_.push_back({down ? 4 : 5, 0, {}, k}); }
void Input::InjectKeyPress(KeyCode k) {
    auto& in = Get();
    in.queue_.push_back({4, 0, {}, k});
    // The release waits one frame; applied together with the press it would leave GetKey false for
    // the whole frame.
    in.delayed_.push_back({5, 0, {}, k});
}

void Input::InjectFileDrop(const std::string& path) { Get().dropped_.push_back(path); }

std::vector<std::string> Input::TakeDroppedFiles() {
    std::vector<std::string> out;
    out.swap(Get().dropped_);
    return out;
}

// The pointer goes into fingers_ and is invalid once that vector grows or shrinks.
Input::Finger* Input::FindFinger(int id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void Input::Apply(const Queued& q) {
    switch (q.kind) {
        case 0: {  // down
            if (Finger* f = FindFinger(q.finger); f && !f->endedThisFrame) {
                // A second press of a finger that is already down: a move.
                f->position = q.pos;
                // Began outlasts moves in the same frame, so readers of the touch list still see
                // the press.
                if (f->phase != TouchPhase::Began) f->phase = TouchPhase::Moved;
                if (q.finger == primary_) {
                    mousePos_ = q.pos;
                    AddPathSample(q.time, false);
                }
                events_.push_back({PointerEventKind::Move, q.finger, q.pos, q.finger == primary_});
                break;
            }
            // A finger released and pressed again in one frame still has its ended entry; removing
            // it keeps each id in the list once.
            std::erase_if(fingers_, [&](const Finger& f) { return f.id == q.finger; });
            fingers_.push_back({q.finger, q.pos, q.pos, TouchPhase::Began, ++pressSerial_, false});
            // While a hand-over is pending no new finger becomes primary, even if it is alone on
            // the screen. ChoosePrimary considers it next frame, so a primary Up is not followed
            // by another primary Down in the same frame.
            const bool becomesPrimary = primary_ < 0 && !promotePending_;
            if (becomesPrimary) {
                primary_ = q.finger;
                primaryDown_ = true;
                mousePos_ = q.pos;
                AddPathSample(q.time, true);
            }
            events_.push_back({PointerEventKind::Down, q.finger, q.pos, becomesPrimary});
            break;
        }
        case 1: {  // move
            Finger* f = FindFinger(q.finger);
            if (!f || f->endedThisFrame) {
                // The mouse hovering without a button: only the pointer position moves.
                if (q.finger == kMouseFinger && primary_ < 0) mousePos_ = q.pos;
                break;
            }
            f->position = q.pos;
            if (f->phase != TouchPhase::Began) f->phase = TouchPhase::Moved;
            if (q.finger == primary_) {
                mousePos_ = q.pos;
                AddPathSample(q.time, false);
            }
            events_.push_back({PointerEventKind::Move, q.finger, q.pos, q.finger == primary_});
            break;
        }
        case 2:    // up
        case 3: {  // cancel
            Finger* f = FindFinger(q.finger);
            if (!f || f->endedThisFrame) break;  // release of a finger that is not down
            if (q.kind == 2) f->position = q.pos;
            f->phase = q.kind == 2 ? TouchPhase::Ended : TouchPhase::Canceled;
            // The finger stays listed until the next ProcessFrame so that touches can report it as
            // Ended or Canceled.
            f->endedThisFrame = true;
            const bool wasPrimary = q.finger == primary_;
            if (wasPrimary) {
                if (q.kind == 2) mousePos_ = q.pos;
                // Cleared before the path sample is added, so that the sample records the pointer
                // as not held.
                primary_ = -1;
                primaryUp_ = true;
                promotePending_ = true;
                AddPathSample(q.time, false);
            }
            events_.push_back({PointerEventKind::Up, q.finger, f->position, wasPrimary});
            break;
        }
        case 4:
            // A repeated key-down for a held key is ignored, so GetKeyDown is true once per press.
            if (!GetKey(q.key)) {
                keysHeld_.push_back(q.key);
                keysDown_.push_back(q.key);
            }
            break;
        case 5:
            if (GetKey(q.key)) {
                std::erase(keysHeld_, q.key);
                keysUp_.push_back(q.key);
            }
            break;
        default:
            break;
    }
}

void Input::ChoosePrimary() {
    // After the primary finger lifted, the oldest finger still down takes over with a
    // fresh press, so Down / held / Up always come in that order.
    if (!promotePending_) return;
    promotePending_ = false;
    if (primary_ >= 0) return;
    Finger* oldest = nullptr;
    for (auto& f : fingers_)
        if (!f.endedThisFrame && (!oldest || f.order < oldest->order)) oldest = &f;
    if (!oldest) return;
    primary_ = oldest->id;
    primaryDown_ = true;
    mousePos_ = oldest->position;
    // No queued event stands behind this press, so it takes the time of the input step.
    AddPathSample(frameTime_, true);
    events_.push_back({PointerEventKind::Down, oldest->id, oldest->position, true});
}

void Input::ProcessFrame() {
    auto& in = Get();
    // Drop what ended last frame, age the rest.
    std::erase_if(in.fingers_, [](const Finger& f) { return f.endedThisFrame; });
    for (auto& f : in.fingers_) {
        // Taken before the queue is applied, so the touch delta spans all moves of the frame: from
        // x 10 through 14 to 20 gives 10.
        f.lastPosition = f.position;
        f.phase = TouchPhase::Stationary;
    }
    in.events_.clear();
    in.keysDown_.clear();
    in.keysUp_.clear();
    in.primaryDown_ = in.primaryUp_ = false;
    in.frameTime_ = Time::realtimeSinceStartup();
    // Must follow the clearing above, since it sets primaryDown_ and adds an event, and precede
    // the queue, so that a release waiting there finds the new primary already pressed.
    in.ChoosePrimary();

    auto queue = std::move(in.queue_);
    // The current queue has been taken out first, so the delayed key releases wait for the next
    // frame instead of joining this one.
    in.queue_ = std::move(in.delayed_);
    in.delayed_.clear();
    for (const auto& q : queue) in.Apply(q);
    // A primary that lifted this frame with others still down hands over next frame.

    in.touches_.clear();
    // Sorted by press order, so touch index 0 is the finger that has been down longest.
    auto sorted = in.fingers_;
    std::sort(sorted.begin(), sorted.end(), [](const Finger& a, const Finger& b) { return a.order < b.order; });
    for (const auto& f : sorted) in.touches_.push_back({f.id, f.position, f.position - f.lastPosition, f.phase});
}

// pressSerial_ runs on through a reset; orders are only compared with each other, so its starting
// value does not matter.
void Input::Reset() {
    auto& in = Get();
    in.queue_.clear();
    in.delayed_.clear();
    in.dropped_.clear();
    in.fingers_.clear();
    in.touches_.clear();
    in.events_.clear();
    in.primary_ = -1;
    in.primaryDown_ = in.primaryUp_ = in.promotePending_ = false;
    in.mousePos_ = {};
    in.keysHeld_.clear();
    in.keysDown_.clear();
    in.keysUp_.clear();
    in.path_.clear();
    in.frameTime_ = 0;
}

}  // namespace engine
