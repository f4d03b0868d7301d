#pragma once
// The headless back end plus a camera: fixed time steps, and on one chosen frame the draw list is
// rendered into a software canvas. Only that frame pays for building and drawing the list.
#include <memory>
#include <string>

#include "engine/Backend.h"
#include "engine/sdl/SoftwareCanvas.h"

namespace engine {

class ScreenshotBackend : public HeadlessBackend {
  public:
    // Captures frame `captureFrame` (1 = the first frame run); 0 = only when asked.
    explicit ScreenshotBackend(int captureFrame = 1, float step = 1.0f / 60.0f, int width = Screen::width,
                               int height = Screen::height);

    // The engine's output takes the picture's size: its view has the picture's shape.
    void Attach(Engine& engine) override;
    void PollEvents(Input& input) override;
    bool WantsDrawList() const override;
    void Present(const DrawList& list) override;

    // Captures the next frame as well.
    void CaptureNextFrame() { captureNext_ = true; }
    bool captured() const { return captured_; }
    int framesRun() const { return frames_; }
    // The last captured picture.
    SoftwareCanvas& canvas() { return *canvas_; }

  private:
    std::unique_ptr<SoftwareCanvas> canvas_;
    int captureFrame_;
    int frames_ = 0;
    bool captureNext_ = false;
    bool captureThis_ = false;
    bool captured_ = false;
};

}  // namespace engine
