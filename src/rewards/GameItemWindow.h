#pragma once
// The item-for-an-ad window. It opens only when a rewarded ad can be shown, which needs the ad SDK bridge;
// until then it closes at once.
#include "ui/BaseWindow.h"

class GameItemWindow : public BaseWindow {
    BP_TYPE(GameItemWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_item_window";
    // Nothing to show yet: no animation and no touch blocker, and it closes as soon as it is shown.
    GameItemWindow() {
        windowAnimation = WindowAnimation::None;
        touchMode = TouchMode::None;
    }
    void OnShow(const Payload::Array& param) override;
    void OnShowFinish() override { Close(); }
};
