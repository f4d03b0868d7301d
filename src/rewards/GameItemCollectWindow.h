/*
 * Declares the window that flies collected items to their buttons on the game screen.
 */
#pragma once
// PLACEHOLDER
#include "ui/BaseWindow.h"

class GameItemCollectWindow : public BaseWindow {
    BP_TYPE(GameItemCollectWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_item_collect_window";
    void OnShow(const Payload::Array& param) override;
};
