#pragma once
// Placeholder until animators land.
namespace engine {
class AnimatorSystem {
  public:
    void Update(float /*dt*/, float /*unscaledDt*/) {}
};
}  // namespace engine
