/*
 * Turns elapsed time into a value between two vectors, computed afresh from the start value so
 * that rounding errors do not add up.
 */
#include "engine/tween/Tweener.h"

#include <algorithm>

namespace engine {

Tweener::Tweener(Object* target, Getter get, Setter set, Vector3 end, float duration)
    : get_(std::move(get)), set_(std::move(set)), end_(end) {
    duration_ = std::max(0.0f, duration);
    Bind(target);
}

Tweener& Tweener::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    ease_ = ease;
    overshoot_ = overshootOrAmplitude;
    period_ = period;
    return *this;
}

void Tweener::Begin() {
    if (get_) start_ = get_();
}

void Tweener::Render(double /*previous*/, double elapsed, bool /*inner*/) {
    if (!set_) return;
    LoopPoint at = Locate(elapsed);
    double t = at.t;
    // Mirrored before the ease, so the way back retraces the same curve.
    if (loopType_ == LoopType::Yoyo && at.loop % 2 == 1) t = 1 - t;
    Vector3 change = end_ - start_;
    Vector3 from = start_;
    // Going from 0 to 10, loop 2 runs from 20 to 30.
    if (loopType_ == LoopType::Incremental) from = from + change * static_cast<float>(at.loop);
    set_(from + change * EvaluateEase(ease_, static_cast<float>(t), overshoot_, period_));
}

}  // namespace engine
