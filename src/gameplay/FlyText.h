#pragma once
// A floating text: it pops in, rises and fades, showing the points of a move.
#include <string>

#include "engine/Math.h"
#include "engine/tween/Sequence.h"
#include "ui/ViewComponent.h"

namespace engine {
class Text;
}

class FlyText : public ViewComponent {
    BP_TYPE(FlyText)
  public:
    engine::Text* text = nullptr;
    engine::RectTransform* rectTransform_ = nullptr;

    void Awake() override;
    // At the end the object is deactivated when `dontDestory` is set, otherwise destroyed.
    void ShowAt(const std::string& str, engine::Vector3 pos, bool dontDestory);

  private:
    engine::SequencePtr _seq;
};
