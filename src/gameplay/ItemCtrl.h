#pragma once
#include "engine/Component.h"

namespace engine {
class Text;
}

// An "x" + count label used by the item windows.
class ItemCtrl : public engine::Component {
    BP_TYPE(ItemCtrl)
  public:
    engine::Text* countText = nullptr;
    void Awake() override;
    void SetCount(int count);
};
