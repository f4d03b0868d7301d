#pragma once
// PLACEHOLDER
#include "ui/BaseWindow.h"

class GameFinishWindow : public BaseWindow {
    BP_TYPE(GameFinishWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_finish_window";
    void OnShow(const Payload::Array& param) override;
};
