/*
 * Turns one SDL controller event into zero or more pad events for the engine. Button events go
 * through a lookup and become a press or a release. Left-stick motion is split by axis and
 * compared with two thresholds, and the pushed flags kept between calls decide whether anything
 * changed. Since those flags carry the stick's state, one PadEvents object has to see the events
 * in the order they arrive.
 */
#include "engine/sdl/PadEvents.h"

namespace engine {

namespace {
constexpr int kPushAt = 16384;     // half of the axis
constexpr int kReleaseAt = 10923;  // a third

InputEvent PadEvent(PadButton b, bool down) {
    InputEvent e{down ? InputEvent::Type::PadDown : InputEvent::Type::PadUp, 0, {}, Key::Unknown, {}};
    e.pad = b;
    return e;
}
}  // namespace

PadButton MapPadButton(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::Unknown;
    }
}

// Each half of the axis is measured as a distance along its own direction, so one test serves
// both. With pushed remembered, 17000 presses the positive side, 12000 keeps it held and 10000
// releases it. A jump from -20000 to 20000 yields the negative release, then the positive press.
void PadEvents::Axis(int value, PadButton negative, PadButton positive, Direction& neg, Direction& pos,
                     std::vector<InputEvent>& out) {
    // Let go before pressing, so a flick across reads as one direction after the other.
    auto release = [&](Direction& d, PadButton b, int along) {
        if (d.pushed && along < kReleaseAt) {
            d.pushed = false;
            out.push_back(PadEvent(b, false));
        }
    };
    auto push = [&](Direction& d, PadButton b, int along) {
        if (!d.pushed && along >= kPushAt) {
            d.pushed = true;
            out.push_back(PadEvent(b, true));
        }
    };
    // Negating is done in int, so the axis minimum of -32768 becomes 32768 without overflowing.
    release(neg, negative, -value);
    release(pos, positive, value);
    push(neg, negative, -value);
    push(pos, positive, value);
}

std::vector<InputEvent> PadEvents::Translate(const SDL_Event& e) {
    std::vector<InputEvent> out;
    switch (e.type) {
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const PadButton b = MapPadButton(e.cbutton.button);
            // Buttons the engine has no name for yield no event at all.
            if (b != PadButton::Unknown) out.push_back(PadEvent(b, e.type == SDL_CONTROLLERBUTTONDOWN));
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            // SDL's y axis grows downwards.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                Axis(e.caxis.value, PadButton::DpadLeft, PadButton::DpadRight, left_, right_, out);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                Axis(e.caxis.value, PadButton::DpadUp, PadButton::DpadDown, up_, down_, out);
            break;
        default:
            break;
    }
    return out;
}

}  // namespace engine
