#pragma once
// How to play: a static page with a close button, opened from the settings window.
#include "ui/BaseWindow.h"

class HelpWindow : public BaseWindow {
    BP_TYPE(HelpWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/help_window";
    void OnClickCloseBtn() { Close(); }
};
