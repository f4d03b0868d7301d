#pragma once
// The cash-reward window. No level carries a cash reward until the cash model exists; should it open, it
// closes at once and lets the gift bar go on.
#include "ui/BaseWindow.h"

class RedPaperHwOpenWindow : public BaseWindow {
    BP_TYPE(RedPaperHwOpenWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/redbag_hw/Redbaghw_open";
    // Nothing to show yet: no animation and no touch blocker, and it closes as soon as it is shown.
    RedPaperHwOpenWindow() {
        windowAnimation = WindowAnimation::None;
        touchMode = TouchMode::None;
    }
    void OnShow(const Payload::Array& param) override;
    void OnShowFinish() override { Close(); }
};
