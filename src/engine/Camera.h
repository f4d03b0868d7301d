#pragma once
// An orthographic camera over the design space. World units are design units / 100 (a sprite of
// 100 pixels per unit is one design unit per pixel), so the design screen is 7.2 x 12.8 world units
// and its centre (3.6, 6.4). The last camera enabled is the main camera: its view is what the output
// shows, widened to the output's shape.
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Component {
    BP_TYPE(Camera)
  public:
    static constexpr float kDesignUnitsPerWorldUnit = 100;

    // Half the visible height, world units.
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float halfHeight);
    // The world point at the view's centre.
    Vector2 center() const { return center_; }
    void SetCenter(Vector2 world);
    // The output's width divided by its height.
    float aspect() const;
    // (0, 0) lower left .. (1, 1) upper right of the view to world space; z passes through.
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    // The visible part of the design space.
    Rect designView() const;

    // The camera whose view the output shows, or null.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;

  private:
    float orthographicSize_ = Screen::height / 2.0f / kDesignUnitsPerWorldUnit;
    Vector2 center_{Screen::width / 2.0f / kDesignUnitsPerWorldUnit,
                    Screen::height / 2.0f / kDesignUnitsPerWorldUnit};
};

}  // namespace engine
