#pragma once
// A spinner shown while waiting for the network, with a touch blocker.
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
};
