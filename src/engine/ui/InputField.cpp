/*
 * A single-line text field that edits at the end of its text while it has keyboard focus. Clicking
 * asks the event system for focus, which calls back OnSelect; typed text and backspace then go
 * through SetText, the one place where text_ is filtered and changes are reported. Refresh copies
 * the state to the child text objects. Losing focus, by whatever route, ends in OnDeselect, which
 * reports the finished text.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/TypeRegistry.h"
#include "engine/Utf8.h"
#include "engine/ui/Text.h"

namespace engine {

BP_REGISTER_COMPONENT(InputField, Component) {
    t.Field("contentType", &InputField::contentType);
    t.Field("characterLimit", &InputField::characterLimit);
    t.Field("interactable", &InputField::interactable);
    t.Property("text", &InputField::text, &InputField::SetText);
}

void InputField::Awake() {
    // Both children are optional; Refresh skips whichever is absent.
    if (GameObject* g = gameObject()->Find("Text")) textComponent_ = g->GetComponent<Text>();
    if (GameObject* g = gameObject()->Find("Placeholder")) placeholder_ = g->GetComponent<Text>();
    Refresh();
}

// The answer depends on text_ as built so far. For an integer, "-5-3" becomes "-53", since a minus
// is taken only while the text is empty; an email address keeps only its first @.
bool InputField::Accepts(char32_t ch) const {
    // Control characters, line breaks and tabs included, are refused for every content type.
    if (ch < 0x20 || ch == 0x7F) return false;
    switch (contentType) {
        case ContentType::Standard:
            return true;
        case ContentType::IntegerNumber:
            return (ch >= '0' && ch <= '9') || (ch == '-' && text_.empty());
        case ContentType::EmailAddress: {
            if (ch >= 0x80) return false;
            if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
            if (ch == '@') return text_.find('@') == std::string::npos;
            static const std::string_view kAllowed = "!#$%&'*+-/=?^_`{|}~.";
            return kAllowed.find(static_cast<char>(ch)) != std::string_view::npos;
        }
    }
    return false;
}

void InputField::SetText(const std::string& value) {
    std::string old = text_;
    // Emptied first because Accepts looks at text_ while it is rebuilt.
    text_.clear();
    size_t count = 0;
    for (char32_t ch : utf8::Decode(value)) {
        // The limit counts accepted characters, not bytes, and zero or less means no limit. With a
        // limit of 3, "a", a tab and "bcd" give "abc".
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        if (!Accepts(ch)) continue;
        utf8::Append(text_, ch);
        ++count;
    }
    Refresh();
    // Input that was filtered away entirely causes no call. The list is copied because a listener
    // may change it.
    if (text_ != old) {
        auto listeners = onValueChanged;
        for (auto& l : listeners)
            l(text_);
    }
}

void InputField::Refresh() {
    // The caret shows in the first half of each second since focus: at 1.3 s the remainder 0.3
    // shows it, at 1.7 s it is hidden. It is added to the displayed text only, never to text_.
    bool caretOn =
        focused_ && Engine::Current() && std::fmod(Time::realtimeSinceStartup() - blinkStart_, 1.0) < 0.5;
    if (textComponent_) textComponent_->text = text_ + (caretOn ? "|" : "");
    if (placeholder_) placeholder_->gameObject()->SetActive(text_.empty() && !focused_);
}

void InputField::Update() {
    if (focused_) Refresh();
}

void InputField::OnPointerClick(PointerEventData&) {
    if (interactable) Engine::Get().eventSystem().SetSelected(gameObject());
}

void InputField::OnSelect() {
    focused_ = true;
    // Restarting the blink makes the caret visible at once.
    blinkStart_ = Time::realtimeSinceStartup();
    Refresh();
}

void InputField::OnDeselect() {
    if (!focused_) return;
    // Cleared before the listeners run, so they find the edit finished and the caret gone.
    focused_ = false;
    Refresh();
    auto listeners = onEndEdit;
    for (auto& l : listeners)
        l(text_);
}

void InputField::OnTextInput(const std::string& utf8Text) {
    if (!focused_) return;
    // The whole text is filtered again, so pasted text obeys the same rules and limit as single
    // keys.
    SetText(text_ + utf8Text);
}

void InputField::OnKey(int key) {
    if (!focused_) return;
    if (key == static_cast<int>(Key::Backspace)) {
        SetText(utf8::DropLast(text_));
    } else if (key == static_cast<int>(Key::Enter) || key == static_cast<int>(Key::Escape)) {
        // Enter and Escape both keep the text; clearing the selection leads to OnDeselect and so
        // to onEndEdit.
        Engine::Get().eventSystem().SetSelected(nullptr);
    }
}

}  // namespace engine
