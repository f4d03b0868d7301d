#pragma once
// What the player does on the board without a pointer, and the keys and pad buttons that do it.
// The keys are the player's to change (kept under "Desktop_KeyBindings" as {"Place": ["Enter",
// "Space"], ...}, the settings record keeping its own form); the pad's buttons are fixed. A key does
// one action at most: binding a key that another action has takes it from that action, which gets
// this action's old keys when it is left with none (a swap).
// Windows keep their own fixed keys (Tab and the arrows move, Enter and Space press).
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "util/Singleton.h"

enum class PlayAction {
    Piece1,
    Piece2,
    Piece3,
    NextPiece,
    PreviousPiece,
    Left,
    Right,
    Up,
    Down,
    Place,
    PutBack,
    Refresh,
    Delete,
    Settings,
    Hint,
};

struct PlayActionInfo {
    PlayAction action;
    const char* id;                   // its name in the stored table
    const char* label;                // what the help and keys windows call it
    std::array<engine::Key, 2> keys;  // by default; Unknown for none
    engine::PadButton pad;            // fixed
};

class KeyBindings : public Singleton<KeyBindings> {
  public:
    static constexpr const char* kPrefsKey = "Desktop_KeyBindings";

    // Every action in the order the windows list them.
    static std::span<const PlayActionInfo> Actions();
    static const PlayActionInfo& Info(PlayAction a);

    KeyBindings();

    // The keys bound to `a` now (one or two; none when a swap left it without).
    const std::vector<engine::Key>& KeysOf(PlayAction a) const;
    // The action `k` does, if any.
    const PlayActionInfo* ActionOf(engine::Key k) const;
    // "Enter / Space", "Tab", or "-" for none.
    std::string KeysText(PlayAction a) const;
    static std::string DefaultKeysText(PlayAction a);
    // "A", "LB", "D-pad ←"; "" for Unknown.
    static const char* PadName(engine::PadButton b);

    // Whether `k` may be bound at all: the window's own keys (F11, Escape) may not.
    static bool Bindable(engine::Key k);
    // Binds `k` alone to `a`, swapping as above. Stored at once. False
    // (nothing changed) for a key that is not bindable.
    bool Bind(PlayAction a, engine::Key k);
    // Back to the defaults, stored at once.
    void ResetToDefaults();

    // Whether `a`'s key or pad button went down this frame.
    bool Down(const engine::Input& in, PlayAction a) const;
    bool KeyDown(const engine::Input& in, PlayAction a) const;
    static bool PadDown(const engine::Input& in, PlayAction a);

  private:
    void Load();
    void Store() const;
    std::vector<std::vector<engine::Key>> keys_;  // by action
};
