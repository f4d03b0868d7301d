#pragma once
// A spinner shown while waiting for the network, with a touch blocker. A reply that never comes
// must not hold the player: after `timeoutSeconds` of real time the spinner hides itself and
// tells its owner through `onTimeout`.
#include <functional>

#include "ui/ViewComponent.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

class NetworkWaiting : public ViewComponent {
    BP_TYPE(NetworkWaiting)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/WaitNetwork";
    engine::RectTransform* loadIcon = nullptr;
    engine::GameObject* maskNode = nullptr;

    void Awake() override;
    void Start() override;
    void SetMask(bool flag);

    float timeoutSeconds = 15;
    std::function<void()> onTimeout;
    void OnEnable() override;
    void Update() override;

  private:
    double _since = 0;  // wall-clock seconds (engine::WallClock::Elapsed) when it showed
};
