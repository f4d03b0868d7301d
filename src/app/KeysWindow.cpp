/*
 * Lets the player rebind the board's keys one row at a time. The row index doubles as the
 * PlayAction value, and waiting_ holds it: OnClickRow sets it, Update polls the input while it is
 * not negative, and StopWaiting clears it and redraws. Awake must have built the rows first,
 * because Refresh writes through keys_ and hint.
 */
#include "app/KeysWindow.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "gameplay/KeyBindings.h"
#include "ui/ViewFactory.h"
#include "ui/Word.h"

BP_REGISTER_COMPONENT(KeysWindow, BaseWindow) {
    t.Method("OnClickRow", &KeysWindow::OnClickRow);
    t.Method("OnClickDefaultsBtn", &KeysWindow::OnClickDefaultsBtn);
    t.Method("OnClickCloseBtn", &KeysWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(KeysWindow);

void KeysWindow::Awake() {
    BaseWindow::Awake();
    hint = Bind<engine::Text>("content/hint");
    // One row per action, made from the template's row and stacked downwards, so the table can grow
    // by an action or two without the template changing.
    engine::GameObject* first = BindObject("content/row");
    // Read once before the loop, so every row is placed from the same origin: row 3 sits 3 * 44 =
    // 132 below the first.
    const engine::Vector2 top = first->transform()->anchoredPosition();
    int i = 0;
    for (const PlayActionInfo& a : KeyBindings::Actions()) {
        engine::GameObject* row = i == 0 ? first : engine::Instantiate(first, first->parent());
        row->name = std::string("row_") + a.id;
        row->transform()->SetAnchoredPosition({top.x, top.y - kRowPitch * static_cast<float>(i)});
        // The index is captured by value, so each row keeps its own number after the loop moves
        // on.
        row->GetComponent<engine::Button>()->AddListener([this, i] { OnClickRow(i); });
        std::string label = a.label;
        if (const char* pad = KeyBindings::PadName(a.pad); *pad) label += std::string("  (") + pad + ")";
        row->Find("label")->GetComponent<engine::Text>()->text = label;
        keys_.push_back(row->Find("keys")->GetComponent<engine::Text>());
        ++i;
    }
}

void KeysWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    StopWaiting();
}

void KeysWindow::OnClose() {
    StopWaiting();
    BaseWindow::OnClose();
}

std::string KeysWindow::RowText(int action) const {
    if (action == waiting_) return "...";
    return KeyBindings::Instance().KeysText(static_cast<PlayAction>(action));
}

void KeysWindow::Refresh() {
    for (size_t i = 0; i < keys_.size(); ++i)
        keys_[i]->text = RowText(static_cast<int>(i));
    if (waiting_ < 0) {
        hint->text = Word::GetWord("UI_keys_hint");
    } else {
        hint->text =
            Word::GetWord("UI_keys_press") + " " + KeyBindings::Info(static_cast<PlayAction>(waiting_)).label;
    }
}

void KeysWindow::StopWaiting() {
    // The hold is released only if a row was waiting, so closing an idle window leaves Escape
    // handling untouched.
    if (waiting_ >= 0) engine::Application::HoldEscape(false);
    waiting_ = -1;
    Refresh();
}

void KeysWindow::OnClickRow(int action) {
    // The index is later cast to PlayAction, so one outside the table is refused here.
    if (action < 0 || action >= static_cast<int>(KeyBindings::Actions().size())) return;
    waiting_ = action;
    Refresh();
}

void KeysWindow::OnClickDefaultsBtn() {
    KeyBindings::Instance().ResetToDefaults();
    StopWaiting();
}

bool KeysWindow::KeysAreMine() const {
    // The frame that took the answer still counts: StopWaiting has already reset waiting_, but the
    // same press still reads as down and would otherwise act on the window too.
    return waiting_ >= 0 || answeredOnFrame_ == engine::Time::frameCount();
}

void KeysWindow::Update() {
    if (waiting_ < 0) return;
    // While it waits, Escape is its answer, not the way out of the game.
    engine::Application::HoldEscape(true);
    const engine::Input& in = engine::Engine::Get().input();
    if (in.GetKeyDown(engine::Key::Escape) || in.GetPadDown(engine::PadButton::B)) {
        answeredOnFrame_ = engine::Time::frameCount();
        StopWaiting();
        return;
    }
    // Takes the first newly pressed key that may be bound, so of two pressed in one frame the
    // lower code wins. Keys that may not be bound are skipped and the row goes on waiting.
    for (int k = 1; k <= static_cast<int>(engine::Key::Num9); ++k) {
        const auto key = static_cast<engine::Key>(k);
        if (!in.GetKeyDown(key) || !KeyBindings::Bindable(key)) continue;
        KeyBindings::Instance().Bind(static_cast<PlayAction>(waiting_), key);
        answeredOnFrame_ = engine::Time::frameCount();
        StopWaiting();
        return;
    }
}
