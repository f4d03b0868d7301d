#pragma once
// Scales a background rectangle, keeping its shape, so that it covers the screen: by the height on
// screens taller than 9:16, by the width otherwise. Again on the frame the window changes shape.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ProcessState.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

class BgSizer : public engine::Component {
    BP_TYPE(BgSizer)
  public:
    void Start() override;
    void LateUpdate() override;

    // Whether the classification has run (once per process, or per shape on the desktop).
    static inline engine::ProcessWide<bool> _isPrepare = false;

  private:
    void Fit();

    engine::Ref<engine::Camera> _mainCamera;
    engine::RectTransform* _rectTransform = nullptr;
    engine::Vector2 size_;  // the size the template gave
    uint64_t fittedFor_ = 0;
    static inline engine::ProcessWide<double> preparedAspect_ = 0;
};
