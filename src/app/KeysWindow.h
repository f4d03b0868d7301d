#pragma once
// The keys of the board, opened from the settings: one row per action with its key(s) and its fixed
// pad button. Picking a row (click, or Enter / A on the focused row) waits for a key: the key pressed
// becomes the action's (a key another action had is swapped, see KeyBindings), Escape or the pad's B
// cancels. Defaults puts every key back. Changes are stored at once.
#include <string>
#include <vector>

#include "ui/BaseWindow.h"

namespace engine {
class Text;
}

class KeysWindow : public BaseWindow {
    BP_TYPE(KeysWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/keys_window";

    void Awake() override;
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;
    void Update() override;

    void OnClickRow(int action);
    void OnClickDefaultsBtn();
    void OnClickCloseBtn() { Close(); }

    // The action waiting for a key, or -1.
    int waiting() const { return waiting_; }
    // What the row of `action` shows now.
    std::string RowText(int action) const;
    engine::Text* hint = nullptr;
    static constexpr float kRowPitch = 44;  // room for 15 rows above the hint

  protected:
    bool KeysAreMine() const override;

  private:
    void Refresh();
    void StopWaiting();
    std::vector<engine::Text*> keys_;  // by action
    int waiting_ = -1;
    int64_t answeredOnFrame_ = -1;  // the key that answered is not also the window's
};
