#pragma once
// A tween of one value (a float, a 2- or 3-vector; a float uses x only). The start value is read through
// `get` when the tween starts, after its delay, as DOTween does for "to" tweens; every step writes
// start + (end - start) * ease(t) through `set`. With a target, get and set run only while it lives.
#include <functional>
#include <memory>

#include "engine/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

class Tweener final : public Tween {
  public:
    using Getter = std::function<Vector3()>;
    using Setter = std::function<void(Vector3)>;

    Tweener(Object* target, Getter get, Setter set, Vector3 end, float duration);

    // OutQuad unless set, as in DOTween. See EvaluateEase for the two parameters.
    Tweener& SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot, float period = 0);
    Ease ease() const { return ease_; }
    Vector3 startValue() const { return start_; }
    Vector3 endValue() const { return end_; }

  private:
    void Begin() override;
    void Render(double previous, double elapsed, bool inner) override;

    Getter get_;
    Setter set_;
    Vector3 start_;
    Vector3 end_;
    Ease ease_ = Ease::OutQuad;
    float overshoot_ = kDefaultOvershoot;
    float period_ = 0;
};

using TweenerPtr = std::shared_ptr<Tweener>;

}  // namespace engine
