#pragma once
// The narrow interface between the engine and what shows it: a window (SDL2) or nothing (headless).
#include <memory>

namespace engine {

class Engine;
class Input;
class AudioDevice;
struct DrawList;

class Backend {
  public:
    virtual ~Backend() = default;
    // Called once the engine exists.
    virtual void Attach(Engine& /*engine*/) {}
    // Phase 1 of a frame: deliver window, key, text and pointer events.
    virtual void PollEvents(Input& /*input*/) {}
    // Whether Present wants a draw list this frame (the headless back end never does).
    virtual bool WantsDrawList() const { return false; }
    // Phase 8: show the frame.
    virtual void Present(const DrawList& /*list*/) {}
    // Seconds of the next frame for Engine::Run: measured on a window, fixed when headless.
    virtual float NextFrameDelta(int targetFrameRate) = 0;
    // The sound device, or null for silence.
    virtual AudioDevice* audioDevice() { return nullptr; }
    // Fixed steps promise repeatable runs: background results then land on a fixed frame.
    virtual bool fixedSteps() const { return false; }
    // A window fills the screen, or goes back to a window. Without a window only the wish is kept.
    virtual void SetFullscreen(bool on) { fullscreen_ = on; }
    virtual bool IsFullscreen() const { return fullscreen_; }

  protected:
    bool fullscreen_ = false;
};

// No window, no sound: fixed time steps, events only from scripts.
class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(float step = 1.0f / 60.0f) : step_(step) {}
    float NextFrameDelta(int /*targetFrameRate*/) override { return step_; }
    bool fixedSteps() const override { return true; }
    float step() const { return step_; }

  private:
    float step_;
};

}  // namespace engine
