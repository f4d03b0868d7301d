#pragma once
// Where a part of the design space (the view, by default the 720 x 1280 design screen) sits in a
// drawable of any size: scaled to fit, centred, the rest left as bars. The engine's view has the
// drawable's shape, so in practice there are none. Pure arithmetic, testable without a window.
#include "engine/Math.h"

namespace engine {

class Letterbox {
  public:
    // The largest centred fit of `view` (design units) into `pixelWidth` x `pixelHeight`.
    static Letterbox Fit(int pixelWidth, int pixelHeight);
    static Letterbox Fit(int pixelWidth, int pixelHeight, const Rect& view);

    float scale() const { return scale_; }      // pixels per design unit
    float offsetX() const { return offsetX_; }  // left edge of the view, pixels
    float offsetY() const { return offsetY_; }  // top edge of the view, pixels
    const Rect& view() const { return view_; }  // design units
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }

    // Design (y up, origin lower left) to drawable pixels (y down, origin upper left) and back.
    Vector2 DesignToPixel(Vector2 design) const;
    Vector2 PixelToDesign(Vector2 pixel) const;
    // A window point (SDL's window coordinates, which are smaller than pixels on HiDPI screens)
    // to design coordinates. Points in the bars fall outside the view.
    Vector2 WindowToDesign(Vector2 windowPoint, int windowWidth, int windowHeight) const;
    // The view in pixels: x, y of the upper-left corner, width, height.
    Rect viewport() const;

  private:
    float scale_ = 1;
    float offsetX_ = 0;
    float offsetY_ = 0;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    Rect view_{0, 0, 720, 1280};
};

}  // namespace engine
