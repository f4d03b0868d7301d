#pragma once
// Advances every active and enabled Animator once per frame, in the tweens-and-animators phase, after the
// tweens. Animators register themselves when they become active and enabled and leave when they stop;
// one that starts during an update first moves on the next.
#include <vector>

#include "engine/Object.h"

namespace engine {

class Animator;

class AnimatorSystem {
  public:
    // dt is game time (already time-scaled); unscaledDt real time, for animators that ask for it.
    void Update(float dt, float unscaledDt);
    void Register(Animator* animator);
    void Unregister(Animator* animator);
    int count() const;  // registered animators

  private:
    std::vector<Ref<Animator>> animators_;
    bool updating_ = false;
};

}  // namespace engine
