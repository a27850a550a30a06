/*
 * Reads timed text scripts and plays them back, mostly as injected input. Load reads a bounded
 * file, Parse turns it into steps sorted by time, and Schedule installs them and joins the frame
 * loop. From then on each PollEvents fires the steps whose moment has come. Work that outlasts one
 * poll, the release of a tap or a running drag, waits in its own list and is served before new
 * steps.
 */
#include "engine/input/ScriptRunner.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Number.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
constexpr float kCanvasW = 720, kCanvasH = 1560;

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> w;
    std::istringstream in{std::string(line)};
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}
}  // namespace

// Looks at the whole script, including steps that have already run, so the answer does not change
// while a script plays.
bool ScriptRunner::capturesFrames() const {
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const ScriptStep& s) { return s.kind == ScriptStep::Kind::Shot; });
}

ScriptRunner& ScriptRunner::Get() {
    static ScriptRunner r;
    return r;
}

// Script points count y down from the top, input counts it up from the bottom. On a 360 x 780
// screen both scales are 0.5, so (180, 390) becomes (90, 585).
Vector2 ScriptRunner::CanvasToScreen(Vector2 c) {
    const float sx = static_cast<float>(Device::screenWidth()) / kCanvasW;
    const float sy = static_cast<float>(Device::screenHeight()) / kCanvasH;
    return {c.x * sx, (kCanvasH - c.y) * sy};
}

namespace {
// "Panel/Ok" matches an object "Ok" directly under a "Panel" at any depth. Segments must match
// whole, so "k" does not find "Ok".
bool EndsWithPath(const Transform* t, std::string_view path) {
    // Compare the path's segments from its end with the object and its parents.
    while (!path.empty()) {
        const auto slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!t || t->gameObject()->name() != last) return false;
        t = t->parent();
        path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    }
    return true;
}

// Depth first, parents before children. An inactive object ends the search of its whole branch, so
// from a root the result is active in the hierarchy.
GameObject* FindActiveEndingWith(Transform* t, std::string_view path) {
    if (!t->IsAlive() || !t->gameObject()->activeSelf()) return nullptr;
    if (EndsWithPath(t, path)) return t->gameObject();
    for (int i = 0; i < t->childCount(); ++i)
        if (GameObject* g = FindActiveEndingWith(t->GetChild(i), path)) return g;
    return nullptr;
}
}  // namespace

std::optional<Vector2> ScriptRunner::ObjectPoint(std::string_view path) {
    GameObject* go = GameObject::Find(path);
    if (!go || !go->activeInHierarchy()) {
        // Find may have returned an inactive object. It is dropped here because with no roots the
        // loop would not overwrite it.
        go = nullptr;
        for (Transform* root : Scene::Get().roots())
            if ((go = FindActiveEndingWith(root, path))) break;
    }
    if (!go) return std::nullopt;
    const RectTransform* rt = go->rectTransform();
    if (!rt) return std::nullopt;
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // Corners 0 and 2 are taken as opposite ones, so their midpoint is the centre of the
    // rectangle.
    return Vector2{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

// All or nothing: the first bad line empties `out`, reports its place and returns false. Line
// numbers start at 1 and count blank and comment lines too.
bool ScriptRunner::Parse(std::string_view text, std::string_view file, std::vector<ScriptStep>& out,
                         std::string* error) {
    out.clear();
    std::istringstream in{std::string(text)};
    std::string line;
    int n = 0;
    auto fail = [&](const std::string& msg) {
        if (error) *error = std::string(file) + ":" + std::to_string(n) + ": " + msg + " in \"" + line + "\"";
        out.clear();
        return false;
    };
    while (std::getline(in, line)) {
        ++n;
        if (line.size() > kMaxLineBytes) {
            // The error text quotes the line, so it is cut to 40 characters first.
            line = line.substr(0, 40) + "...";
            return fail("a line longer than " + std::to_string(kMaxLineBytes) + " bytes");
        }
        // Splitting into words would drop the carriage return anyway; removing it here keeps it
        // out of quoted error lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        // With at least three words, reading the time and the command below stays in range.
        if (w[0] != "at" || w.size() < 3) return fail("expected \"at SECONDS COMMAND ...\"");
        const auto at = Number::ParseDouble(w[1]);
        // The finite test also catches NaN, which passes the `< 0` test and would break the
        // ordering the sort relies on. An infinite time would never come due.
        if (!at || *at < 0 || !std::isfinite(*at)) return fail("bad time '" + w[1] + "'");
        ScriptStep s;
        s.at = *at;
        s.line = n;
        const std::string& cmd = w[2];
        auto nums = [&](size_t count, std::vector<float>& v) {
            // The count must match exactly, so "at 1 tap 10 20 30" is refused instead of losing
            // its last number.
            if (w.size() != 3 + count) return false;
            for (size_t i = 0; i < count; ++i) {
                auto f = Number::ParseFloat(w[3 + i]);
                if (!f || !std::isfinite(*f)) return false;
                v.push_back(*f);
            }
            return true;
        };
        auto inCanvas = [](float x, float y) { return x >= 0 && y >= 0 && x <= kCanvasW && y <= kCanvasH; };
        std::vector<float> v;
        if (cmd == "tap" || cmd == "down" || cmd == "move" || cmd == "up") {
            if (!nums(2, v)) return fail("'" + cmd + "' takes X Y");
            if (!inCanvas(v[0], v[1])) return fail("point outside the 720 x 1560 canvas");
            s.kind = cmd == "tap"    ? ScriptStep::Kind::Tap
                     : cmd == "down" ? ScriptStep::Kind::Down
                     : cmd == "move" ? ScriptStep::Kind::Move
                                     : ScriptStep::Kind::Up;
            s.from = s.to = {v[0], v[1]};
        } else if (cmd == "drag") {
            if (!nums(5, v)) return fail("'drag' takes X1 Y1 X2 Y2 SECONDS");
            if (!inCanvas(v[0], v[1]) || !inCanvas(v[2], v[3])) return fail("point outside the 720 x 1560 canvas");
            if (v[4] < 0) return fail("negative drag duration");
            s.kind = ScriptStep::Kind::Drag;
            s.from = {v[0], v[1]};
            s.to = {v[2], v[3]};
            // Word 7 is SECONDS, after three leading words and four coordinates. It is parsed
            // again as a double because the value in `v` has been rounded to float.
            s.duration = *Number::ParseDouble(w[7]);
        } else if (cmd == "key") {
            if (w.size() != 4) return fail("'key' takes one key name");
            // Checked at load time, so a misspelt key stops the script before it starts and
            // PollEvents can convert the name without a test.
            if (KeyCodeFromName(w[3]) == KeyCode::None) return fail("unknown key '" + w[3] + "'");
            s.kind = ScriptStep::Kind::Key;
            s.text = w[3];
        } else if (cmd == "press") {
            if (w.size() != 4) return fail("'press' takes one object path");
            s.kind = ScriptStep::Kind::Press;
            s.text = w[3];
        } else if (cmd == "shot") {
            if (w.size() != 4) return fail("'shot' takes one file name");
            s.kind = ScriptStep::Kind::Shot;
            s.text = w[3];
        } else if (cmd == "drop") {
            if (w.size() < 4) return fail("'drop' takes a file path");
            s.kind = ScriptStep::Kind::Drop;
            s.text = w[3];
            // A path with spaces arrives as several words and is put together again with one space
            // between them.
            for (size_t i = 4; i < w.size(); ++i) s.text += " " + w[i];
        } else if (cmd == "end-audio") {
            if (w.size() != 3) return fail("'end-audio' takes nothing");
            s.kind = ScriptStep::Kind::EndAudio;
        } else if (cmd == "quit") {
            if (w.size() != 3) return fail("'quit' takes nothing");
            s.kind = ScriptStep::Kind::Quit;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        out.push_back(std::move(s));
    }
    // Steps run in time order; equal times keep the file's order.
    std::stable_sort(out.begin(), out.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    return true;
}

bool ScriptRunner::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the script " + path;
        return false;
    }
    // Read at most one byte past the bound, so that an endless file (a device, a pipe)
    // cannot grow the read without end.
    std::string text(kMaxBytes + 1, '\0');
    // A file shorter than the buffer leaves the stream in a failed state, which is expected;
    // gcount tells how many bytes really came.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxBytes) {
        if (error) *error = "the script " + path + " is longer than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    // Parsed into a local list, so a script that fails to load leaves the one already scheduled
    // untouched.
    std::vector<ScriptStep> steps;
    if (!Parse(text, path, steps, error)) return false;
    Schedule(std::move(steps));
    return true;
}

// Replaces any earlier script: playback starts at the first step, and the earlier script's running
// drags and waiting releases are forgotten.
void ScriptRunner::Schedule(std::vector<ScriptStep> steps) {
    auto& r = Get();
    r.steps_ = std::move(steps);
    r.next_ = 0;
    r.drags_.clear();
    r.pendingUps_.clear();
    FrameLoop::AddSubsystem(&r, -90);
}

void ScriptRunner::PollEvents() {
    // Scaled game time, so steps and drags slow down with the time scale and stand still at zero.
    const double now = Time::time();
    // A tap's release is sent one poll after its press, so the button is seen held for a frame.
    // Sending it before new steps keeps a following tap from pressing a finger that is still down.
    for (const Vector2& p : pendingUps_) Input::InjectPointerUp(p.x, p.y);
    pendingUps_.clear();
    // Drags in progress: one move per frame, the release at their end.
    for (auto it = drags_.begin(); it != drags_.end();) {
        // A drag begun at 2.0 with duration 0.5 is at 0.5 when the time is 2.25. Zero duration
        // counts as finished, which also avoids the division.
        const double t = it->duration > 0 ? (now - it->start) / it->duration : 1.0;
        // Clamped to 1, so a late frame ends exactly on the target and not beyond it.
        const Vector2 p = CanvasToScreen(Vector2::Lerp(it->from, it->to, static_cast<float>(std::min(1.0, t))));
        // The tolerance absorbs rounding in the summed frame times, which could otherwise cost the
        // drag one more frame.
        if (t >= 1.0 - 1e-9) {
            Input::InjectPointerMove(p.x, p.y);
            Input::InjectPointerUp(p.x, p.y);
            it = drags_.erase(it);
        } else {
            Input::InjectPointerMove(p.x, p.y);
            ++it;
        }
    }
    // Runs every step that is due, so a long frame catches up in one poll. As steps are sorted,
    // the first one still ahead ends the loop.
    while (next_ < steps_.size() && steps_[next_].at <= now + 1e-9) {
        const ScriptStep& s = steps_[next_++];
        const Vector2 p = CanvasToScreen(s.from);
        switch (s.kind) {
            case ScriptStep::Kind::Tap:
                Input::InjectPointerDown(p.x, p.y);
                // Kept in screen pixels, already converted, unlike the drag points, which stay in
                // canvas units until each move.
                pendingUps_.push_back(p);
                break;
            case ScriptStep::Kind::Drag:
                Input::InjectPointerDown(p.x, p.y);
                // Counted from this poll and not from s.at, so a step that fires late still gets
                // its full duration. The drag loop has already run, so the first move comes with
                // the next poll.
                drags_.push_back({s.from, s.to, now, s.duration});
                break;
            case ScriptStep::Kind::Down:
                Input::InjectPointerDown(p.x, p.y);
                break;
            case ScriptStep::Kind::Move:
                Input::InjectPointerMove(p.x, p.y);
                break;
            case ScriptStep::Kind::Up:
                Input::InjectPointerUp(p.x, p.y);
                break;
            case ScriptStep::Kind::Key:
                Input::InjectKeyPress(KeyCodeFromName(s.text));
                break;
            case ScriptStep::Kind::Press:
                // The object is looked up when the step fires, so it may be created after the
                // script was loaded. If none is found, the error is logged and the script goes on.
                if (const auto at = ObjectPoint(s.text)) {
                    // ObjectPoint's result is used directly as screen pixels, so it must not go
                    // through CanvasToScreen.
                    Input::InjectPointerDown(at->x, at->y);
                    pendingUps_.push_back(*at);
                } else {
                    Log::Error("script line " + std::to_string(s.line) + ": nothing to press at " + s.text);
                }
                break;
            case ScriptStep::Kind::Shot:
                Renderer::RequestCapture(s.text);
                break;
            case ScriptStep::Kind::Drop:
                Input::InjectFileDrop(s.text);
                break;
            case ScriptStep::Kind::EndAudio:
                // Without a started audio system the step does nothing.
                if (AudioSystem::IsStarted()) AudioSystem::Get().DebugEndStreams();
                break;
            case ScriptStep::Kind::Quit:
                FrameLoop::Quit(0);
                break;
        }
    }
}

}  // namespace engine
