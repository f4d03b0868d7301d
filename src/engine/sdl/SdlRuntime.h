#pragma once
// Keeps SDL and SDL_ttf initialised while any holder lives; the last one out shuts them
// down, so every window, canvas and sound device can come and go in any order. Main thread only.
namespace engine {

class SdlRuntime {
  public:
    SdlRuntime();
    ~SdlRuntime();
    SdlRuntime(const SdlRuntime&) = delete;
    SdlRuntime& operator=(const SdlRuntime&) = delete;

    // Whether SDL_ttf came up (text is drawn only then).
    static bool textReady();
};

}  // namespace engine
