#pragma once
// Easing curves: map the elapsed fraction of a tween (0..1) to the interpolation factor.
// The "back" curves overshoot (the factor leaves 0..1 on the way), the others stay inside.
#include <functional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// A custom curve; takes precedence over the named ease when set on a tween.
using EaseFunction = std::function<float(float)>;

// The factor for fraction t (t is clamped to 0..1 first).
float EvaluateEase(Ease ease, float t);
// "OutBack" -> Ease::OutBack; false for an unknown name.
bool EaseFromName(std::string_view name, Ease& out);

}  // namespace engine
