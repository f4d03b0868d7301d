#pragma once
// A floating text: it pops in, rises and fades, showing the points of a move. The label sits on a
// backdrop of its own ("body", with its canvas group), so it reads over tiles of any colour; the two
// move, grow and fade as one.
#include <string>

#include "engine/Math.h"
#include "engine/tween/Sequence.h"
#include "ui/ViewComponent.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace engine

class FlyText : public ViewComponent {
    BP_TYPE(FlyText)
  public:
    engine::Text* text = nullptr;
    engine::RectTransform* rectTransform_ = nullptr;
    engine::RectTransform* body = nullptr;  // the label and its backdrop
    engine::CanvasGroup* bodyGroup = nullptr;

    void Awake() override;
    // At the end the object is deactivated when `dontDestory` is set, otherwise destroyed.
    void ShowAt(const std::string& str, engine::Vector3 pos, bool dontDestory);

  private:
    static constexpr float kScreenMargin = 8;
    engine::SequencePtr _seq;
};
