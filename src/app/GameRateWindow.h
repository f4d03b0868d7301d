#pragma once
// The rating prompt offered after a cash reward: rate opens the game's store page and stays, refuse
// and close leave. However it closes, the gift progress it paused resumes.
#include "ui/BaseWindow.h"

class GameRateWindow : public BaseWindow {
    BP_TYPE(GameRateWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_rate_window";
    static constexpr const char* windowName = "rate";

    void OnShow(const Payload::Array& param) override;
    void Close() override;

    void OnClickRateBtn();
    void OnClickRefuseBtn();
    void OnClickCloseBtn();

    // The game's page in the app store, in the system browser.
    static bool OpenStorePage();
};
