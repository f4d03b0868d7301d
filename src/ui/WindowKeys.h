#pragma once
// Every window's buttons by keys: in the topmost window that takes input, Tab, Down or Right move
// the focus to the next button (top to bottom, left to right), Up or Left to the one before, and
// Enter or Space press the focused one as a click would. A game controller does the same with the
// d-pad and A, and B presses the window's close button. The focused button stands a little larger.
#include "engine/Object.h"

class BaseWindow;
namespace engine {
class Button;
}

class WindowKeys {
  public:
    // Called by each shown window every frame; only the topmost one that takes input answers.
    static void Handle(BaseWindow& window);
    // The focused button, or null.
    static engine::Button* focused();
    static constexpr float kFocusScale = 1.08f;
    static constexpr const char* kCloseButton = "closeBtn";

  private:
    static void Focus(engine::Button* button);
};
