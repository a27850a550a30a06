/*
 * Animates values over time by blending from a start to an end, or by shaking around an origin,
 * and hands each result to a setter. Factories register a core with one shared manager, and
 * handles configure it before the first render takes its start values. Each frame Tick moves the
 * top-level cores through Advance, which handles delay, loops and callbacks, and then sweeps out
 * finished ones. A core added to a sequence leaves the manager, and the sequence places it on its
 * own timeline with GotoChild. Callbacks may kill a core, so the killed flag is tested again after
 * them.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Timer.h"

namespace engine {
namespace detail {

struct FromValue {
    enum Kind { None, Float, Vec2, Vec3, Col } kind = None;
    float f = 0;
    Vector2 v2;
    Vector3 v3;
    Color c;
};

struct SequenceCore;

// One tween, or one sequence. Top-level cores are advanced by the manager (Advance);
// cores inside a sequence are placed on its timeline (GotoChild).
struct TweenCore : std::enable_shared_from_this<TweenCore> {
    virtual ~TweenCore() = default;

    // Configuration.
    double duration = 0;  // one loop
    double delay = 0;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    EaseFunction curve;
    float speed = 1;
    TweenTime timeMode = TweenTime::Game;
    std::string id;
    bool hasTarget = false;
    // Compared with null to learn that the object is gone. targetRaw and targetGo are plain
    // pointers kept for comparing, so they mean nothing until target has been found non-null.
    Ptr<Object> target;
    const Object* targetRaw = nullptr;
    const GameObject* targetGo = nullptr;
    bool relative = false;
    bool autoKill = true;
    FromValue from;
    std::function<void()> onStart, onUpdate0, onStep, onComplete;
    std::function<void(float)> onUpdate1;

    // State.
    bool killed = false;
    bool complete = false;  // top level: finished
    bool paused = false;
    bool started = false;  // start values taken, OnStart fired
    // Says whether the manager drives this core. Append, Join and Insert clear it while the core
    // is still in the manager's list; the sweep at the end of the next Tick drops the entry.
    bool inManager = false;
    bool childDone = false;  // in a sequence: at its end
    SequenceCore* parent = nullptr;
    // Tick skips a core until the frame count has passed this, so a new tween can still be
    // configured or put into a sequence before it moves.
    std::int64_t bornFrame = 0;
    double delayElapsed = 0;
    double pos = 0;  // elapsed after the delay, over all loops
    int lastLoop = 0;
    int completedLoops = 0;

    double LoopsInSequence() const { return loops < 0 ? 1.0 : static_cast<double>(loops); }
    // The delay counts once and an endless child counts as one loop: delay 0.5, duration 1 and 3
    // loops make 3.5 seconds.
    double FullInSequence() const { return delay + duration * LoopsInSequence(); }
    bool TargetGone() const { return hasTarget && target == nullptr; }
    // True for the target itself, and also for a target on the same game object when o is that
    // game object or its Transform. Any other component matches only tweens aimed directly at it.
    bool Matches(const Object* o) const {
        if (!hasTarget || !o || target == nullptr) return false;
        if (targetRaw == o) return true;
        const GameObject* go = dynamic_cast<const GameObject*>(o);
        if (!go)
            if (auto* t = dynamic_cast<const Transform*>(o)) go = t->gameObject();
        return go && targetGo == go;
    }

    virtual void Begin() {}
    virtual void Render(double local) = 0;  // local in [0, duration], in forward time
    // Plain values need no undoing, since the next render overwrites them. SequenceCore overrides
    // this to put its children back and arm its callbacks again.
    virtual void Rewind() {}
    virtual void ForEachChild(const std::function<void(TweenCore&)>&) {}

    // A zero duration gives fraction 1, which avoids the division and stands for the end. A custom
    // curve wins over the built-in ease and gets its input clamped to 0..1; the result is not
    // clamped, so it may overshoot.
    float Eased(double local) const {
        const float frac = duration > 0 ? static_cast<float>(local / duration) : 1.0f;
        return curve ? curve(std::clamp(frac, 0.0f, 1.0f)) : EvaluateEase(ease, frac);
    }

    // The one path to Render. Start values are taken here rather than at creation, so they reflect
    // the target after the delay has passed, and Begin comes before onStart. Odd Yoyo loops run
    // mirrored: with duration 2, loop 1 at local 0.5 renders 1.5.
    void RenderLoop(int k, double local) {
        if (loopType == LoopType::Yoyo && (k & 1)) local = duration - local;
        if (!started) {
            started = true;
            Begin();
            if (onStart) onStart();
            if (killed) return;
        }
        Render(local);
    }

    // Passes linear progress, not the eased value. A finite tween counts over all its loops
    // (duration 2, 3 loops, pos 3 gives 0.5); an endless one has no total, so it counts within the
    // current loop.
    void FireUpdate() {
        if (!onUpdate0 && !onUpdate1) return;
        float frac;
        if (duration <= 0)
            frac = 1;
        else if (loops < 0)
            frac = static_cast<float>(std::fmod(pos, duration) / duration);
        else
            frac = static_cast<float>(pos / (duration * loops));
        if (onUpdate1) onUpdate1(std::clamp(frac, 0.0f, 1.0f));
        if (!killed && onUpdate0) onUpdate0();
    }

    // The flag is set before the callback, so onComplete sees a finished tween and may call
    // Restart, which clears the flag and keeps the core in the list.
    void Finish() {
        complete = true;
        if (!killed && onComplete) onComplete();
    }

    // Top level: advance by dt seconds of the tween's own time.
    void Advance(double dt) {
        if (dt < 0) dt = 0;
        if (delayElapsed < delay) {
            delayElapsed += dt;
            if (delayElapsed < delay) return;
            // Only the time beyond the delay moves the tween: delay 0.5, 0.4 already waited and a
            // step of 0.3 leave 0.2.
            dt = delayElapsed - delay;
            delayElapsed = delay;
        }
        if (duration <= 0) {  // instant: one step to the end value
            RenderLoop(loops > 0 ? loops - 1 : 0, 0);
            if (killed) return;
            completedLoops = loops > 0 ? loops : 1;
            FireUpdate();
            if (killed) return;
            if (onStep) onStep();
            if (!killed) Finish();
            return;
        }
        // With duration 1, 3 loops and pos 0.9, a step of 0.3 gives pos 1.2: loop 0 is rendered at
        // its end, onStep fires, and loop 1 is rendered at 0.2. From 2.9 the same step is cut to
        // 3, so loop 2 is rendered at its full duration and the tween finishes.
        const double oldPos = pos;
        pos += dt;
        const bool finishing = loops >= 0 && pos >= duration * loops;
        if (finishing) pos = duration * loops;
        int oldLoop = static_cast<int>(std::floor(oldPos / duration));
        // At exactly duration * loops the floor would name a loop after the last one.
        if (loops >= 0) oldLoop = std::min(oldLoop, loops - 1);
        const int newLoop = finishing ? loops - 1 : static_cast<int>(std::floor(pos / duration));
        // Going from loop 0 to loop 5 sets oldLoop to 4, so one boundary is rendered and onStep
        // fires for it alone. This also bounds the work when KillCore passes an enormous step.
        if (newLoop - oldLoop > 2) oldLoop = newLoop - 1;  // a huge step: only the last boundary plays
        for (int k = oldLoop; k < newLoop; ++k) {
            RenderLoop(k, duration);
            if (killed) return;
            if (onStep) onStep();
            if (killed) return;
            // Yoyo carries on from where the loop ended; Restart jumps back to the beginning, and
            // a sequence must reset its children for that.
            if (loopType == LoopType::Restart) Rewind();
        }
        completedLoops = finishing ? loops : newLoop;
        lastLoop = newLoop;
        RenderLoop(newLoop, finishing ? duration : pos - newLoop * duration);
        if (killed) return;
        FireUpdate();
        if (killed) return;
        // The boundary loop above stops short of the last loop, so its onStep fires here, before
        // onComplete.
        if (finishing) {
            if (onStep) onStep();
            if (!killed) Finish();
        }
    }

    // In a sequence: show the state at time t of the child's own span (delay included).
    void GotoChild(double t) {
        if (killed) return;
        if (TargetGone()) {
            killed = true;
            return;
        }
        // Before its span an unstarted child is left alone, so it takes no start value early. A
        // started one is held at the beginning of its first loop; t may be negative when the
        // sequence runs backward.
        if (t < delay) {
            if (!started) return;
            t = delay;
        }
        const double nLoops = LoopsInSequence();
        const double total = duration * nLoops;
        const double p = std::min(t - delay, total);
        int loop;
        double local;
        if (duration <= 0) {
            loop = static_cast<int>(nLoops) - 1;
            local = 0;
        } else if (p >= total) {
            // At the very end floor(p / duration) would name a loop too many. With duration 1 and
            // 2 loops, p = 2 belongs to loop 1 at local 1, while p = 1.25 is loop 1 at 0.25.
            loop = static_cast<int>(nLoops) - 1;
            local = duration;
        } else {
            loop = static_cast<int>(std::floor(p / duration));
            local = p - loop * duration;
        }
        if (started && loop != lastLoop) {
            // Going forward, the old loop is first shown at its end, so a nested sequence does not
            // miss children and callbacks between the last frame and the boundary.
            if (loop > lastLoop) RenderLoop(lastLoop, duration);
            if (killed) return;
            if (loopType == LoopType::Restart) Rewind();
        }
        lastLoop = loop;
        completedLoops = loop;
        RenderLoop(loop, local);
        if (killed) return;
        pos = p;
        FireUpdate();
        if (killed) return;
        const bool done = p >= total;
        // childDone makes onComplete fire once on arrival at the end, although the sequence keeps
        // calling with later times. Moving back before the end clears it, so it can fire again on
        // a later pass.
        if (done && !childDone) {
            childDone = true;
            completedLoops = static_cast<int>(nLoops);
            if (onComplete) onComplete();
        } else if (!done) {
            childDone = false;
        }
    }

    virtual void ReleaseCallbacks() {
        onStart = nullptr;
        onUpdate0 = nullptr;
        onStep = nullptr;
        onComplete = nullptr;
        onUpdate1 = nullptr;
        curve = nullptr;
        ForEachChild([](TweenCore& c) { c.ReleaseCallbacks(); });
    }
};

struct EmptyCore : TweenCore {
    void Render(double) override {}
};

// t is not clamped, so an overshooting ease carries past the end: from 0 to 10 at t 1.1 gives 11.
template <class V>
V LerpValue(V a, V b, float t) {
    return a + (b - a) * t;
}
template <>
Color LerpValue(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// On a matching tag these copy the value and return true. Otherwise v stays untouched and Begin
// turns to the getter, so a From of another type has no effect.
inline bool TakeFrom(const FromValue& f, float& v) { return f.kind == FromValue::Float ? (v = f.f, true) : false; }
inline bool TakeFrom(const FromValue& f, Vector2& v) { return f.kind == FromValue::Vec2 ? (v = f.v2, true) : false; }
inline bool TakeFrom(const FromValue& f, Vector3& v) { return f.kind == FromValue::Vec3 ? (v = f.v3, true) : false; }
inline bool TakeFrom(const FromValue& f, Color& v) { return f.kind == FromValue::Col ? (v = f.c, true) : false; }

template <class V>
struct ValueCore : TweenCore {
    std::function<V()> get;
    std::function<void(V)> set;
    V start{}, end{}, given{};
    bool shortAngles = false;

    void Begin() override {
        if (!TakeFrom(from, start)) {
            if (get) start = get();
            if constexpr (std::is_same_v<V, Vector3>) {
                if (shortAngles)  // each axis the short way round to the target
                    for (int i = 0; i < 3; ++i) {
                        while (start[i] - given[i] > 180) start[i] -= 360;
                        while (given[i] - start[i] > 180) start[i] += 360;
                    }
            }
        }
        // With start 3 and given 5, a relative tween ends at 8. Begin runs once, so a Restart
        // replays the same two values.
        end = relative ? start + given : given;
    }
    void Render(double local) override {
        if (set) set(LerpValue(start, end, Eased(local)));
    }
};

// Small private generator so that shakes neither consume nor depend on the game's seeded
// random sequence; seeded per shake from a counter, so runs repeat.
struct ShakeRng {
    std::uint64_t s;
    explicit ShakeRng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    float Next() {  // [0, 1)
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // Uses the top 24 bits, as many as a float holds exactly, so the largest result is
        // 16777215 / 16777216 and stays below 1.
        return static_cast<float>((s >> 40) & 0xFFFFFF) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Moves through a chain of random offsets around the origin. Begin fixes the whole chain, so
// Render depends only on local, and loops or restarts replay the same shake.
struct ShakeCore : TweenCore {
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;
    Vector3 strength;
    int vibrato = 10;
    float randomness = 90;
    bool snapping = false, fadeOut = true;
    std::uint64_t seed = 0;
    Vector3 origin;
    std::vector<Vector3> points;  // offsets at the ends of the segments; the last is zero

    void Begin() override {
        origin = get ? get() : Vector3{};
        // vibrato is a number of points per second: 10 over 0.5 seconds gives 5. At least two are
        // needed, one to move out to and the zero at the end, which also keeps n - 1 below from
        // being zero.
        const int n = std::max(2, static_cast<int>(std::lround(vibrato * duration)));
        ShakeRng rng(seed);
        points.assign(static_cast<size_t>(n), Vector3{});
        Vector3 dir;
        // The last point is skipped and stays zero, so the shake ends at the origin.
        for (int i = 0; i < n - 1; ++i) {
            if (i == 0) {
                dir = Vector3{rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1)}.Normalized();
                if (dir.SqrMagnitude() < 1e-6f) dir = {1, 0, 0};
            } else {
                // Back the other way, turned by up to `randomness` degrees about a random
                // axis across the direction.
                Vector3 back = -dir;
                Vector3 axis = Vector3::Cross(back, Vector3{rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1)});
                // The cross product vanishes when the random vector is parallel to back. The z
                // axis is tried instead, and if back lies along z itself, y is across it.
                if (axis.SqrMagnitude() < 1e-8f) axis = Vector3::Cross(back, {0, 0, 1});
                if (axis.SqrMagnitude() < 1e-8f) axis = {0, 1, 0};
                const float angle = rng.Range(-randomness, randomness);
                dir = (Quaternion::AngleAxis(angle, axis.Normalized()) * back).Normalized();
            }
            // With 5 points the fade gives 1, 0.75, 0.5 and 0.25, and the untouched last point
            // completes it with 0.
            const float mag = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
            points[static_cast<size_t>(i)] = Vector3::Scale(dir * mag, strength);
        }
    }
    void Render(double local) override {
        if (!set) return;
        const int n = static_cast<int>(points.size());
        // Each of the n segments runs from the previous point to its own, the first one from zero.
        // With duration 0.5 and 5 points, local 0.25 gives f 2.5, halfway from points[1] to
        // points[2].
        const double segment = duration / n;
        double f = segment > 0 ? local / segment : n;
        int idx = static_cast<int>(std::floor(f));
        // At local equal to duration f reaches n, one past the last segment. Clamping to the end
        // of that segment shows the final zero offset.
        if (idx >= n) {
            idx = n - 1;
            f = n;
        }
        const float frac = static_cast<float>(f - idx);
        const Vector3 a = idx == 0 ? Vector3{} : points[static_cast<size_t>(idx - 1)];
        const Vector3 b = points[static_cast<size_t>(idx)];
        Vector3 v = origin + LerpValue(a, b, frac);
        if (snapping) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
        set(v);
    }
};

struct SequenceCore : TweenCore {
    struct Item {
        std::shared_ptr<TweenCore> tween;  // or a callback
        std::function<void()> callback;
        double start = 0;
    };
    std::vector<Item> items;  // ordered by start time (stable)
    double lastStart = 0;
    // -1 lies before every start time, so a callback at 0 is still due on the first render.
    double lastLocal = -1;

    void Add(Item item) {
        // upper_bound inserts behind items with the same start, so joined items keep the order in
        // which they were added.
        auto it = std::upper_bound(items.begin(), items.end(), item.start,
                                   [](double s, const Item& i) { return s < i.start; });
        // A child's length is read at this moment. Changing its delay or loops afterwards does not
        // move the sequence's end.
        const double end = item.start + (item.tween ? item.tween->FullInSequence() : 0);
        // After Append calls of 1 and 2 seconds the duration is 3 and lastStart is 1. Joining a 3
        // second tween then ends at 4, which becomes the new duration and the place of the next
        // Append.
        duration = std::max(duration, end);
        lastStart = item.start;
        items.insert(it, std::move(item));
    }

    void Render(double local) override {
        const bool forward = local >= lastLocal;
        auto self = shared_from_this();  // a callback may drop the last owner
        if (forward) {
            // Children whose start has been reached are placed even past their end. That is how
            // one that finishes between two frames, or is skipped whole by a long step, still gets
            // its final value.
            for (size_t i = 0; i < items.size(); ++i) {
                Item& it = items[i];
                if (it.tween) {
                    if (local >= it.start || it.tween->started) it.tween->GotoChild(local - it.start);
                } else if (it.callback && lastLocal < it.start && it.start <= local) {
                    // Copied because the callback may change items or clear this function while it
                    // is running.
                    auto cb = it.callback;
                    cb();
                }
                if (killed) return;
            }
        } else {
            // Backward goes through the items in reverse, so when two children drive the same
            // property the earlier one has the last word. Callbacks do not run in this direction.
            for (size_t i = items.size(); i-- > 0;) {
                Item& it = items[i];
                if (it.tween && it.tween->started) it.tween->GotoChild(local - it.start);
                if (killed) return;
            }
        }
        lastLocal = local;
    }

    void Rewind() override {
        // Reverse order for the same reason as in a backward Render. Setting lastLocal to -1
        // afterwards makes the callbacks due again for the next loop.
        for (size_t i = items.size(); i-- > 0;) {
            Item& it = items[i];
            if (it.tween && it.tween->started) it.tween->GotoChild(0);
            if (killed) return;
        }
        lastLocal = -1;
    }

    void ForEachChild(const std::function<void(TweenCore&)>& f) override {
        for (auto& it : items)
            if (it.tween) f(*it.tween);
    }
    void ReleaseCallbacks() override {
        TweenCore::ReleaseCallbacks();
        for (auto& it : items) it.callback = nullptr;
    }
};

struct Manager {
    std::vector<std::shared_ptr<TweenCore>> list;
    float globalScale = 1;
    bool ticking = false;
    std::uint64_t shakeCounter = 0;
};

Manager& M() {
    static Manager m;
    return m;
}

void Track(const std::shared_ptr<TweenCore>& c) {
    c->bornFrame = Time::frameCount();
    c->inManager = true;
    M().list.push_back(c);
}

// Each core starts out in the manager, even one meant for a sequence, which takes it over later. A
// negative duration becomes 0, an instant tween.
template <class Core>
std::shared_ptr<Core> Make(double duration) {
    auto c = std::make_shared<Core>();
    c->duration = std::max(0.0, duration);
    Track(c);
    return c;
}

void SetTargetOn(TweenCore& c, Object* target) {
    c.hasTarget = target != nullptr;
    c.target = Ptr<Object>(target);
    c.targetRaw = target;
    c.targetGo = nullptr;
    if (auto* go = dynamic_cast<GameObject*>(target))
        c.targetGo = go;
    else if (auto* comp = dynamic_cast<Component*>(target))
        c.targetGo = comp->gameObject();
}

void KillCore(TweenCore& c, bool complete) {
    if (c.killed) return;
    // Completing runs the normal Advance with an enormous step, so the delay, the last render and
    // the callbacks go their usual way. Dividing by 4 leaves headroom against overflow to
    // infinity. Children are placed by their sequence and endless tweens have no end, so both are
    // just killed.
    if (complete && !c.complete && c.parent == nullptr && c.loops >= 0) {
        c.paused = false;
        c.Advance(std::numeric_limits<double>::max() / 4);
    }
    c.killed = true;
}

}  // namespace detail

using detail::M;
using detail::TweenCore;

namespace {

// The subsystem that drives tweens and timers each frame.
class TweenSubsystem : public Subsystem {
public:
    const char* Name() const override { return "tween"; }
    void Update() override {
        Tweens::Tick(Time::deltaTime(), Time::unscaledDeltaTime());
        Timers::Tick(Time::deltaTime(), Time::unscaledDeltaTime());
    }
    void Shutdown() override {
        Tweens::Reset();
        Timers::Reset();
    }
};

TweenSubsystem& System() {
    static TweenSubsystem s;
    return s;
}

// Factories that capture a raw Transform pointer also pass it as target. Tick and GotoChild test
// that target before rendering, so they stop calling the functions once the object is gone.
template <class V>
Tween MakeValue(std::function<V()> get, std::function<void(V)> set, V to, float duration, Object* target) {
    auto c = detail::Make<detail::ValueCore<V>>(duration);
    c->get = std::move(get);
    c->set = std::move(set);
    c->given = to;
    if (target) detail::SetTargetOn(*c, target);
    return Tween(c);
}

Tween MakeShake(Transform* t, float duration, Vector3 strength, int vibrato, float randomness, bool snapping,
                bool fadeOut, std::function<Vector3()> get, std::function<void(Vector3)> set) {
    auto c = detail::Make<detail::ShakeCore>(duration);
    c->get = std::move(get);
    c->set = std::move(set);
    c->strength = strength;
    c->vibrato = std::max(1, vibrato);
    c->randomness = std::clamp(randomness, 0.0f, 180.0f);
    c->snapping = snapping;
    c->fadeOut = fadeOut;
    // Each shake gets the next number as its seed, so shakes differ, while creating them in the
    // same order after a Reset repeats them.
    c->seed = ++M().shakeCounter;
    c->ease = Ease::Linear;
    detail::SetTargetOn(*c, t);
    return Tween(c);
}

Vector3 ShortEuler(Vector3 e) {
    for (int i = 0; i < 3; ++i)
        if (e[i] > 180) e[i] -= 360;
    return e;
}

}  // namespace

// ---- Tween handle --------------------------------------------------------------------

bool Tween::IsActive() const {
    auto c = core();
    return c && !c->killed && !c->complete;
}
bool Tween::IsPlaying() const {
    auto c = core();
    return c && !c->killed && !c->complete && !c->paused;
}
bool Tween::IsComplete() const {
    auto c = core();
    return c && c->complete;
}
float Tween::Duration(bool includeLoops) const {
    auto c = core();
    if (!c) return 0;
    if (!includeLoops) return static_cast<float>(c->duration);
    return c->loops < 0 ? -1.0f : static_cast<float>(c->duration * c->loops);
}
float Tween::Elapsed(bool includeLoops) const {
    auto c = core();
    if (!c) return 0;
    if (includeLoops || c->duration <= 0) return static_cast<float>(c->pos);
    return static_cast<float>(c->pos - c->completedLoops * c->duration);
}
float Tween::ElapsedPercentage(bool includeLoops) const {
    auto c = core();
    if (!c || c->duration <= 0) return c && c->complete ? 1.0f : 0.0f;
    if (includeLoops && c->loops >= 0)
        return static_cast<float>(std::clamp(c->pos / (c->duration * c->loops), 0.0, 1.0));
    // At the end fmod would give 0 for a full loop (pos 6, duration 2), so a completed tween
    // reports its whole duration.
    const double inLoop = c->complete ? c->duration : std::fmod(c->pos, c->duration);
    return static_cast<float>(inLoop / c->duration);
}
int Tween::CompletedLoops() const {
    auto c = core();
    return c ? c->completedLoops : 0;
}
float Tween::Speed() const {
    auto c = core();
    return c ? c->speed : 0;
}
const std::string& Tween::Id() const {
    static const std::string empty;
    auto c = core();
    return c ? c->id : empty;  // the core outlives this call through the manager or a sequence
}

// Setters on an empty handle do nothing and still return *this, so chains work. stmt uses the name
// c declared here; a comma outside parentheses would split it into two macro arguments.
#define ZV_TWEEN_SET(stmt) \
    if (auto c = core()) { \
        stmt;              \
    }                      \
    return *this

Tween& Tween::SetEase(Ease ease) { ZV_TWEEN_SET(c->ease = ease; c->curve = nullptr); }
Tween& Tween::SetEase(EaseFunction curve) { ZV_TWEEN_SET(c->curve = std::move(curve)); }
Tween& Tween::SetDelay(float seconds) { ZV_TWEEN_SET(c->delay = std::max(0.0f, seconds)); }
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Stores -1 or at least 1, never 0; Advance relies on this when it computes loops - 1.
    ZV_TWEEN_SET(c->loops = loops < 0 ? -1 : std::max(1, loops); c->loopType = type);
}
Tween& Tween::SetSpeed(float timeScale) { ZV_TWEEN_SET(c->speed = std::max(0.0f, timeScale)); }
Tween& Tween::SetTimeMode(TweenTime mode) { ZV_TWEEN_SET(c->timeMode = mode); }
Tween& Tween::SetId(std::string id) { ZV_TWEEN_SET(c->id = std::move(id)); }
Tween& Tween::SetTarget(Object* target) { ZV_TWEEN_SET(detail::SetTargetOn(*c, target)); }
Tween& Tween::SetRelative(bool relative) { ZV_TWEEN_SET(c->relative = relative); }
Tween& Tween::SetAutoKill(bool autoKill) { ZV_TWEEN_SET(c->autoKill = autoKill); }
Tween& Tween::From(float v) { ZV_TWEEN_SET(c->from.kind = detail::FromValue::Float; c->from.f = v); }
Tween& Tween::From(Vector2 v) { ZV_TWEEN_SET(c->from.kind = detail::FromValue::Vec2; c->from.v2 = v); }
Tween& Tween::From(Vector3 v) { ZV_TWEEN_SET(c->from.kind = detail::FromValue::Vec3; c->from.v3 = v); }
Tween& Tween::From(Color v) { ZV_TWEEN_SET(c->from.kind = detail::FromValue::Col; c->from.c = v); }
Tween& Tween::OnStart(std::function<void()> f) { ZV_TWEEN_SET(c->onStart = std::move(f)); }
Tween& Tween::OnUpdate(std::function<void()> f) { ZV_TWEEN_SET(c->onUpdate0 = std::move(f)); }
Tween& Tween::OnUpdate(std::function<void(float)> f) { ZV_TWEEN_SET(c->onUpdate1 = std::move(f)); }
Tween& Tween::OnStepComplete(std::function<void()> f) { ZV_TWEEN_SET(c->onStep = std::move(f)); }
Tween& Tween::OnComplete(std::function<void()> f) { ZV_TWEEN_SET(c->onComplete = std::move(f)); }
#undef ZV_TWEEN_SET

void Tween::Kill(bool complete) {
    if (auto c = core()) detail::KillCore(*c, complete);
}
void Tween::Pause() {
    if (auto c = core()) c->paused = true;
}
void Tween::Play() {
    if (auto c = core()) c->paused = false;
}
void Tween::TogglePause() {
    if (auto c = core()) c->paused = !c->paused;
}
void Tween::Restart() {
    auto c = core();
    if (!c || c->killed || c->parent) return;
    if (c->started) c->Rewind();
    c->pos = 0;
    c->delayElapsed = 0;
    c->lastLoop = 0;
    c->completedLoops = 0;
    c->complete = false;
    c->paused = false;
    // started stays set, so Begin and onStart do not run again and the old start values are
    // reused. Without a delay the first state shows at once.
    if (c->started && c->delay <= 0) c->RenderLoop(0, 0);
    // A completed tween may already have been swept from the list. One still there must not be
    // added twice, or it would advance twice per frame.
    if (!c->inManager) {
        c->inManager = true;
        M().list.push_back(c);
    }
}

// ---- Sequence ------------------------------------------------------------------------

namespace {
detail::SequenceCore* SeqOf(const Sequence& s) { return static_cast<detail::SequenceCore*>(s.core().get()); }

bool Adoptable(detail::SequenceCore* seq, const std::shared_ptr<TweenCore>& child) {
    if (!seq || !child) return false;
    if (child.get() == seq || child->parent || child->started || child->killed || child->complete) {
        Log::Warning("tween: a tween that is running, finished or already in a sequence cannot be added to one");
        return false;
    }
    return true;
}
}  // namespace

Sequence& Sequence::Append(const Tween& t) {
    auto* seq = SeqOf(*this);
    auto child = t.core();
    if (!Adoptable(seq, child)) return *this;
    // Clearing inManager stops Tick from advancing the child; from now on the sequence owns and
    // places it.
    child->parent = seq;
    child->inManager = false;
    seq->Add({child, nullptr, seq->duration});
    return *this;
}
Sequence& Sequence::Join(const Tween& t) {
    auto* seq = SeqOf(*this);
    auto child = t.core();
    if (!Adoptable(seq, child)) return *this;
    child->parent = seq;
    child->inManager = false;
    seq->Add({child, nullptr, seq->lastStart});
    return *this;
}
Sequence& Sequence::Insert(float atSeconds, const Tween& t) {
    auto* seq = SeqOf(*this);
    auto child = t.core();
    if (!Adoptable(seq, child)) return *this;
    child->parent = seq;
    child->inManager = false;
    seq->Add({child, nullptr, std::max(0.0f, atSeconds)});
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // Only the end moves. lastStart stays, so a Join after the interval still lines up with the
    // previous item.
    if (auto* seq = SeqOf(*this)) seq->duration += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    if (auto* seq = SeqOf(*this)) {
        const double s = std::max(0.0f, seconds);
        for (auto& it : seq->items) it.start += s;
        seq->duration += s;
        seq->lastStart += s;
    }
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> f) {
    if (auto* seq = SeqOf(*this)) seq->Add({nullptr, std::move(f), seq->duration});
    return *this;
}
Sequence& Sequence::JoinCallback(std::function<void()> f) {
    if (auto* seq = SeqOf(*this)) {
        const double at = seq->lastStart;
        seq->Add({nullptr, std::move(f), at});
    }
    return *this;
}
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> f) {
    if (auto* seq = SeqOf(*this)) {
        const double keep = seq->lastStart;
        seq->Add({nullptr, std::move(f), std::max(0.0f, atSeconds)});
        seq->lastStart = keep;  // a callback is not a join point
    }
    return *this;
}

// ---- Factories -----------------------------------------------------------------------

Tween Tweens::Float(float from, float to, float duration, std::function<void(float)> setter) {
    return MakeValue<float>(nullptr, std::move(setter), to, duration, nullptr).From(from);
}
Tween Tweens::ToFloat(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    return MakeValue<float>(std::move(get), std::move(set), to, duration, nullptr);
}
Tween Tweens::ToVector2(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration) {
    return MakeValue<Vector2>(std::move(get), std::move(set), to, duration, nullptr);
}
Tween Tweens::ToVector3(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration) {
    return MakeValue<Vector3>(std::move(get), std::move(set), to, duration, nullptr);
}
Tween Tweens::ToColor(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
    return MakeValue<Color>(std::move(get), std::move(set), to, duration, nullptr);
}
Tween Tweens::ToColor(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                      float duration) {
    return MakeValue<Color>(std::move(get), std::move(set), to, duration, target);
}
Tween Tweens::Delay(float duration) {
    auto c = detail::Make<detail::EmptyCore>(duration);
    c->ease = Ease::Linear;
    return Tween(c);
}

// Each setter call reads the current vector and replaces one component, so tweens on different
// axes of the same Transform can run side by side.
#define ZV_AXIS_TWEEN(Name, Getter, Setter, axis)                 \
    Tween Tweens::Name(Transform* t, float to, float duration) {  \
        return MakeValue<float>([t] { return t->Getter().axis; }, \
                                [t](float v) {                    \
                                    Vector3 p = t->Getter();      \
                                    p.axis = v;                   \
                                    t->Setter(p);                 \
                                },                                \
                                to, duration, t);                 \
    }
ZV_AXIS_TWEEN(MoveX, position, SetPosition, x)
ZV_AXIS_TWEEN(MoveY, position, SetPosition, y)
ZV_AXIS_TWEEN(MoveZ, position, SetPosition, z)
ZV_AXIS_TWEEN(LocalMoveX, localPosition, SetLocalPosition, x)
ZV_AXIS_TWEEN(LocalMoveY, localPosition, SetLocalPosition, y)
ZV_AXIS_TWEEN(LocalMoveZ, localPosition, SetLocalPosition, z)
#undef ZV_AXIS_TWEEN

Tween Tweens::Move(Transform* t, Vector3 to, float duration) {
    return MakeValue<Vector3>([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, to, duration, t);
}
Tween Tweens::LocalMove(Transform* t, Vector3 to, float duration) {
    return MakeValue<Vector3>([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, to,
                              duration, t);
}
Tween Tweens::Rotate(Transform* t, Vector3 euler, float duration) {
    Tween tw = MakeValue<Vector3>([t] { return t->eulerAngles(); }, [t](Vector3 v) { t->SetEulerAngles(v); }, euler,
                                  duration, t);
    // MakeValue<Vector3> has just built this core as a ValueCore<Vector3>, so the cast fits. Begin
    // reads the flag later, at the first render.
    static_cast<detail::ValueCore<Vector3>*>(tw.core().get())->shortAngles = true;
    return tw;
}
Tween Tweens::LocalRotate(Transform* t, Vector3 euler, float duration) {
    Tween tw = MakeValue<Vector3>([t] { return t->localEulerAngles(); }, [t](Vector3 v) { t->SetLocalEulerAngles(v); },
                                  euler, duration, t);
    static_cast<detail::ValueCore<Vector3>*>(tw.core().get())->shortAngles = true;
    return tw;
}
Tween Tweens::Scale(Transform* t, Vector3 to, float duration) {
    return MakeValue<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, duration,
                              t);
}
Tween Tweens::Scale(Transform* t, float to, float duration) { return Scale(t, Vector3{to, to, to}, duration); }
Tween Tweens::AnchorPos(RectTransform* t, Vector2 to, float duration) {
    return MakeValue<Vector2>([t] { return t->anchoredPosition(); }, [t](Vector2 v) { t->SetAnchoredPosition(v); }, to,
                              duration, t);
}
Tween Tweens::AnchorPosX(RectTransform* t, float to, float duration) {
    return MakeValue<float>([t] { return t->anchoredPosition().x; },
                            [t](float v) {
                                t->SetAnchoredPosition({v, t->anchoredPosition().y});
                            },
                            to, duration, t);
}
Tween Tweens::AnchorPosY(RectTransform* t, float to, float duration) {
    return MakeValue<float>([t] { return t->anchoredPosition().y; },
                            [t](float v) {
                                t->SetAnchoredPosition({t->anchoredPosition().x, v});
                            },
                            to, duration, t);
}

Tween Tweens::ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato, float randomness,
                            bool snapping, bool fadeOut) {
    return MakeShake(
        t, duration, strength, vibrato, randomness, snapping, fadeOut, [t] { return t->localPosition(); },
        [t](Vector3 v) { t->SetLocalPosition(v); });
}
Tween Tweens::ShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness, bool snapping,
                            bool fadeOut) {
    const bool flat = dynamic_cast<RectTransform*>(t) != nullptr;
    return ShakePosition(t, duration, Vector3{strength, strength, flat ? 0.0f : strength}, vibrato, randomness,
                         snapping, fadeOut);
}
Tween Tweens::ShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato, float randomness,
                            bool fadeOut) {
    return MakeShake(
        t, duration, strength, vibrato, randomness, false, fadeOut, [t] { return ShortEuler(t->localEulerAngles()); },
        [t](Vector3 v) { t->SetLocalEulerAngles(v); });
}
Tween Tweens::ShakeScale(Transform* t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    return MakeShake(
        t, duration, strength, vibrato, randomness, false, fadeOut, [t] { return t->localScale(); },
        [t](Vector3 v) { t->SetLocalScale(v); });
}
Tween Tweens::ShakeAnchorPos(RectTransform* t, float duration, Vector2 strength, int vibrato, float randomness,
                             bool snapping, bool fadeOut) {
    return MakeShake(
        t, duration, Vector3{strength.x, strength.y, 0}, vibrato, randomness, snapping, fadeOut,
        [t] {
            const Vector2 a = t->anchoredPosition();
            return Vector3{a.x, a.y, 0};
        },
        [t](Vector3 v) {
            t->SetAnchoredPosition({v.x, v.y});
        });
}

Sequence Tweens::NewSequence() {
    // The length starts at 0 and grows with the items. A sequence still empty at its first Advance
    // takes the instant path and completes.
    auto c = detail::Make<detail::SequenceCore>(0);
    c->ease = Ease::Linear;
    return Sequence(c);
}

// ---- Management ----------------------------------------------------------------------

namespace {
template <class F>
int ForTopLevel(F&& f) {
    int n = 0;
    // The copied pointers also keep the cores alive while f runs. Flags are tested at each core's
    // turn, since an earlier callback may have killed it or put it into a sequence.
    auto snapshot = M().list;  // callbacks of completing tweens may add more
    for (auto& c : snapshot)
        if (c->inManager && !c->killed && !c->complete) n += f(*c) ? 1 : 0;
    return n;
}
}  // namespace

int Tweens::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    return ForTopLevel([&](TweenCore& c) {
        bool hit = false;
        if (c.Matches(target)) {
            detail::KillCore(c, complete);
            return true;
        }
        // Stop the parts of sequences that move this target too.
        std::function<void(TweenCore&)> visit = [&](TweenCore& child) {
            if (!child.killed && child.Matches(target)) {
                // A part is only marked, not completed, even when complete is true. GotoChild then
                // skips it, while the sequence keeps its length and the other parts go on.
                child.killed = true;
                hit = true;
            }
            child.ForEachChild(visit);
        };
        if (dynamic_cast<detail::SequenceCore*>(&c)) {
            for (auto& it : static_cast<detail::SequenceCore&>(c).items)
                if (it.tween) visit(*it.tween);
        }
        return hit;
    });
}

int Tweens::KillId(std::string_view id, bool complete) {
    return ForTopLevel([&](TweenCore& c) {
        if (c.id != id) return false;
        detail::KillCore(c, complete);
        return true;
    });
}

int Tweens::KillAll(bool complete) {
    return ForTopLevel([&](TweenCore& c) {
        detail::KillCore(c, complete);
        return true;
    });
}

int Tweens::PauseTarget(const Object* target) {
    return ForTopLevel([&](TweenCore& c) {
        if (!c.Matches(target)) return false;
        c.paused = true;
        return true;
    });
}

int Tweens::PlayTarget(const Object* target) {
    return ForTopLevel([&](TweenCore& c) {
        if (!c.Matches(target)) return false;
        c.paused = false;
        return true;
    });
}

bool Tweens::IsTweening(const Object* target) {
    // A core taken over by a sequence can stay in the list until the next sweep, so inManager is
    // tested too. Parts of sequences are therefore not reported.
    for (auto& c : M().list)
        if (c->inManager && !c->killed && !c->complete && c->Matches(target)) return true;
    return false;
}

int Tweens::ActiveCount() {
    int n = 0;
    for (auto& c : M().list)
        if (c->inManager && !c->killed && !c->complete) ++n;
    return n;
}

void Tweens::SetGlobalTimeScale(float s) { M().globalScale = std::max(0.0f, s); }
float Tweens::GlobalTimeScale() { return M().globalScale; }

void Tweens::Install() { FrameLoop::AddSubsystem(&System(), 100); }

void Tweens::Tick(float deltaTime, float unscaledDeltaTime) {
    auto& m = M();
    // A callback that calls Tick must not advance tweens twice or sweep the list under the running
    // loop.
    if (m.ticking) return;
    m.ticking = true;
    const std::int64_t frame = Time::frameCount();
    // Tweens added by callbacks land behind n and wait for the next Tick. The list may reallocate
    // meanwhile, so it is indexed afresh; the raw pointer stays good because nothing is erased
    // before the loop ends.
    const size_t n = m.list.size();
    for (size_t i = 0; i < n; ++i) {
        TweenCore* c = m.list[i].get();
        if (!c->inManager || c->killed || c->complete || c->paused || c->bornFrame >= frame) continue;
        if (c->TargetGone()) {
            c->killed = true;
            continue;
        }
        const double dt = static_cast<double>(c->timeMode == TweenTime::Game ? deltaTime : unscaledDeltaTime) *
                          c->speed * m.globalScale;
        try {
            c->Advance(dt);
        } catch (const std::exception& e) {
            Log::Error(std::string("tween: a callback failed: ") + e.what());
            c->killed = true;
        }
    }
    m.ticking = false;
    std::erase_if(m.list, [](const std::shared_ptr<TweenCore>& c) {
        const bool drop = !c->inManager || c->killed || (c->complete && c->autoKill);
        if (drop) {
            // A core with a parent is only leaving the list; its sequence still needs its
            // callbacks.
            if (c->parent == nullptr) c->ReleaseCallbacks();
            c->inManager = false;
        }
        return drop;
    });
}

void Tweens::Reset() {
    auto& m = M();
    for (auto& c : m.list) c->killed = true;
    // When a callback calls this, Tick is still walking the list, so the cores are only marked and
    // Tick's own sweep releases them.
    if (!m.ticking) {
        for (auto& c : m.list) {
            c->inManager = false;
            if (c->parent == nullptr) c->ReleaseCallbacks();
        }
        m.list.clear();
    }
    m.globalScale = 1;
    m.shakeCounter = 0;
}

}  // namespace engine
