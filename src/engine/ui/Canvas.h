#pragma once
// The root of a UI tree, covering the part of the design space the output shows (Screen::view). Canvases draw
// in sortingOrder (then scene order); hits go to the highest first.
#include "engine/Component.h"

namespace engine {

class Canvas : public Component {
    BP_TYPE(Canvas)
  public:
    int sortingOrder = 0;
    void Awake() override;
    // A root canvas takes the view's rectangle; a nested one keeps its own.
    void FitToView();
};

// Opacity and hit rules for a subtree.
class CanvasGroup : public Component {
    BP_TYPE(CanvasGroup)
  public:
    CanvasGroup() { AddKind(kCanvasGroup); }
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool interactable = true;
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on);
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on);

  private:
    float alpha_ = 1;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// Clips drawing and hits of its subtree to its rectangle.
class RectMask2D : public Component {
    BP_TYPE(RectMask2D)
  public:
    RectMask2D() { AddKind(kRectMask); }
};

}  // namespace engine
