#pragma once
// For notched screens: records its rectangle when created and changes nothing (no screen here has
// a notch to keep clear of).
#include "engine/Component.h"

namespace engine {
class RectTransform;
}

class IphoneXRect : public engine::Component {
    BP_TYPE(IphoneXRect)
  public:
    float topOffset = 55;
    float bottomOffset = 15;
    void Awake() override;

    engine::RectTransform* rectTransform_ = nullptr;
};
