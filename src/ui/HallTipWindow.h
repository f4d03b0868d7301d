#pragma once
// The floating tip: a short text that rises and fades, telling the player that no ad is available
// and similar short messages.
#include <vector>

#include "engine/tween/Sequence.h"
#include "ui/BaseWindow.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class HallTipWindow : public BaseWindow {
    BP_TYPE(HallTipWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/hall_tips_window";
    engine::Text* tip = nullptr;               // the label
    engine::RectTransform* tipRoot = nullptr;  // what rises and fades: the label, or its backdrop
    engine::SequencePtr action;
    std::vector<engine::TweenPtr> seqs;

    void Awake() override;
    // param: text [, local position (Vector3)].
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;
};
