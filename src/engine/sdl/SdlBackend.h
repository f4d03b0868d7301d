#pragma once
// The desktop back end: one SDL2 window of any shape, resizable, showing the engine's view of the
// design space (which takes the window's shape, on the frame of the resize), mouse and touch as
// pointers, keys, text and game-controller buttons, sound through SDL_mixer.
#include <memory>
#include <string>

#include "engine/Backend.h"

namespace engine {

struct SdlBackendOptions {
    std::string title = "Block Puzzle";
    int windowWidth = 0;  // 0 x 0: as large as fits the screen comfortably, up to 540 x 960
    int windowHeight = 0;
    bool vsync = true;
    bool sound = true;
    // Escape asks the game to quit, as the window's close button does.
    bool escapeQuits = true;
    std::string fontFile;     // empty: BP_FONT, else fontconfig's DejaVu Sans
    std::string iconFile;     // a PNG for the window's icon; empty: none
    bool fullscreen = false;  // start filling the screen
    bool gamepads = true;     // play with game controllers, attached now or later (from the 2nd frame)
};

class SdlBackend : public Backend {
  public:
    // Throws std::runtime_error with SDL's reason when no window can be opened.
    explicit SdlBackend(const SdlBackendOptions& options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Whether a window system is there to talk to (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER).
    static bool DisplayAvailable();

    void Attach(Engine& engine) override;
    void PollEvents(Input& input) override;
    bool WantsDrawList() const override;
    void Present(const DrawList& list) override;
    float NextFrameDelta(int targetFrameRate) override;
    AudioDevice* audioDevice() override;
    void SetFullscreen(bool on) override;

    void SetFontFile(const std::string& file);
    // Whether the game-controller subsystem runs (it starts with the frame after the first one shown).
    bool gamepadsStarted() const;
    // Asks for a new window size, in window points, as a person dragging the border would; the
    // engine's view follows on the next frame's input.
    void Resize(int windowWidth, int windowHeight);
    // The window's size in window points and the drawable's in pixels (larger on HiDPI screens).
    void GetSizes(int& windowWidth, int& windowHeight, int& pixelWidth, int& pixelHeight) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
