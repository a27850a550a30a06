#pragma once
// Tweens: values that change over time, updated once per frame by the tween subsystem
// (after the components' Update, before their LateUpdate).
//
//   Tween t = Tweens::MoveZ(ball, 12.5f, 0.4f).SetEase(Ease::Linear).OnComplete([] { ... });
//   Sequence s = Tweens::NewSequence();
//   s.Append(Tweens::LocalMoveY(tr, 1, 0.2f)).Join(Tweens::Scale(tr, 1.2f, 0.2f))
//    .AppendInterval(0.1f).AppendCallback([] { ... }).SetLoops(-1, LoopType::Yoyo);
//
// Timing rules (all deterministic under the headless fixed step):
//   - a tween starts counting in the frame after the one it was created in, so its elapsed
//     time is the game time since its creation; the start value of a "from where it is"
//     tween is read when it first runs (after its delay; in a sequence, when reached);
//   - each frame it advances by the frame's delta (game time: Time::deltaTime, which
//     follows Time::timeScale; unscaled: Time::unscaledDeltaTime) times its own speed times
//     the global tween speed (Tweens::SetGlobalTimeScale);
//   - a tween with a target (every transform tween has one) stops by itself, without
//     completing, once the target is destroyed;
//   - a killed tween never fires OnComplete (unless killed with complete = true);
//   - loops: n > 0 plays n times, -1 forever; Restart jumps back to the start, Yoyo plays
//     back and forth; the delay is waited once, before the first loop.
//
// Handles are weak: a handle to a finished or killed tween stays safe to use and reports
// IsActive() == false. A sequence owns the tweens added to it; they run on its timeline
// only (their own speed and time mode are ignored there, their delay and loops count).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;
class Transform;
class RectTransform;

namespace detail {
struct TweenCore;
}

enum class LoopType { Restart, Yoyo };
enum class TweenTime { Game, Unscaled };

class Tween {
public:
    Tween() = default;
    explicit Tween(const std::shared_ptr<detail::TweenCore>& core) : core_(core) {}

    // Refers to a tween that still exists (possibly finished, when auto-kill is off).
    bool IsValid() const { return !core_.expired(); }
    // Not killed and not complete.
    bool IsActive() const;
    bool IsPlaying() const;  // active and not paused
    bool IsComplete() const;
    explicit operator bool() const { return IsActive(); }
    bool operator==(const Tween& o) const { return core() == o.core(); }

    float Duration(bool includeLoops = true) const;  // without the delay; -1 for infinite loops
    float Elapsed(bool includeLoops = true) const;   // without the delay
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const;
    float Speed() const;
    const std::string& Id() const;

    // Configuration; every call returns the handle for chaining and does nothing on an
    // empty handle.
    Tween& SetEase(Ease ease);
    Tween& SetEase(EaseFunction curve);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetSpeed(float timeScale);  // own speed factor, multiplies with the global one
    Tween& SetTimeMode(TweenTime mode);
    Tween& SetUnscaled(bool unscaled = true) { return SetTimeMode(unscaled ? TweenTime::Unscaled : TweenTime::Game); }
    Tween& SetId(std::string id);
    Tween& SetTarget(Object* target);
    Tween& SetRelative(bool relative = true);  // end value = start value + given value
    Tween& SetAutoKill(bool autoKill);         // false: stays (complete) so Restart works
    // Explicit start values (instead of the value found when the tween starts).
    Tween& From(float v);
    Tween& From(Vector2 v);
    Tween& From(Vector3 v);
    Tween& From(Color v);

    Tween& OnStart(std::function<void()> f);
    Tween& OnUpdate(std::function<void()> f);
    // Receives the elapsed fraction (0..1 over all loops; of the current loop when infinite).
    Tween& OnUpdate(std::function<void(float)> f);
    Tween& OnStepComplete(std::function<void()> f);
    Tween& OnComplete(std::function<void()> f);

    // Control.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();
    void TogglePause();
    // From the beginning again (the delay included); also revives a finished tween that
    // was kept with SetAutoKill(false).
    void Restart();

    std::shared_ptr<detail::TweenCore> core() const { return core_.lock(); }

protected:
    std::weak_ptr<detail::TweenCore> core_;
};

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(const std::shared_ptr<detail::TweenCore>& core) : Tween(core) {}

    // Adds at the end of the timeline.
    Sequence& Append(const Tween& t);
    // Adds at the start time of the tween appended, joined or inserted last.
    Sequence& Join(const Tween& t);
    // Adds at an absolute time of the timeline.
    Sequence& Insert(float atSeconds, const Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> f);
    Sequence& JoinCallback(std::function<void()> f);
    Sequence& InsertCallback(float atSeconds, std::function<void()> f);
};

class Tweens {
public:
    // Value tweens.
    static Tween Float(float from, float to, float duration, std::function<void(float)> setter);
    static Tween ToFloat(std::function<float()> get, std::function<void(float)> set, float to, float duration);
    static Tween ToVector2(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration);
    static Tween ToVector3(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration);
    static Tween ToColor(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
    // Does nothing for `duration` seconds (a delay that fires OnComplete).
    static Tween Delay(float duration);

    // Transform tweens (the transform is the target).
    static Tween Move(Transform* t, Vector3 to, float duration);
    static Tween MoveX(Transform* t, float to, float duration);
    static Tween MoveY(Transform* t, float to, float duration);
    static Tween MoveZ(Transform* t, float to, float duration);
    static Tween LocalMove(Transform* t, Vector3 to, float duration);
    static Tween LocalMoveX(Transform* t, float to, float duration);
    static Tween LocalMoveY(Transform* t, float to, float duration);
    static Tween LocalMoveZ(Transform* t, float to, float duration);
    // Euler angles in degrees; each axis takes the short way from the start value.
    static Tween Rotate(Transform* t, Vector3 euler, float duration);
    static Tween LocalRotate(Transform* t, Vector3 euler, float duration);
    static Tween Scale(Transform* t, Vector3 to, float duration);
    static Tween Scale(Transform* t, float to, float duration);
    static Tween AnchorPos(RectTransform* t, Vector2 to, float duration);
    static Tween AnchorPosX(RectTransform* t, float to, float duration);
    static Tween AnchorPosY(RectTransform* t, float to, float duration);

    // Colour and fade of any object with a colour (a `color` field, or color() and
    // SetColor(Color)): images, texts; fades also take an `alpha` field or alpha() and
    // SetAlpha(float) (canvas groups). The object is the target.
    static Tween ToColor(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                         float duration);
    template <class T>
    static Tween ColorTo(T* target, Color to, float duration) {
        return ToColor(
            target, [target] { return GetColorOf(target); }, [target](Color c) { SetColorOf(target, c); }, to,
            duration);
    }
    template <class T>
    static Tween FadeTo(T* target, float alpha, float duration) {
        if constexpr (requires(T * x) {
                          x->SetAlpha(0.0f);
                          x->alpha();
                      }) {
            return ToFloat([target] { return target->alpha(); }, [target](float a) { target->SetAlpha(a); }, alpha,
                           duration)
                .SetTarget(target);
        } else if constexpr (requires(T * x) { x->alpha = 0.0f; }) {
            return ToFloat([target] { return static_cast<float>(target->alpha); },
                           [target](float a) { target->alpha = a; }, alpha, duration)
                .SetTarget(target);
        } else {
            return ToFloat([target] { return GetColorOf(target).a; },
                           [target](float a) {
                               Color c = GetColorOf(target);
                               c.a = a;
                               SetColorOf(target, c);
                           },
                           alpha, duration)
                .SetTarget(target);
        }
    }

    // Shakes around the value found at the start; `vibrato` shakes per second, `randomness`
    // in degrees (0: straight back and forth), `fadeOut` shrinks the shakes towards the end.
    // The value comes back to the start value when the shake completes.
    static Tween ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                               bool snapping = false, bool fadeOut = true);
    // A number as strength shakes x and y (and z, except on UI rectangles).
    static Tween ShakePosition(Transform* t, float duration, float strength, int vibrato = 10, float randomness = 90,
                               bool snapping = false, bool fadeOut = true);
    static Tween ShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                               bool fadeOut = true);
    static Tween ShakeScale(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                            bool fadeOut = true);
    static Tween ShakeAnchorPos(RectTransform* t, float duration, Vector2 strength, int vibrato = 10,
                                float randomness = 90, bool snapping = false, bool fadeOut = true);

    static Sequence NewSequence();

    // Management. Kill functions return how many tweens they stopped. A transform or game
    // object as target also matches tweens on the other components of the same object.
    static int KillTarget(const Object* target, bool complete = false);
    static int KillId(std::string_view id, bool complete = false);
    static int KillAll(bool complete = false);
    static int PauseTarget(const Object* target);
    static int PlayTarget(const Object* target);
    static bool IsTweening(const Object* target);
    static int ActiveCount();  // running top-level tweens and sequences

    static void SetGlobalTimeScale(float s);
    static float GlobalTimeScale();

    // Adds the tween subsystem (tweens and timers) to the frame loop. Idempotent.
    static void Install();
    // Advances every tween: the frame loop's subsystem calls this once per frame.
    static void Tick(float deltaTime, float unscaledDeltaTime);
    // Drops every tween without callbacks and restores the global speed (tests, shutdown).
    static void Reset();

private:
    template <class T>
    static Color GetColorOf(T* t) {
        if constexpr (requires(T * x) { x->SetColor(Color{}); })
            return t->color();
        else
            return t->color;
    }
    template <class T>
    static void SetColorOf(T* t, Color c) {
        if constexpr (requires(T * x) { x->SetColor(Color{}); })
            t->SetColor(c);
        else
            t->color = c;
    }
};

}  // namespace engine
