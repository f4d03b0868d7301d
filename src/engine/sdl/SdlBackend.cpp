/*
 * Runs the engine in an SDL window: it opens the window and renderer, feeds input to the engine,
 * shows draw lists and paces the frames. Each poll passes SDL's events on as engine input, with
 * pointer positions converted from window to design space through a letterbox that is refitted
 * when the size changes. Presenting fits the letterbox again, lets the painter draw and flips the
 * result to the screen. The private state ties these steps together: the first present allows game
 * controllers to start at the next poll, and focus and visibility decide pausing, drawing and the
 * frame rate.
 */
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <thread>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/sdl/Letterbox.h"
#include "engine/sdl/MixerAudioDevice.h"
#include "engine/sdl/PadEvents.h"
#include "engine/sdl/Painter.h"
#include "engine/sdl/SdlRuntime.h"
#include "engine/sdl/SpriteCache.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMinimumSide = 64;

// Several SDL keys may share one engine key: both Enter keys give Enter, and the equals key counts
// as Plus, so zooming in or the like needs no Shift. Keys without a match give Unknown, which
// PollEvents drops.
Key MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_F11:
            return Key::F11;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            return Key::Plus;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return Key::Minus;
        default:
            break;
    }
    // Letters and digits: SDL's key codes for them are their lower-case ASCII characters.
    if (k >= SDLK_a && k <= SDLK_z) return KeyByName(std::string(1, static_cast<char>('A' + (k - SDLK_a))));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyByName(std::string(1, static_cast<char>('0' + (k - SDLK_0))));
    // SDL numbers the keypad digits 1 to 9 in a row with 0 after 9, so the offset works for 1 to 9
    // and 0 needs its own line.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return KeyByName(std::string(1, static_cast<char>('1' + (k - SDLK_KP_1))));
    if (k == SDLK_KP_0) return Key::Num0;
    return Key::Unknown;
}

void PushQuit(Input& input) {
    InputEvent e{InputEvent::Type::Quit, 0, {}, Key::Unknown, {}};
    input.Push(std::move(e));
}

// Keys that repeat while held; the others report one press.
bool Repeats(Key k) {
    return k == Key::Backspace || k == Key::Delete || k == Key::Left || k == Key::Right || k == Key::Up ||
           k == Key::Down;
}

}  // namespace

struct SdlBackend::Impl {
    SdlRuntime runtime;  // first in, last out
    SdlBackendOptions options;
    bool video = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
    std::unique_ptr<MixerAudioDevice> sound;
    Engine* engine = nullptr;
    // What the created renderer reports, not what the options asked for; NextFrameDelta relies on
    // it to decide how eagerly to sleep.
    bool vsync = false;

    bool focused = true, minimized = false, paused = false;
    bool textInput = false;
    bool mouseDown = false;
    // Last mouse position in design space while the button was down, kept so that a forced release
    // has a place to report.
    Vector2 mouseAt;
    // Pointer 0 is the mouse, so fingers get ids from 1 up. The touch device is part of the key
    // because finger ids may repeat between devices.
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers;  // -> pointer id
    // Keyed by pointer id rather than by SDL's finger; entries come and go together with those in
    // fingers.
    std::map<int, Vector2> fingerAt;

    bool started = false;
    // The time the previous frame's delta was measured, and the time the coming frame is due.
    Clock::time_point last, next;

    // Game controllers: the subsystem starts once the first frame is on the screen, so the window
    // opens no later for it; a pad is opened when SDL reports it attached (at once for those already
    // there, later on hot-plug) and closed when it goes.
    bool padSystem = false, padTried = false, presented = false;
    // Keyed by instance id, since that is what SDL reports on removal; the device index given on
    // arrival can change as pads come and go.
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    PadEvents padEvents;

    // Also runs when the backend's constructor throws half way, so each part is released only if
    // it was made. The order matters: pads close before their subsystem stops, and the renderer
    // goes before its window. The runtime member is destroyed after this body.
    ~Impl() {
        for (auto& [id, pad] : pads)
            SDL_GameControllerClose(pad);
        pads.clear();
        if (padSystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        sound.reset();
        painter.reset();  // textures before their renderer
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // Tells the engine the drawable's size (its view takes that shape at once) and maps the view.
    Letterbox Box(int& winW, int& winH) const {
        // Window size and pixel size differ on high-density displays: a 540-wide window may have
        // 1080 pixels. Events arrive in window units while drawing is in pixels, so callers get
        // the first through the parameters and the letterbox is fitted to the second.
        int pw = 0, ph = 0;
        SDL_GetWindowSize(window, &winW, &winH);
        if (SDL_GetRendererOutputSize(renderer, &pw, &ph) != 0) {
            pw = winW;
            ph = winH;
        }
        // Has to come before Screen::view() is read below, or the letterbox would be fitted to the
        // view of the previous size.
        if (Engine::Current()) Screen::SetPixelSize(pw, ph);
        return Letterbox::Fit(pw, ph, Screen::view());
    }

    // Smallest id from 1 that no finger holds: with 1 and 3 taken it gives 2. Ids are reused once
    // a finger lifts, so they stay small.
    int FreePointerId() const {
        for (int id = 1;; ++id) {
            bool used = false;
            for (auto& [finger, pointer] : fingers)
                used = used || pointer == id;
            if (!used) return id;
        }
    }

    // The engine hears of changes only, so callers may pass the current state after every window
    // event.
    void SetPaused(bool value) {
        if (value == paused) return;
        paused = value;
        if (engine) engine->NotifyApplicationPause(paused);
    }

    // A press must not outlive the window's focus: the release would never arrive.
    void ReleasePointers(Input& input) {
        // Releases are sent at the last known positions. Clearing the state afterwards means a
        // late release from SDL finds no press to match and is not reported a second time.
        if (mouseDown) input.PointerUp(0, mouseAt);
        mouseDown = false;
        for (auto& [finger, pointer] : fingers)
            input.PointerUp(pointer, fingerAt[pointer]);
        fingers.clear();
        fingerAt.clear();
    }

    // `device` is the joystick index of an added pad.
    void StartPads() {
        // Called on every poll but tries once: padTried is set before the outcome is known, so a
        // failure is logged a single time and not repeated each frame.
        if (padTried || !presented || !options.gamepads) return;
        padTried = true;
        padSystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!padSystem) Debug::LogError("window: no game controllers: {}", SDL_GetError());
    }

    // Takes a device index, valid at the time of the added event, and files the pad under its
    // lasting instance id.
    void OpenPad(int device) {
        if (!SDL_IsGameController(device)) return;
        SDL_GameController* pad = SDL_GameControllerOpen(device);
        if (!pad) {
            Debug::LogError("window: cannot open game controller {}: {}", device, SDL_GetError());
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads.count(id)) {
            SDL_GameControllerClose(pad);  // reported twice; keep the one reference
            return;
        }
        pads[id] = pad;
        Debug::Log("window: game controller {} attached",
                   SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
    }

    // `instance` is the removed pad's instance id.
    void ClosePad(SDL_JoystickID instance) {
        auto it = pads.find(instance);
        // Joysticks that are not controllers, or that could not be opened, were never stored.
        if (it == pads.end()) return;
        SDL_GameControllerClose(it->second);
        pads.erase(it);
    }

    // Follows the selected object: SDL's text input is switched on when an InputField gains the
    // selection and off when it loses it. The comparison with the current state keeps SDL from
    // being called every frame.
    void UpdateTextInput() {
        bool wanted = false;
        if (engine) {
            if (GameObject* g = engine->eventSystem().currentSelected())
                wanted = g->GetComponent<InputField>() != nullptr;
        }
        if (wanted == textInput) return;
        textInput = wanted;
        if (wanted) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
};

// Looks at the environment only: one variable that is set and not empty is enough, and no
// connection to a display is tried.
bool SdlBackend::DisplayAvailable() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(var);
        if (v && *v) return true;
    }
    return false;
}

// Throws when the video system, the window or every renderer fails; a missing icon, full screen or
// pad support is merely logged. What was already made is released by Impl's destructor.
SdlBackend::SdlBackend(const SdlBackendOptions& options) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.options = options;
    // Each device reports once: no mouse events made up from touches, nor touches from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Linear filtering for scaled textures. SDL reads this when a texture is created, so it is set
    // before the painter exists.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint("SDL_APP_NAME", options.title.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
    // Set only after the start succeeded, so the destructor does not stop a subsystem that never
    // ran.
    s.video = true;

    int w = options.windowWidth, h = options.windowHeight;
    // One missing dimension is enough to have both worked out here.
    if (w <= 0 || h <= 0) {
        // Portrait, 9:16, at most 540 x 960 and never taller than most of the usable screen.
        h = 960;
        SDL_Rect usable;
        // A usable height of 800 gives 720; the full 960 needs at least 1067.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) h = std::min(h, usable.h * 9 / 10);
        // The floor is applied last and wins over the cap: a usable height of 300 gives 270, then
        // 320.
        h = std::max(h, 320);
        // Multiplying before dividing keeps the integer division from rounding the ratio down to
        // zero.
        w = h * Screen::width / Screen::height;
    }
    s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!s.window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    // Any shape, as long as something can still be made out.
    SDL_SetWindowMinimumSize(s.window, kMinimumSide, kMinimumSide);
    if (!options.iconFile.empty()) {
        std::string error;
        if (SDL_Surface* icon = LoadPngSurface(options.iconFile, error)) {
            SDL_SetWindowIcon(s.window, icon);
            SDL_FreeSurface(icon);
        } else {
            Debug::LogError("window: no icon from {}: {}", options.iconFile, error);
        }
    }
    // Needs the window to exist, and comes before the renderer, which is then created for the
    // window in its final mode.
    if (options.fullscreen) SetFullscreen(true);

    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // Falls back in steps: accelerated with the vsync setting, accelerated without it, then
    // software. Hence vsync may be missing even when it was asked for, and the flags are read back
    // below.
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
    if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(s.renderer, &info) == 0) {
        s.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        Debug::Log("window: {} x {}, renderer {}{}", w, h, info.name, s.vsync ? ", vsync" : "");
    }
    s.painter = std::make_unique<Painter>(s.renderer);
    s.painter->SetFontFile(options.fontFile);
    if (options.sound) s.sound = MixerAudioDevice::Open();
    // Text input (and an on-screen keyboard, where there is one) only while a field has focus.
    SDL_StopTextInput();
}

SdlBackend::~SdlBackend() = default;

// Keeps a plain pointer without owning the engine. Box is called for its side effect of telling
// the screen its pixel size before the first frame; the sizes it returns are not needed.
void SdlBackend::Attach(Engine& engine) {
    impl_->engine = &engine;
    int winW = 0, winH = 0;
    impl_->Box(winW, winH);
}

// Null when sound is switched off in the options. The backend keeps ownership, so the pointer is
// good for no longer than the backend.
AudioDevice* SdlBackend::audioDevice() {
    return impl_->sound.get();
}

// False until the first poll after the first present, and it stays false if the options exclude
// pads or the start failed.
bool SdlBackend::gamepadsStarted() const {
    return impl_->padSystem;
}

void SdlBackend::SetFontFile(const std::string& file) {
    impl_->painter->SetFontFile(file);
}

void SdlBackend::SetFullscreen(bool on) {
    // The desktop's own mode: no mode switch, the layout simply gets the whole screen.
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Debug::LogError("window: cannot {} full screen: {}", on ? "go" : "leave", SDL_GetError());
        return;
    }
    // Reached only on success, so the flag keeps its old value when SDL refuses the change.
    fullscreen_ = on;
}

// Takes window units, not pixels. Nothing is stored here: the letterbox is refitted from SDL's own
// sizes at the next poll or present.
void SdlBackend::Resize(int windowWidth, int windowHeight) {
    SDL_SetWindowSize(impl_->window, windowWidth, windowHeight);
}

void SdlBackend::GetSizes(int& windowWidth, int& windowHeight, int& pixelWidth, int& pixelHeight) const {
    SDL_GetWindowSize(impl_->window, &windowWidth, &windowHeight);
    // If the renderer cannot tell its output size, one pixel per window unit is assumed, as in
    // Box.
    if (SDL_GetRendererOutputSize(impl_->renderer, &pixelWidth, &pixelHeight) != 0) {
        pixelWidth = windowWidth;
        pixelHeight = windowHeight;
    }
}

// Pads are started before the queue is read, so those already plugged in can be opened in this
// same call. Text input follows the selection as it stands before this call's events are handled.
void SdlBackend::PollEvents(Input& input) {
    Impl& s = *impl_;
    s.StartPads();
    s.UpdateTextInput();
    int winW = 0, winH = 0;
    Letterbox box = s.Box(winW, winH);
    // Captures by reference, so after a size change in the middle of the queue the later events
    // are mapped with the new letterbox.
    auto toDesign = [&](float x, float y) { return box.WindowToDesign({x, y}, winW, winH); };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                PushQuit(input);
                break;
            case SDL_KEYDOWN: {
                Key k = MapKey(e.key.keysym.sym);
                // A held letter gives one press, while held arrows, Backspace and Delete go on
                // reporting, as moving through and erasing text needs.
                if (k == Key::Unknown || (e.key.repeat && !Repeats(k))) break;
                input.KeyDown(k, (e.key.keysym.mod & KMOD_ALT) != 0);
                // While a field is edited or the game holds Escape (a piece picked by keys), Escape
                // is not the way out.
                if (k == Key::Escape && s.options.escapeQuits && !s.textInput && !Application::EscapeHeld())
                    PushQuit(input);
                break;
            }
            case SDL_KEYUP: {
                Key k = MapKey(e.key.keysym.sym);
                if (k != Key::Unknown) input.KeyUp(k);
                break;
            }
            case SDL_TEXTINPUT:
                input.Text(e.text.text);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // The same field means different things in these two events: a device index when
                // added, an instance id when removed.
                s.OpenPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                s.ClosePad(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                // A single event can give two inputs, a release and a press, when the stick flicks
                // from one side to the other.
                for (InputEvent& pad : s.padEvents.Translate(e))
                    input.Push(std::move(pad));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                s.mouseAt = toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                s.mouseDown = true;
                input.PointerDown(0, s.mouseAt);
                break;
            case SDL_MOUSEMOTION:
                // Movement counts only during a drag; without the button held there is no hover to
                // report.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !s.mouseDown) break;
                s.mouseAt = toDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                input.PointerMove(0, s.mouseAt);
                break;
            case SDL_MOUSEBUTTONUP:
                // The press may already have been ended by ReleasePointers when focus went, in
                // which case this release is skipped.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !s.mouseDown)
                    break;
                s.mouseAt = toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                s.mouseDown = false;
                input.PointerUp(0, s.mouseAt);
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                float steps = e.wheel.preciseY;
                // Undoes the system's reversed scrolling: a flipped -1 becomes 1 step.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
                if (steps != 0)
                    input.Scroll(
                        toDesign(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)),
                        steps);
                break;
            }
            case SDL_FINGERDOWN: {
                auto key = std::make_pair(e.tfinger.touchId, e.tfinger.fingerId);
                // A second report of a finger already down must not give it another pointer id, or
                // the first would stay pressed.
                if (s.fingers.count(key)) break;
                int id = s.FreePointerId();
                s.fingers[key] = id;
                // SDL gives touch positions as fractions of the window: 0.5 across a 540-wide
                // window is 270, which then maps like a mouse position.
                Vector2 p =
                    toDesign(e.tfinger.x * static_cast<float>(winW), e.tfinger.y * static_cast<float>(winH));
                s.fingerAt[id] = p;
                input.PointerDown(id, p);
                break;
            }
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                auto it = s.fingers.find({e.tfinger.touchId, e.tfinger.fingerId});
                // Fingers let go by ReleasePointers are no longer listed, so their remaining
                // motion and release are ignored until they touch down again.
                if (it == s.fingers.end()) break;
                int id = it->second;
                Vector2 p =
                    toDesign(e.tfinger.x * static_cast<float>(winW), e.tfinger.y * static_cast<float>(winH));
                s.fingerAt[id] = p;
                if (e.type == SDL_FINGERMOTION) {
                    input.PointerMove(id, p);
                } else {
                    input.PointerUp(id, p);
                    // Frees the id for the next finger, hence after the release was sent with it.
                    s.fingers.erase(it);
                    s.fingerAt.erase(id);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        s.focused = false;
                        s.ReleasePointers(input);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        s.focused = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        s.minimized = true;
                        s.ReleasePointers(input);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        s.minimized = false;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // Also refreshes winW and winH, which the touch and mouse conversions use
                        // for the rest of the queue.
                        box = s.Box(winW, winH);
                        break;
                    default:
                        break;
                }
                // Worked out afresh from both flags: a window that loses focus and is then
                // minimized pauses once, and restoring it without focus leaves it paused.
                s.SetPaused(!s.focused || s.minimized);
                break;
            default:
                break;
        }
    }
}

// Losing focus alone does not stop the drawing, since the window may still be visible beside
// others.
bool SdlBackend::WantsDrawList() const {
    return !impl_->minimized;
}

void SdlBackend::Present(const DrawList& list) {
    int winW = 0, winH = 0;
    // Fitted again rather than kept from the poll, because the size may have changed since.
    Letterbox box = impl_->Box(winW, winH);
    impl_->painter->Draw(list, box);
    SDL_RenderPresent(impl_->renderer);
    // From here on StartPads may start the controllers.
    impl_->presented = true;
}

// Waits until the next frame is due and returns the seconds since the previous call, waiting
// included. A target of zero or less means no waiting, unless the window is minimized.
float SdlBackend::NextFrameDelta(int targetFrameRate) {
    Impl& s = *impl_;
    Clock::time_point now = Clock::now();
    // Hidden, there is nothing to show: a few frames a second keep timers and sound going.
    int fps = targetFrameRate;
    // A target of 60 drops to 10, a target of 5 stays 5, and an unlimited one becomes 10.
    if (s.minimized) fps = fps > 0 ? std::min(fps, 10) : 10;
    // There is no earlier frame to measure from, so the first call returns a nominal step without
    // waiting: 1/60 of a second at 60 or with no limit.
    if (!s.started) {
        s.started = true;
        s.last = s.next = now;
        return fps > 0 ? 1.0f / static_cast<float>(fps) : 1.0f / 60.0f;
    }
    if (fps > 0) {
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        // The due time moves on from the last due time, not from now, so small oversleeps do not
        // add up. At 60 a second, a frame due at 16.7 ms that wakes at 17.5 is still followed by
        // one due at 33.3.
        s.next += period;
        // Behind by more than a frame: start afresh rather than rushing frames to catch up.
        if (s.next + period < now) s.next = now;
        // With vsync the present already waited; sleep only when clearly early.
        const auto slack = s.vsync && !s.minimized ? std::chrono::milliseconds(2) : Clock::duration::zero();
        // With vsync, being 1.5 ms early is let through and 5 ms early sleeps; without it, or
        // minimized, being early by any amount sleeps.
        if (s.next > now + slack) std::this_thread::sleep_until(s.next);
        // Read again after the sleep, so the wait counts towards this frame's delta and not the
        // next one's.
        now = Clock::now();
    }
    // Not capped: after a long stall the full time is returned.
    float dt = std::chrono::duration<float>(now - s.last).count();
    s.last = now;
    return dt;
}

}  // namespace engine
