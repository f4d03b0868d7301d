#pragma once
// The double-the-gift window. It opens only when a rewarded ad can be shown; until the ad SDK bridge exists
// it grants the single reward at once and closes.
#include "ui/BaseWindow.h"

class GameRewardWindow : public BaseWindow {
    BP_TYPE(GameRewardWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_reward_window";
    // Nothing to show yet: no animation and no touch blocker, and it closes as soon as it is shown.
    GameRewardWindow() {
        windowAnimation = WindowAnimation::None;
        touchMode = TouchMode::None;
    }
    void OnShow(const Payload::Array& param) override;
    void OnShowFinish() override { Close(); }
};
