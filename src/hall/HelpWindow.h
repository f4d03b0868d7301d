#pragma once
// How to play, opened from the settings window: a static page with a close button, and the default
// keys and pad buttons read from the table the board uses, so the page cannot go out of date.
#include <string>

#include "ui/BaseWindow.h"

class HelpWindow : public BaseWindow {
    BP_TYPE(HelpWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/help_window";
    void OnShow(const Payload::Array& param) override;
    void OnClickCloseBtn() { Close(); }
    // "First piece: 1 · ... · Place: Enter / Space (A) · ..."
    static std::string DefaultKeysText();
};
