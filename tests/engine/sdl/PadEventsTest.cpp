// Game-controller input: SDL's controller events become the engine's pad buttons, the left stick
// stands in for the d-pad without chattering, and a window delivers them (and every letter key) to
// the frame.
#include "engine/sdl/PadEvents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/Canvas.h"

using namespace engine;

namespace {

SDL_Event Button(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event Axis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

TEST(PadEventsTest, ButtonsMapOneToOne) {
    const struct {
        Uint8 sdl;
        PadButton pad;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::A},
        {SDL_CONTROLLER_BUTTON_B, PadButton::B},
        {SDL_CONTROLLER_BUTTON_X, PadButton::X},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
        {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
    };
    PadEvents pad;
    for (const auto& c : cases) {
        for (bool down : {true, false}) {
            const auto out = pad.Translate(Button(c.sdl, down));
            ASSERT_EQ(out.size(), 1u) << int(c.sdl);
            EXPECT_EQ(out[0].type, down ? InputEvent::Type::PadDown : InputEvent::Type::PadUp);
            EXPECT_EQ(out[0].pad, c.pad) << int(c.sdl);
        }
    }
    EXPECT_TRUE(pad.Translate(Button(SDL_CONTROLLER_BUTTON_GUIDE, true)).empty()) << "no use for it";
    EXPECT_TRUE(pad.Translate(Button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true)).empty());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_TRUE(pad.Translate(key).empty()) << "not a pad's";
}

// Past half way presses, under a third lets go; in between nothing changes, so a stick held near the
// line gives one press, not one per motion event.
TEST(PadEventsTest, TheLeftStickPressesTheDpadOnceWithHysteresis) {
    PadEvents pad;
    struct Step {
        Uint8 axis;
        Sint16 value;
        std::vector<std::pair<InputEvent::Type, PadButton>> expect;
    };
    using T = InputEvent::Type;
    const Step steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 12000, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, 20000, {{T::PadDown, PadButton::DpadRight}}},
        {SDL_CONTROLLER_AXIS_LEFTX, 30000, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, 12000, {}},  // between a third and half: still pushed
        {SDL_CONTROLLER_AXIS_LEFTX, 17000, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, 5000, {{T::PadUp, PadButton::DpadRight}}},
        // Straight across to the other side: right was let go above, left goes down.
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, {{T::PadDown, PadButton::DpadLeft}}},
        {SDL_CONTROLLER_AXIS_LEFTX,
         32767,
         {{T::PadUp, PadButton::DpadLeft}, {T::PadDown, PadButton::DpadRight}}},
        // SDL's y grows downwards.
        {SDL_CONTROLLER_AXIS_LEFTY, 25000, {{T::PadDown, PadButton::DpadDown}}},
        {SDL_CONTROLLER_AXIS_LEFTY,
         -25000,
         {{T::PadUp, PadButton::DpadDown}, {T::PadDown, PadButton::DpadUp}}},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, {}},  // the right stick is not the d-pad
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
    };
    int i = 0;
    for (const Step& s : steps) {
        const auto out = pad.Translate(Axis(s.axis, s.value));
        ASSERT_EQ(out.size(), s.expect.size()) << "step " << i;
        for (size_t j = 0; j < out.size(); ++j) {
            EXPECT_EQ(out[j].type, s.expect[j].first) << "step " << i;
            EXPECT_EQ(out[j].pad, s.expect[j].second) << "step " << i;
        }
        ++i;
    }
}

// Through a real window on the dummy driver: controller events and letter keys reach the frame as
// pressed this frame, and a report of a pad that cannot be opened changes nothing.
TEST(PadEventsTest, AWindowDeliversPadButtonsAndEveryLetterToTheFrame) {
    ASSERT_STREQ(std::getenv("SDL_VIDEODRIVER"), "dummy");
    SdlBackendOptions options;
    options.windowWidth = 320;
    options.windowHeight = 240;
    options.sound = false;
    std::unique_ptr<SdlBackend> backend;
    try {
        backend = std::make_unique<SdlBackend>(options);
    } catch (const std::runtime_error& e) {
        FAIL() << e.what();
    }
    SdlBackend* window = backend.get();
    EXPECT_FALSE(window->gamepadsStarted()) << "nothing for pads before the window shows a frame";
    Engine eng(std::move(backend));
    eng.targetFrameRate = 0;
    GameObject::Create("Canvas")->AddComponent<Canvas>();
    eng.Frame(1.0f / 60);
    EXPECT_FALSE(window->gamepadsStarted());

    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 57;  // no such device
    ASSERT_EQ(SDL_PushEvent(&added), 1);
    SDL_Event a = Button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_EQ(SDL_PushEvent(&a), 1) << SDL_GetError();
    SDL_Event h{};
    h.type = SDL_KEYDOWN;
    h.key.keysym.sym = SDLK_h;
    ASSERT_EQ(SDL_PushEvent(&h), 1);
    eng.Frame(1.0f / 60);
    EXPECT_TRUE(window->gamepadsStarted()) << "from the second frame";
    EXPECT_TRUE(eng.input().GetPadDown(PadButton::A));
    EXPECT_FALSE(eng.input().GetPadDown(PadButton::B));
    EXPECT_TRUE(eng.input().GetKeyDown(Key::H));
    EXPECT_FALSE(eng.quitRequested());

    SDL_Event up = Button(SDL_CONTROLLER_BUTTON_A, false);
    SDL_PushEvent(&up);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 57;
    SDL_PushEvent(&removed);
    eng.Frame(1.0f / 60);
    EXPECT_FALSE(eng.input().GetPadDown(PadButton::A)) << "pressed only on the frame it went down";
}

TEST(PadEventsTest, KeyNamesRoundTrip) {
    for (int i = 1; i <= static_cast<int>(Key::Num9); ++i) {
        const Key k = static_cast<Key>(i);
        ASSERT_STRNE(KeyName(k), "") << i;
        EXPECT_EQ(KeyByName(KeyName(k)), k) << KeyName(k);
    }
    EXPECT_EQ(KeyByName("Hyper"), Key::Unknown);
    EXPECT_STREQ(KeyName(Key::Unknown), "");
}

}  // namespace
