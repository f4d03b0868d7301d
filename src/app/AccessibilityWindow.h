#pragma once
// The accessibility options, opened from the settings window: the colour-safe palette (a sample of
// its tiles shown below), reduced motion, and the music and effect volumes in steps of 10 %. Each
// change is kept at once (AccessSettings); the settings' sound switch still silences both.
#include <array>

#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class AccessibilityWindow : public BaseWindow {
    BP_TYPE(AccessibilityWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/accessibility_window";

    engine::GameObject* paletteOn = nullptr;
    engine::GameObject* paletteOff = nullptr;
    engine::GameObject* motionOn = nullptr;
    engine::GameObject* motionOff = nullptr;
    engine::Text* musicValue = nullptr;
    engine::Text* effectValue = nullptr;
    std::array<engine::Image*, 8> swatches{};

    void Awake() override;
    void OnShow(const Payload::Array& param) override;

    void OnClickPaletteBtn();
    void OnClickMotionBtn();
    void OnClickMusicDown();
    void OnClickMusicUp();
    void OnClickEffectDown();
    void OnClickEffectUp();
    void OnClickCloseBtn() { Close(); }

  private:
    void Refresh();
};
