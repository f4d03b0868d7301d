/*
 * Computes each easing curve directly from the progress, keeping nothing between calls. The simple
 * curves are written out in the switch, while bounce and elastic have helpers because they branch.
 * Progress is not clamped in general, so callers should keep it within 0 to 1.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;

float OutBounce(float t) {
    // k is d squared, so the first arc reaches 1 at t = 1 / d. The later arcs are the same
    // parabola, shifted to dip less each time: t = 0.5 falls in the second and gives 0.765625.
    constexpr float k = 7.5625f, d = 2.75f;
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

float OutElastic(float t, float amplitude, float period) {
    // The ends are returned exactly, because at t = 1 the decaying wave still has 1/1024 of its
    // amplitude.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (period <= 0) period = 0.3f;
    float shift;
    if (amplitude < 1) {
        amplitude = 1;
        shift = period / 4;
    } else {
        // This shift makes the wave start at -1, so the curve starts at 0; asin needs an amplitude
        // of at least 1.
        shift = period / (2 * kPi) * std::asin(1 / amplitude);
    }
    return amplitude * std::pow(2.0f, -10 * t) * std::sin((t - shift) * (2 * kPi) / period) + 1;
}
}  // namespace

float EvaluateEase(Ease ease, float t, float s, float period) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * (u * u * u + 2);
        }
        case Ease::OutCirc: {
            float u = t - 1;
            return std::sqrt(std::fmax(0.0f, 1 - u * u));
        }
        case Ease::OutElastic:
            return OutElastic(t, s, period);
        case Ease::InBack:
            // With a positive s the result is negative until t passes s / (s + 1), about 0.63 for
            // the default.
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::OutBounce:
            return OutBounce(t);
    }
    return t;
}

}  // namespace engine
