#pragma once
// Placeholder until the tween library lands.
namespace engine {
class TweenManager {
  public:
    void Update(float /*dt*/, float /*unscaledDt*/) {}
    int KillAll(bool /*complete*/ = false) { return 0; }
};
}  // namespace engine
