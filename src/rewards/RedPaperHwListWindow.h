#pragma once
// The withdrawal records the server logged, newest first, in a recycling list.
#include "engine/ui/LoopVerticalScrollRect.h"
#include "rewards/RedPaperHwListItem.h"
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
