#pragma once
// A row of the withdrawal records.
#include <string>

#include "engine/ui/LoopVerticalScrollRect.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// One row: date and time, the account and its platform's logo, the amount or "pending".
class RedPaperHwListItem : public engine::Component, public engine::IScrollCell {
    BP_TYPE(RedPaperHwListItem)
  public:
    engine::Text* dateText = nullptr;
    engine::Text* emailText = nullptr;
    engine::Text* desText = nullptr;
    engine::GameObject* ppLogo = nullptr;
    engine::GameObject* amLogo = nullptr;
    std::string claimWord;  // "RBag_claim_cont", kept but not shown

    void Awake() override;
    void ScrollCell(int index) override;
};
