#pragma once
// Shrinks or moves chosen rectangles of a view on tablet-shaped screens only; a view applies its
// list of these once, in Init. Wider than tall, a `Window` is scaled with the view's height instead
// (LandscapeRate), so a popup made for the portrait screen fits a desktop window. When the window
// later changes shape, the adaptation is taken back or made again, so the layout follows it.
#include <string>

#include "engine/Component.h"
#include "engine/EnumNames.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class RectTransform;
}

class SetAdaptation : public engine::Component {
    BP_TYPE(SetAdaptation)
  public:
    enum class ChangeType {
        scrollview = 0,
        scrollviewChat = 1,
        Window = 2,
        HomeLive = 3,
        guide = 4,
        loading = 5,
        blueBg = 6
    };

    // Paths from this object ("" = this object): the rectangle to adapt and, for `loading`, a
    // second one ("" = none).
    std::string rectWindow;
    std::string loadingWindow;
    float rectWindowRate = 0.8f;
    float rectWindowRateOut = 0.8f;
    float XoffsetMax = 60;
    float XoffsetMin = -60;
    ChangeType type = ChangeType::Window;

    // Adapts by the current classification: nothing unless the screen is tablet-shaped. Each call
    // multiplies the current scale again.
    void Apply();
    void LateUpdate() override;

    // A popup's scale in a landscape view: the view's height over the height a popup needs, at
    // most 1.
    static float LandscapeRate();
    static constexpr float kLandscapeWindowHeight = 1000;

  private:
    struct Saved {
        engine::Vector3 scale;
        engine::Vector2 anchoredPosition, sizeDelta;
    };
    engine::RectTransform* Target(const std::string& path) const;
    static Saved Save(const engine::RectTransform* rt);
    static void Restore(engine::RectTransform* rt, const Saved& saved);

    enum class Mode { None, Tablet, Landscape };
    static Mode ModeNow();

    bool applied_ = false;       // Apply has run: the view wants this adaptation
    Mode adapted_ = Mode::None;  // how the rectangles are adapted now
    uint64_t checkedFor_ = 0;
    Saved window_{}, loading_{};
};

namespace engine {
BP_ENUM_NAMES(SetAdaptation::ChangeType, {"scrollview", SetAdaptation::ChangeType::scrollview},
              {"scrollviewChat", SetAdaptation::ChangeType::scrollviewChat},
              {"Window", SetAdaptation::ChangeType::Window},
              {"HomeLive", SetAdaptation::ChangeType::HomeLive}, {"guide", SetAdaptation::ChangeType::guide},
              {"loading", SetAdaptation::ChangeType::loading}, {"blueBg", SetAdaptation::ChangeType::blueBg})
}  // namespace engine
