#pragma once
// Scales a UI rectangle uniformly so that it is as wide as the canvas (again when the window
// changes shape).
#include <string>

#include "engine/Component.h"

class UIScaleWithScreen : public engine::Component {
    BP_TYPE(UIScaleWithScreen)
  public:
    // Path of the canvas in the scene ("" = the root canvas above this object).
    std::string mainCanvas;

    void Start() override;
    void LateUpdate() override;

  private:
    void Fit();
    uint64_t fittedFor_ = 0;
};
