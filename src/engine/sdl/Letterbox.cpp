#include "engine/sdl/Letterbox.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

Letterbox Letterbox::Fit(int pixelWidth, int pixelHeight) {
    Letterbox box;
    box.pixelWidth_ = std::max(pixelWidth, 1);
    box.pixelHeight_ = std::max(pixelHeight, 1);
    const float w = static_cast<float>(box.pixelWidth_), h = static_cast<float>(box.pixelHeight_);
    box.scale_ = std::min(w / Screen::width, h / Screen::height);
    // Whole-pixel offsets keep the design grid on pixel boundaries, so edges stay crisp.
    box.offsetX_ = std::floor((w - Screen::width * box.scale_) / 2);
    box.offsetY_ = std::floor((h - Screen::height * box.scale_) / 2);
    return box;
}

Vector2 Letterbox::DesignToPixel(Vector2 d) const {
    return {offsetX_ + d.x * scale_, offsetY_ + (Screen::height - d.y) * scale_};
}

Vector2 Letterbox::PixelToDesign(Vector2 p) const {
    return {(p.x - offsetX_) / scale_, Screen::height - (p.y - offsetY_) / scale_};
}

Vector2 Letterbox::WindowToDesign(Vector2 windowPoint, int windowWidth, int windowHeight) const {
    const float sx = windowWidth > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(windowWidth) : 1;
    const float sy =
        windowHeight > 0 ? static_cast<float>(pixelHeight_) / static_cast<float>(windowHeight) : 1;
    return PixelToDesign({windowPoint.x * sx, windowPoint.y * sy});
}

Rect Letterbox::viewport() const {
    return {offsetX_, offsetY_, Screen::width * scale_, Screen::height * scale_};
}

}  // namespace engine
