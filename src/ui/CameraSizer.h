#pragma once
// Sizes the game camera so that the play area (DesiredWidth wide, with the top and bottom bands)
// always fits, taller on tablets, and fills CameraHelper. Wider than tall, the view is sized for the
// side-by-side layout instead: at least LandscapeHeight tall and LandscapeWidth wide, so the board
// fills most of the height. It sizes again on the frame the window changes shape.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Camera;
}

class CameraSizer : public engine::Component {
    BP_TYPE(CameraSizer)
  public:
    static constexpr float kIpadExtraHeight = 4.5f;
    static constexpr float IphoneXOffsetTop = 1.6f;   // not used
    static constexpr float IphoneXOffsetDown = 1.0f;  // not used

    float DesiredWidth = 9.625f;       // world width the play area needs
    float HeightOfBottomPanel = 1.5f;  // world height of the bottom UI band
    float HeightOfTopPanel = 1.5f;     // world height of the top UI band
    float LandscapeWidth = 13.4f;      // world width the side-by-side layout needs
    float LandscapeHeight = 8.0f;      // least world height of the side-by-side layout
    // Paths from this object: the camera to size ("" = the one on this object) and the optional
    // background ("" = none).
    std::string CurrentMainCamera;
    std::string CurrentBackgroundSpriteRenderer;
    bool BackgroundScaleToFitWidth = false;
    float CurrentScale = 0;                        // visible width / DesiredWidth, computed
    bool ShouldUseTopOffsetForIphoneX = false;     // not used
    bool ShouldUseBottomOffsetForIphoneX = false;  // not used
    bool ChangeBackgroundPosition = false;         // not used

    void Awake() override;
    void Update() override;
    // Classifies the screen and sizes the camera for it.
    void Size();

  private:
    engine::Ref<engine::Camera> camera_;
    engine::Ref<engine::GameObject> background_;
    uint64_t sizedFor_ = 0;  // Screen::epoch of the last sizing
    int sizedWidth_ = 0, sizedHeight_ = 0;
};
