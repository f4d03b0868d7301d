/*
 * Turns key and pad presses into moves of a single focus shared by all windows, or into a press of
 * the focused button. Handle rebuilds the ordered list of usable buttons on each relevant key
 * press, so buttons that were hidden or disabled drop out without bookkeeping. Focus alone changes
 * the highlight and remembers the scale to put back.
 */
#include "ui/WindowKeys.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/ui/Button.h"
#include "ui/BaseWindow.h"
#include "ui/ViewHelper.h"

namespace {
engine::Ref<engine::Button> focused_;
engine::Vector3 restScale_;  // the focused button's own scale

std::vector<engine::Button*> ButtonsOf(BaseWindow& w) {
    std::vector<engine::Button*> out;
    for (engine::Button* b : w.gameObject()->GetComponentsInChildren<engine::Button>())
        if (b->gameObject()->activeInHierarchy() && b->IsInteractable()) out.push_back(b);
    // Reading order: rows top to bottom, then left to right.
    std::stable_sort(out.begin(), out.end(), [](engine::Button* a, engine::Button* b) {
        const engine::Vector3 pa = a->transform()->position(), pb = b->transform()->position();
        // Heights up to 8 apart count as one row: buttons at y 300 and 295 are ordered by x, but
        // 300 comes before 290.
        if (std::abs(pa.y - pb.y) > 8) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}
}  // namespace

engine::Button* WindowKeys::focused() {
    return focused_.get();
}

void WindowKeys::Focus(engine::Button* button) {
    // The old button is restored before the new scale is read, so focusing the same button again
    // gives 1.08 times its own scale, not 1.08 twice.
    if (engine::Button* old = focused_.get()) old->transform()->SetLocalScale(restScale_);
    focused_ = button;
    if (!button) return;
    restScale_ = button->transform()->localScale();
    button->transform()->SetLocalScale(restScale_ * kFocusScale);
}

void WindowKeys::Handle(BaseWindow& window) {
    if (ViewHelper::Instance().TopInputWindow() != &window) return;
    const engine::Input& in = engine::Engine::Get().input();
    using engine::Key;
    using engine::PadButton;
    const bool next = in.GetKeyDown(Key::Tab) || in.GetKeyDown(Key::Down) || in.GetKeyDown(Key::Right) ||
                      in.GetPadDown(PadButton::DpadDown) || in.GetPadDown(PadButton::DpadRight);
    const bool back = in.GetKeyDown(Key::Up) || in.GetKeyDown(Key::Left) ||
                      in.GetPadDown(PadButton::DpadUp) || in.GetPadDown(PadButton::DpadLeft);
    const bool press = in.GetKeyDown(Key::Enter) || in.GetKeyDown(Key::Space) || in.GetPadDown(PadButton::A);
    const bool leave = in.GetPadDown(PadButton::B);
    if (!next && !back && !press && !leave) return;
    const std::vector<engine::Button*> buttons = ButtonsOf(window);
    if (leave) {
        // A pad has no Escape: B is the window's close button, where it has one.
        for (engine::Button* b : buttons)
            if (b->gameObject()->name == kCloseButton) {
                Focus(nullptr);
                b->Press();
                return;
            }
        return;
    }
    // Also misses when the focused button was destroyed, became unusable or belongs to another
    // window.
    auto at = std::find(buttons.begin(), buttons.end(), focused_.get());
    if (at == buttons.end()) {
        // Nothing of this window has the focus yet: the first key only shows where it is.
        Focus(buttons.empty() ? nullptr : buttons.front());
        return;
    }
    if (press) {
        engine::Button* b = *at;
        // The focus is dropped first because pressing may close the window; the button is back at
        // its own scale by then.
        Focus(nullptr);
        b->Press();
        return;
    }
    const auto n = static_cast<long>(buttons.size());
    // Adding n keeps the index from going negative: with 3 buttons, back from 0 gives (0 - 1 + 3)
    // % 3 = 2, and next from 2 gives 0.
    const long i = ((at - buttons.begin()) + (next ? 1 : -1) + n) % n;
    Focus(buttons[static_cast<size_t>(i)]);
}
