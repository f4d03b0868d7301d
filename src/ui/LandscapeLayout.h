#pragma once
// The side-by-side layout of a view made for the portrait screen: wider than tall, chosen rectangles
// take the places listed here; back in portrait they return to where the template put them. It
// follows live resizes. Each entry of `places`:
//   {"path": "hud/uinode/top", "side": "left", "pos": [0, 230], "scale": 0.9, "size": [320, 160]}
// `side` "left" or "right" measures x from the middle of the column between `inner` and that edge
// of the view (so the columns grow with the window); without it `pos` is taken as it is. `scale`
// and `size` are optional and keep the template's values when absent.
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class RectTransform;
}

class LandscapeLayout : public engine::Component {
    BP_TYPE(LandscapeLayout)
  public:
    float inner = 345;  // half the width of what stands in the middle (the board)
    Json places = Json::array();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    // Lays out for the current shape.
    void Fit();

    // The x of the middle of one side's column, in the view's design units from its centre.
    static float ColumnCenter(float inner, bool left);

  private:
    struct Place {
        engine::Ref<engine::GameObject> target;
        int side = 0;  // -1 left, 1 right, 0 none
        engine::Vector2 pos;
        std::optional<float> scale;
        std::optional<engine::Vector2> size;
        // The template's values, taken back in portrait.
        engine::Vector3 portraitScale;
        engine::Vector2 portraitPos, portraitSize;
    };
    std::vector<Place> places_;
    bool landscape_ = false;  // the places are taken now
    uint64_t fittedFor_ = 0;
};
