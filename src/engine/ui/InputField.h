#pragma once
// A one-line text entry. Clicking it takes keyboard focus; typed text is appended, Backspace removes
// the last character, Enter or a click elsewhere ends the edit. Shows its "Placeholder" child when
// empty and its text on the "Text" child.
#include <functional>
#include <string>
#include <vector>

#include "engine/EnumNames.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Text;

class InputField : public Component, public IPointerClickHandler, public ISelectHandler {
    BP_TYPE(InputField)
  public:
    enum class ContentType { Standard = 0, EmailAddress = 1, IntegerNumber = 2 };

    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // 0 = none (counted in characters, not bytes)
    bool interactable = true;

    const std::string& text() const { return text_; }
    // Filters by content type and limit, as typing would.
    void SetText(const std::string& value);
    bool isFocused() const { return focused_; }

    std::vector<std::function<void(const std::string&)>> onValueChanged;
    std::vector<std::function<void(const std::string&)>> onEndEdit;

    void Awake() override;
    void Update() override;
    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& utf8) override;
    void OnKey(int key) override;

  private:
    bool Accepts(char32_t ch) const;
    void Refresh();
    std::string text_;
    bool focused_ = false;
    Text* textComponent_ = nullptr;
    Text* placeholder_ = nullptr;
    double blinkStart_ = 0;
};

BP_ENUM_NAMES(InputField::ContentType, {"Standard", InputField::ContentType::Standard},
              {"EmailAddress", InputField::ContentType::EmailAddress},
              {"IntegerNumber", InputField::ContentType::IntegerNumber})

}  // namespace engine
