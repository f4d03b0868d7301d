/*
 * Keeps the table of play actions and the player's key lists for them, and answers whether an
 * action was pressed this frame. The lists in keys_ run parallel to kActions, and both are indexed
 * by the PlayAction value. The constructor loads the stored table and fills gaps with defaults;
 * Bind and ResetToDefaults change the lists and store them at once. Lookups count on a key being
 * in one list at most, which Load and Bind both keep up.
 */
#include "gameplay/KeyBindings.h"

#include <algorithm>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

using engine::Key;
using engine::PadButton;

namespace {
// One line per action; a new action is one more line here and one in PlayAction.
constexpr PlayActionInfo kActions[] = {
    {PlayAction::Piece1, "Piece1", "First piece", {Key::Num1, Key::Unknown}, PadButton::Unknown},
    {PlayAction::Piece2, "Piece2", "Second piece", {Key::Num2, Key::Unknown}, PadButton::Unknown},
    {PlayAction::Piece3, "Piece3", "Third piece", {Key::Num3, Key::Unknown}, PadButton::Unknown},
    {PlayAction::NextPiece, "NextPiece", "Next piece", {Key::Tab, Key::Unknown}, PadButton::RightShoulder},
    {PlayAction::PreviousPiece,
     "PreviousPiece",
     "Piece before",
     {Key::Unknown, Key::Unknown},
     PadButton::LeftShoulder},
    {PlayAction::Left, "Left", "Move left", {Key::Left, Key::Unknown}, PadButton::DpadLeft},
    {PlayAction::Right, "Right", "Move right", {Key::Right, Key::Unknown}, PadButton::DpadRight},
    {PlayAction::Up, "Up", "Move up", {Key::Up, Key::Unknown}, PadButton::DpadUp},
    {PlayAction::Down, "Down", "Move down", {Key::Down, Key::Unknown}, PadButton::DpadDown},
    {PlayAction::Place, "Place", "Place", {Key::Enter, Key::Space}, PadButton::A},
    {PlayAction::PutBack, "PutBack", "Put back", {Key::Escape, Key::Unknown}, PadButton::B},
    {PlayAction::Refresh, "Refresh", "New pieces", {Key::R, Key::Unknown}, PadButton::X},
    {PlayAction::Delete, "Delete", "Delete a piece", {Key::D, Key::Unknown}, PadButton::Y},
    {PlayAction::Settings, "Settings", "Settings", {Key::S, Key::Unknown}, PadButton::Start},
    {PlayAction::Hint, "Hint", "Show a hint", {Key::H, Key::Unknown}, PadButton::Back},
};

// Drops the Unknown fillers, so Piece1 gives one key, Place two and PreviousPiece an empty list.
std::vector<Key> Defaults(const PlayActionInfo& info) {
    std::vector<Key> out;
    for (Key k : info.keys)
        if (k != Key::Unknown) out.push_back(k);
    return out;
}

std::string Joined(const std::vector<Key>& keys) {
    if (keys.empty()) return "-";
    std::string out;
    for (Key k : keys) {
        if (!out.empty()) out += " / ";
        out += engine::KeyName(k);
    }
    return out;
}
}  // namespace

std::span<const PlayActionInfo> KeyBindings::Actions() {
    return kActions;
}

// The enum value is the row number, so kActions must stay in the order of PlayAction; a row out of
// place would answer for another action.
const PlayActionInfo& KeyBindings::Info(PlayAction a) {
    return kActions[static_cast<size_t>(a)];
}

KeyBindings::KeyBindings() {
    Load();
}

const char* KeyBindings::PadName(PadButton b) {
    switch (b) {
        case PadButton::A:
            return "A";
        case PadButton::B:
            return "B";
        case PadButton::X:
            return "X";
        case PadButton::Y:
            return "Y";
        case PadButton::Back:
            return "Back";
        case PadButton::Start:
            return "Start";
        case PadButton::LeftShoulder:
            return "LB";
        case PadButton::RightShoulder:
            return "RB";
        case PadButton::DpadUp:
            return "D-pad \u2191";
        case PadButton::DpadDown:
            return "D-pad \u2193";
        case PadButton::DpadLeft:
            return "D-pad \u2190";
        case PadButton::DpadRight:
            return "D-pad \u2192";
        case PadButton::Unknown:
            break;
    }
    return "";
}

// A key without a name is refused because the stored table holds names: it could not be found
// again on loading.
bool KeyBindings::Bindable(Key k) {
    // Escape stays the way out of the keys window (and of the game); F11 is the window's.
    return k != Key::Unknown && k != Key::F11 && k != Key::Escape && engine::KeyName(k)[0] != '\0';
}

// A hand-edited or damaged table never leaves a key doing two things: the action listed first keeps
// it, and what is missing or unreadable falls back to its default where that key is still free.
void KeyBindings::Load() {
    // One empty list per action, before anything indexes keys_.
    keys_.assign(std::size(kActions), {});
    Json stored = Json::object();
    const std::string text = engine::PlayerPrefs::GetString(kPrefsKey, "");
    if (!text.empty()) {
        // With exceptions off, bad text gives a discarded value, which is no object either, so
        // broken text and a wrong top-level type take the same way out.
        stored = Json::parse(text, nullptr, false);
        if (!stored.is_object()) {
            engine::Debug::LogError("keys: unreadable {}, using the defaults", kPrefsKey);
            stored = Json::object();
        }
    }
    std::vector<Key> taken;
    // Claims a key for one action, or refuses it when another already has it. Unlike Bindable it
    // lets Escape through, since that is PutBack's default and may stand in the stored table.
    auto take = [&](Key k) {
        if (k == Key::Unknown || k == Key::F11 || engine::KeyName(k)[0] == '\0' ||
            std::count(taken.begin(), taken.end(), k))
            return false;
        taken.push_back(k);
        return true;
    };
    std::vector<bool> fromStore(std::size(kActions), false);
    for (size_t i = 0; i < std::size(kActions); ++i) {
        auto it = stored.find(kActions[i].id);
        if (it == stored.end() || !it->is_array()) continue;
        // An array counts as stored even when empty, so an action that a swap left without keys
        // stays that way after a restart instead of getting its default back.
        fromStore[i] = true;
        for (const auto& name : *it)
            if (name.is_string() && keys_[i].size() < 2) {
                // The limit of two is tested before the key is claimed, so a surplus name does not
                // block that key for a later action.
                const Key k = engine::KeyByName(name.get<std::string>());
                if (take(k)) keys_[i].push_back(k);
            }
    }
    // Defaults last, so a stored key always wins over a default one.
    for (size_t i = 0; i < std::size(kActions); ++i) {
        // With only {"Hint": ["D"]} stored, Hint has claimed D by now, so Delete finds its default
        // taken and ends up with no key.
        if (fromStore[i]) continue;
        for (Key k : Defaults(kActions[i]))
            if (take(k)) keys_[i].push_back(k);
    }
}

// Writes every action under its id, not its row number, so a stored table still matches when rows
// are added; an action without keys is written as an empty array.
void KeyBindings::Store() const {
    Json out = Json::object();
    for (size_t i = 0; i < std::size(kActions); ++i) {
        Json names = Json::array();
        for (Key k : keys_[i])
            names.push_back(engine::KeyName(k));
        out[kActions[i].id] = std::move(names);
    }
    engine::PlayerPrefs::SetString(kPrefsKey, out.dump());
    engine::PlayerPrefs::Save();
}

const std::vector<Key>& KeyBindings::KeysOf(PlayAction a) const {
    return keys_[static_cast<size_t>(a)];
}

// The first match is the only one, as no key is in two lists. The result points into the static
// table and stays valid when bindings change.
const PlayActionInfo* KeyBindings::ActionOf(Key k) const {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (std::count(keys_[i].begin(), keys_[i].end(), k)) return &kActions[i];
    return nullptr;
}

std::string KeyBindings::KeysText(PlayAction a) const {
    return Joined(KeysOf(a));
}

std::string KeyBindings::DefaultKeysText(PlayAction a) {
    return Joined(Defaults(Info(a)));
}

// Binding R to Place by default: Refresh loses R and is left empty, so it takes Enter and Space,
// and Place keeps R alone. Binding Space to Refresh instead leaves Place with Enter, so nothing is
// handed over and R becomes free.
bool KeyBindings::Bind(PlayAction a, Key k) {
    if (!Bindable(k)) return false;
    std::vector<Key>& mine = keys_[static_cast<size_t>(a)];
    // A copy, because the list itself is overwritten below while the other action may still need
    // the old keys.
    std::vector<Key> old = mine;
    std::erase(old, k);
    // The owner is looked up before the key is added to this action; afterwards two lists would
    // hold it and the search could stop at the wrong one.
    if (const PlayActionInfo* other = ActionOf(k); other && other->action != a) {
        // It gives up the key; left with none, it takes this action's old ones.
        std::vector<Key>& theirs = keys_[static_cast<size_t>(other->action)];
        std::erase(theirs, k);
        if (theirs.empty()) theirs = old;
    }
    mine = {k};
    Store();
    return true;
}

// Nothing checks for clashes here, so the default keys in kActions must all differ.
void KeyBindings::ResetToDefaults() {
    for (size_t i = 0; i < std::size(kActions); ++i)
        keys_[i] = Defaults(kActions[i]);
    Store();
}

bool KeyBindings::KeyDown(const engine::Input& in, PlayAction a) const {
    for (Key k : KeysOf(a))
        if (in.GetKeyDown(k)) return true;
    return false;
}

// Static because pad buttons are fixed in the table. The three piece actions have no button, and
// Unknown must not be asked of the input.
bool KeyBindings::PadDown(const engine::Input& in, PlayAction a) {
    const PadButton b = Info(a).pad;
    return b != PadButton::Unknown && in.GetPadDown(b);
}

bool KeyBindings::Down(const engine::Input& in, PlayAction a) const {
    return KeyDown(in, a) || PadDown(in, a);
}
