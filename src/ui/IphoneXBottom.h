#pragma once
// For notched screens: records its rectangle and anchored position when created and changes
// nothing (no screen here has a notch to keep clear of).
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class RectTransform;
}

class IphoneXBottom : public engine::Component {
    BP_TYPE(IphoneXBottom)
  public:
    float offset = 36;
    void Awake() override;

    engine::RectTransform* rectTransform_ = nullptr;
    engine::Vector2 anchoredPosition_;
};
