/*
 * Counts frames and renders the draw list into a software canvas on the frame chosen by number or
 * by request.
 */
#include "engine/sdl/ScreenshotBackend.h"

namespace engine {

ScreenshotBackend::ScreenshotBackend(int captureFrame, float step, int width, int height)
    : HeadlessBackend(step),
      canvas_(std::make_unique<SoftwareCanvas>(width, height)),
      captureFrame_(captureFrame) {}

void ScreenshotBackend::Attach(Engine&) {
    Screen::SetPixelSize(canvas_->width(), canvas_->height());
}

void ScreenshotBackend::PollEvents(Input&) {
    ++frames_;
    // Settled before WantsDrawList is asked. Counting starts at 1, so a captureFrame_ of 0 never
    // matches.
    captureThis_ = frames_ == captureFrame_ || captureNext_;
    captureNext_ = false;
}

bool ScreenshotBackend::WantsDrawList() const {
    return captureThis_;
}

void ScreenshotBackend::Present(const DrawList& list) {
    canvas_->Render(list);
    captured_ = true;
    captureThis_ = false;
}

}  // namespace engine
