#pragma once
// The withdrawal records the server logged, newest first, in a recycling list.
#include "engine/ui/LoopVerticalScrollRect.h"
#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class RedPaperHwListWindow : public BaseWindow {
    BP_TYPE(RedPaperHwListWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/redbag_hw/Redbaghw_list";

    engine::LoopVerticalScrollRect* verticalScrollRect = nullptr;
    engine::GameObject* emptyText = nullptr;  // shown while there is no record

    void Awake() override;
    void OnShow(const Payload::Array& param) override;
    // The model's records changed: the rows follow.
    void Refill(const Payload& payload = {});
    void OnClickCloseBtn() { Close(); }
    void OnClose() override;
};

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
