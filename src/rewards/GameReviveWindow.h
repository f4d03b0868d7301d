#pragma once
// PLACEHOLDER
#include "ui/BaseWindow.h"

class GameReviveWindow : public BaseWindow {
    BP_TYPE(GameReviveWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_revive_window";
    void OnShow(const Payload::Array& param) override;
};
