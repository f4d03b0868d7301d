#pragma once
// Raw input queued by the back end (or a test) and consumed by the frame: pointers, keys, text and
// game-controller buttons (every attached pad feeds the same buttons).
#include <deque>
#include <set>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

enum class Key {
    Unknown,
    Escape,
    Space,
    Backspace,
    Enter,
    Left,
    Right,
    Delete,
    Tab,
    Up,
    Down,
    F11,
    Num1,
    Num2,
    Num3,
    R,
    D,
    S,
    // The rest of the letters and digits, so that any of them can be bound to an action.
    A,
    B,
    C,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Plus,  // + or = (the same key without shift), and the keypad's
    Minus
};

// A key's name as people read it and as bindings are stored ("A", "1", "Left", "Space"); "" for
// Unknown. KeyByName is its inverse and gives Unknown for a name it does not know.
const char* KeyName(Key k);
Key KeyByName(std::string_view name);

// A game controller's buttons, named by their place on an Xbox-style pad (A is the lower face button).
enum class PadButton {
    Unknown,
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight
};

struct InputEvent {
    enum class Type {
        PointerDown,
        PointerMove,
        PointerUp,
        Scroll,
        KeyDown,
        KeyUp,
        Text,
        Quit,
        PadDown,
        PadUp
    };
    Type type;
    int pointerId = 0;
    Vector2 position;  // design (screen) coordinates
    Key key = Key::Unknown;
    std::string text;
    float scroll = 0;  // wheel steps, positive away from the user
    bool alt = false;  // a key pressed with Alt held
    PadButton pad = PadButton::Unknown;
};

class Input {
  public:
    void Push(InputEvent e) { queue_.push_back(std::move(e)); }
    void PointerDown(int id, Vector2 pos) {
        Push({InputEvent::Type::PointerDown, id, pos, Key::Unknown, {}});
    }
    void PointerMove(int id, Vector2 pos) {
        Push({InputEvent::Type::PointerMove, id, pos, Key::Unknown, {}});
    }
    void PointerUp(int id, Vector2 pos) { Push({InputEvent::Type::PointerUp, id, pos, Key::Unknown, {}}); }
    void Scroll(Vector2 pos, float steps) {
        InputEvent e{InputEvent::Type::Scroll, 0, pos, Key::Unknown, {}};
        e.scroll = steps;
        Push(std::move(e));
    }
    void KeyDown(Key k, bool alt = false) {
        InputEvent e{InputEvent::Type::KeyDown, 0, {}, k, {}};
        e.alt = alt;
        Push(std::move(e));
    }
    void KeyUp(Key k) { Push({InputEvent::Type::KeyUp, 0, {}, k, {}}); }
    void PadDown(PadButton b) {
        InputEvent e{InputEvent::Type::PadDown, 0, {}, Key::Unknown, {}};
        e.pad = b;
        Push(std::move(e));
    }
    void PadUp(PadButton b) {
        InputEvent e{InputEvent::Type::PadUp, 0, {}, Key::Unknown, {}};
        e.pad = b;
        Push(std::move(e));
    }
    void Text(std::string utf8) { Push({InputEvent::Type::Text, 0, {}, Key::Unknown, std::move(utf8)}); }

    // Keys that went down during this frame's input phase.
    bool GetKeyDown(Key k) const { return downThisFrame_.count(k) > 0; }
    bool GetKey(Key k) const { return held_.count(k) > 0; }
    // Pad buttons that went down during this frame's input phase.
    bool GetPadDown(PadButton b) const { return padDownThisFrame_.count(b) > 0; }

    // --- engine internals ---
    std::deque<InputEvent>& queue() { return queue_; }
    void BeginFrame() {
        downThisFrame_.clear();
        padDownThisFrame_.clear();
    }
    void NotePad(PadButton b, bool down) {
        if (down) padDownThisFrame_.insert(b);
    }
    void NoteKey(Key k, bool down) {
        if (down) {
            downThisFrame_.insert(k);
            held_.insert(k);
        } else {
            held_.erase(k);
        }
    }

  private:
    std::deque<InputEvent> queue_;
    std::set<Key> downThisFrame_;
    std::set<Key> held_;
    std::set<PadButton> padDownThisFrame_;
};

}  // namespace engine
