#pragma once
// The frame loop. One frame runs, in this order:
//   1. input          the back end delivers window, key and pointer events
//   2. pointer events  the event system turns them into down/up/click/drag calls
//   3. Start           for components that became active and enabled since the last frame
//   4. Update, then LateUpdate  (the game's timer runner lives in LateUpdate)
//   5. tweens and animators
//   6. queued callbacks (other threads, asynchronous loads, scene changes)
//   7. destruction of what was destroyed this frame
//   8. render
// Game time advances by the frame delta times the time scale; real time does not scale.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Component;
class GameObject;
class SceneManager;
class EventSystem;
class TweenManager;
class AnimatorSystem;
class AudioSystem;
class Input;
struct DrawList;
class Camera;

// The output the game is shown in and the part of the design space it shows (see Screen).
struct ScreenState {
    int pixelWidth = 720, pixelHeight = 1280;
    Rect view{0, 0, 720, 1280};
    uint64_t epoch = 1;            // bumped whenever the output's size or the view changes
    std::vector<Camera*> cameras;  // enabled cameras, the last one is the main camera
};

struct FrameClock {
    float deltaTime = 0;          // game seconds of this frame (scaled)
    float unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;              // game seconds since start (scaled)
    double unscaledTime = 0;      // real seconds since start, frame-quantised
    float timeScale = 1;
    int64_t frameCount = 0;
    float maximumDeltaTime = 1.0f / 3.0f;  // a stall never advances the game by more than this
};

class Engine {
  public:
    explicit Engine(std::unique_ptr<Backend> backend = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();  // the running engine; throws std::logic_error when there is none
    static Engine* Current() { return current_; }

    // Runs one frame whose real duration was `realDelta` seconds.
    void Frame(float realDelta);
    // Frames until Quit(), paced by the back end; returns when the application should end.
    void Run();

    FrameClock& clock() { return clock_; }
    SceneManager& scenes() { return *scenes_; }
    EventSystem& eventSystem() { return *eventSystem_; }
    TweenManager& tweens() { return *tweens_; }
    AnimatorSystem& animators() { return *animators_; }
    AudioSystem& audio() { return *audio_; }
    Input& input() { return *input_; }
    Backend& backend() { return *backend_; }
    ScreenState& screen() { return screen_; }

    // Runs `fn` on the main thread in the queued-callback phase of the next frame. Thread-safe.
    void Post(std::function<void()> fn);
    // Runs `fn` in the queued-callback phase of the frame that is `frames` frames ahead (1 = next).
    void PostAfterFrames(int frames, std::function<void()> fn);
    // Called in the queued-callback phase of every frame, before the posted callbacks, for as long
    // as this engine runs: a layer that collects results on a thread of its own checks its mailbox
    // there for the cost of a call, instead of posting itself frame after frame. Main thread only.
    int AddPoller(std::function<void()> poll);
    void RemovePoller(int id);
    // Tells engines apart even when one is made where an earlier one was.
    uint64_t serial() const { return serial_; }

    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Tells every active component that the application pauses/resumes or quits.
    void NotifyApplicationPause(bool paused);
    void NotifyApplicationQuit();

    int targetFrameRate = 60;
    // When set, an exception thrown by a component's hook ends the frame and propagates (tests).
    // Otherwise it is logged and the frame goes on, as a player would want.
    bool rethrowExceptions = false;

    // Collects what the current frame would draw.
    void BuildDrawList(DrawList& out);

    // --- engine internals ---
    void QueueStart(Component* c);
    // A component that is started, active and enabled takes part in Update and LateUpdate until it
    // is untracked (disabled, deactivated or destroyed). Both are idempotent.
    void Track(Component* c);
    void Untrack(Component* c);
    size_t trackedUpdates() const { return updates_.size() - updateHoles_; }
    size_t trackedLateUpdates() const { return lateUpdates_.size() - lateUpdateHoles_; }
    void QueueDestroy(Object* o);
    void HandleException(const char* where, const std::exception& e);
    bool inFrame() const { return inFrame_; }

  private:
    void RunStarts();
    void RunUpdates();
    void RunQueued();
    void RunDestroys();
    template <class Fn>
    void ForEachActiveComponent(const char* where, Fn&& fn);

    static inline Engine* current_ = nullptr;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<EventSystem> eventSystem_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<AnimatorSystem> animators_;
    std::unique_ptr<AudioSystem> audio_;
    FrameClock clock_;
    ScreenState screen_;
    bool quitRequested_ = false;
    bool inFrame_ = false;

    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Object>> pendingDestroy_;
    // The per-hook lists. Untracking leaves a hole (lists may be walked at the time); holes are
    // squeezed out before the next walk.
    std::vector<Component*> updates_;
    std::vector<Component*> lateUpdates_;
    size_t updateHoles_ = 0;
    size_t lateUpdateHoles_ = 0;

    std::mutex queueMutex_;
    struct Delayed {
        int64_t frame;
        std::function<void()> fn;
    };
    std::vector<Delayed> queue_;
    // A deque: a poller added while they are walked leaves the running one in place.
    std::deque<std::pair<int, std::function<void()>>> pollers_;
    bool walkingPollers_ = false;
    int nextPoller_ = 0;
    uint64_t serial_ = 0;
};

// Unity-style static views of the running engine's clock.
class Time {
  public:
    static float deltaTime() { return Engine::Get().clock().deltaTime; }
    static float unscaledDeltaTime() { return Engine::Get().clock().unscaledDeltaTime; }
    static double time() { return Engine::Get().clock().time; }
    static double unscaledTime() { return Engine::Get().clock().unscaledTime; }
    // Real seconds since start; the headless back end advances it by whole frames.
    static double realtimeSinceStartup() { return Engine::Get().clock().unscaledTime; }
    static float timeScale() { return Engine::Get().clock().timeScale; }
    static void SetTimeScale(float s) { Engine::Get().clock().timeScale = s < 0 ? 0 : s; }
    static int64_t frameCount() { return Engine::Get().clock().frameCount; }
};

// The design screen is 720 x 1280: every layout is made for it. The output (a window of any shape,
// a screenshot) shows the design space's `view`: the main camera's view when a scene has one, else
// the design screen widened or heightened to the output's shape, so it is never stretched and
// never cut. Root canvases cover the view; the back end maps it to the output without bars.
class Screen {
  public:
    static constexpr int width = 720;
    static constexpr int height = 1280;

    // The output in pixels: 720 x 1280 headless unless a back end or a test sets another size.
    static int pixelWidth();
    static int pixelHeight();
    static double aspect();  // pixel width / pixel height
    // A back end's output changed size (a resize, a screenshot of another shape): the view and the
    // root canvases follow at once, the cameras' sizers on the next update. A size of nothing (a
    // minimised window) is ignored.
    static void SetPixelSize(int width, int height);
    static Rect view();
    // Changes whenever the output's size or the view changes: components that lay out by the
    // screen compare it with the value they last laid out for.
    static uint64_t epoch();
    // The design screen grown along one axis to `aspect` (width / height).
    static Rect ExpandedView(double aspect);
    // Recomputes the view (after a camera changed) and fits the root canvases to it.
    static void RefreshView();
};

class Application {
  public:
    static void SetTargetFrameRate(int fps) { Engine::Get().targetFrameRate = fps; }
    static int targetFrameRate() { return Engine::Get().targetFrameRate; }
    static void Quit() { Engine::Get().RequestQuit(); }
    // Opens an http(s) page in the system browser (xdg-open, no shell). Other schemes are refused.
    static bool OpenURL(const std::string& url);
    // Replaces the browser launcher (tests record the pages instead of opening them).
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);
    // The window fills the screen or not. F11 and Alt+Enter toggle it in every scene; the listener
    // hears every change (the game keeps the choice).
    static void SetFullscreen(bool on);
    static bool IsFullscreen();
    static void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
    static void SetFullscreenListener(std::function<void(bool)> listener);
    // While held, Escape is the game's (it puts a piece back) and does not quit the window.
    static void HoldEscape(bool held) { escapeHeld_ = held; }
    static bool EscapeHeld() { return escapeHeld_; }

  private:
    static inline bool escapeHeld_ = false;
};

}  // namespace engine
