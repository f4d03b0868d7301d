#pragma once
// Raw input queued by the back end (or a test) and consumed by the frame: pointers, keys, text.
#include <deque>
#include <set>
#include <string>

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
    H,
    N,
    Plus,  // + or = (the same key without shift), and the keypad's
    Minus
};

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, Scroll, KeyDown, KeyUp, Text, Quit };
    Type type;
    int pointerId = 0;
    Vector2 position;  // design (screen) coordinates
    Key key = Key::Unknown;
    std::string text;
    float scroll = 0;  // wheel steps, positive away from the user
    bool alt = false;  // a key pressed with Alt held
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
    void Text(std::string utf8) { Push({InputEvent::Type::Text, 0, {}, Key::Unknown, std::move(utf8)}); }

    // Keys that went down during this frame's input phase.
    bool GetKeyDown(Key k) const { return downThisFrame_.count(k) > 0; }
    bool GetKey(Key k) const { return held_.count(k) > 0; }

    // --- engine internals ---
    std::deque<InputEvent>& queue() { return queue_; }
    void BeginFrame() { downThisFrame_.clear(); }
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
};

}  // namespace engine
