/*
 * Fits a rectangle of design space into a drawable and converts points between the two. Fit
 * computes one scale and the two offsets, and the conversions use them in both directions, so they
 * must stay exact inverses.
 */
#include "engine/sdl/Letterbox.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

Letterbox Letterbox::Fit(int pixelWidth, int pixelHeight) {
    return Fit(pixelWidth, pixelHeight,
               {0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)});
}

Letterbox Letterbox::Fit(int pixelWidth, int pixelHeight, const Rect& view) {
    Letterbox box;
    // At least one pixel, so the scale stays above zero and PixelToDesign can divide by it.
    box.pixelWidth_ = std::max(pixelWidth, 1);
    box.pixelHeight_ = std::max(pixelHeight, 1);
    box.view_ = view;
    // Written as negations so that a NaN size also falls back to the design screen.
    if (!(box.view_.width > 0) || !(box.view_.height > 0))
        box.view_ = {0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    const float w = static_cast<float>(box.pixelWidth_), h = static_cast<float>(box.pixelHeight_);
    // The tighter side decides: a 720 x 1280 view in 1000 x 1280 pixels gets scale 1 and bars of
    // 140 pixels left and right.
    box.scale_ = std::min(w / box.view_.width, h / box.view_.height);
    // Whole-pixel offsets keep the design grid on pixel boundaries, so edges stay crisp; a view of
    // the drawable's own shape leaves less than a pixel, which is no bar at all.
    box.offsetX_ = std::max(0.0f, std::floor((w - box.view_.width * box.scale_) / 2 + 0.01f));
    box.offsetY_ = std::max(0.0f, std::floor((h - box.view_.height * box.scale_) / 2 + 0.01f));
    return box;
}

Vector2 Letterbox::DesignToPixel(Vector2 d) const {
    // Pixel y grows downwards, so it is measured from the view's top edge, view_.y + view_.height.
    return {offsetX_ + (d.x - view_.x) * scale_, offsetY_ + (view_.y + view_.height - d.y) * scale_};
}

Vector2 Letterbox::PixelToDesign(Vector2 p) const {
    return {view_.x + (p.x - offsetX_) / scale_, view_.y + view_.height - (p.y - offsetY_) / scale_};
}

Vector2 Letterbox::WindowToDesign(Vector2 windowPoint, int windowWidth, int windowHeight) const {
    const float sx = windowWidth > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(windowWidth) : 1;
    const float sy =
        windowHeight > 0 ? static_cast<float>(pixelHeight_) / static_cast<float>(windowHeight) : 1;
    return PixelToDesign({windowPoint.x * sx, windowPoint.y * sy});
}

Rect Letterbox::viewport() const {
    return {offsetX_, offsetY_, view_.width * scale_, view_.height * scale_};
}

}  // namespace engine
