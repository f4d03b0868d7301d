/*
 * Runs a popup window from opening to release. Show orders the window among its siblings, sets up
 * the touch blocker and dimming mask, calls OnShow and, unless the window is already up, starts
 * the opening animation that ends in OnShowFinish. Close goes back through OnClose and
 * PlayHideAnimation, which hides or destroys the object. isShown tells a first Show from a
 * repeated one and keeps a second Close from running the hooks again.
 */
#include "ui/BaseWindow.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "ui/Empty4Raycast.h"
#include "ui/ViewHelper.h"
#include "ui/WindowKeys.h"

BP_REGISTER_COMPONENT(BaseWindow, ViewComponent) {
    t.Field("_canCloseBySys", &BaseWindow::_canCloseBySys);
    t.Field("autoRelease", &BaseWindow::autoRelease);
    t.Field("endVec", &BaseWindow::endVec);
    t.Field("isDock", &BaseWindow::isDock);
    t.Field("isHideOther", &BaseWindow::isHideOther);
    t.Field("mask", &BaseWindow::mask);
    t.Field("maskAniTime", &BaseWindow::maskAniTime);
    t.Field("scaleAniTime", &BaseWindow::scaleAniTime);
    t.Field("scaleEaseType", &BaseWindow::scaleEaseType);
    t.Field("scaleScope", &BaseWindow::scaleScope);
    t.Field("startVec", &BaseWindow::startVec);
    t.Field("touchMode", &BaseWindow::touchMode);
    t.Field("windowAnimation", &BaseWindow::windowAnimation);
    t.Field("windowType", &BaseWindow::windowType);
    t.Field("zorder", &BaseWindow::zorder);
}

namespace {
constexpr float kMaskSize = 2048;    // the dimming mask's side, at least
constexpr float kFadeTime = 0.25f;   // a Fade window's opening
constexpr float kSlideTime = 0.45f;  // a MoveFromLeft window's opening
}  // namespace

void BaseWindow::Init(const Payload::Array& objects) {
    ViewComponent::Init(objects);
    _isInit = true;
}

void BaseWindow::Show(const Payload::Array& param) {
    if (zorder != 0) {
        gameObject()->SetSiblingIndex(zorder);
    } else {
        gameObject()->SetAsLastSibling();
    }
    // Only a different, shown, undocked Normal window gives way. This must come before topWindow
    // is overwritten below, because the old top is found only through it.
    if (isHideOther) {
        BaseWindow* top = topWindow.get();
        if (top && top != this && top->WindowKey() != WindowKey() && !top->isDock &&
            top->windowType == WindowType::Normal && top->isShown) {
            top->Close();
        }
    }
    if (windowType == WindowType::Normal) topWindow = this;
    ChangeTouchMode(touchMode);
    // On a first showing isShown is still false here, so a mask with a fade time starts at alpha 0
    // and the DOFade at the end of Show brings it up to its value.
    ChangeMask(mask);
    // OnShow is overridable and may destroy this window; the Ref is then empty and no member is
    // touched afterwards.
    engine::Ref<BaseWindow> self(this);
    OnShow(param);
    if (!self) return;
    if (isShown) {
        OnShowFinish();
        return;
    }
    isShown = true;
    PlayShowAnimation();
    if (_windowMask && mask > 0 && maskAniTime > 0) engine::DOFade(_windowMask.get(), mask, maskAniTime);
}

// topWindow is let go even when the window is not shown, and no earlier window takes its place.
// isShown drops before OnClose, so a Close called from inside that hook returns early.
void BaseWindow::Close() {
    if (topWindow.get() == this) topWindow.reset();
    if (!isShown) return;
    isShown = false;
    engine::Ref<BaseWindow> self(this);
    OnClose();
    if (self) PlayHideAnimation();
}

void BaseWindow::ChangeTouchMode(TouchMode mode) {
    touchMode = mode;
    // The blocker is kept and only stops receiving touches, so a later mode can switch it on again
    // without creating another.
    if (mode == TouchMode::None) {
        if (auto* g = _touchMask.get()) g->GetComponent<Empty4Raycast>()->SetRaycastTarget(false);
        return;
    }
    if (!_touchMask) {
        engine::GameObject* g = engine::GameObject::Create("touchMask", gameObject());
        g->AddComponent<Empty4Raycast>();
        g->SetAsFirstSibling();
        g->transform()->SetLocalScale(engine::Vector3::one());
        g->transform()->SetLocalPosition({0, 0, 0});
        _touchMask = g;
    }
    engine::GameObject* g = _touchMask.get();
    g->GetComponent<Empty4Raycast>()->SetRaycastTarget(true);
    // Window mode takes the window's size at this moment. A resize does not change it, because
    // FitToScreen sizes the blocker only in Screen mode.
    if (mode == TouchMode::Window) {
        g->transform()->SetSize(transform()->size());
    } else {
        FitToScreen();
    }
}

// The screen is the part of the design space the window shows; on a wide desktop window it is
// wider than the 2048 units of the mask, which then grows to twice the screen, enough to cover it
// while the opening animation starts the window at half size or more.
void BaseWindow::FitToScreen() {
    fittedFor_ = engine::Screen::epoch();
    const engine::Rect screen = engine::Screen::view();
    if (engine::GameObject* g = _touchMask.get(); g && touchMode == TouchMode::Screen)
        g->transform()->SetSize({screen.width, screen.height});
    // A 1280 x 720 view gives a mask of 2560 x 2048: the width is doubled, while twice the height,
    // 1440, stays below the minimum.
    if (engine::Image* m = _windowMask.get())
        m->transform()->SetSizeDelta(
            {std::max(kMaskSize, 2 * screen.width), std::max(kMaskSize, 2 * screen.height)});
}

void BaseWindow::LateUpdate() {
    if (fittedFor_ != engine::Screen::epoch()) FitToScreen();
    if (isShown && !KeysAreMine()) WindowKeys::Handle(*this);
}

void BaseWindow::ChangeMask(float value) {
    mask = value;
    if (value > 0) {
        if (!_windowMask) {
            engine::GameObject* g = engine::GameObject::Create("windowMask", gameObject());
            g->SetAsFirstSibling();
            auto* image = g->AddComponent<engine::Image>();
            image->SetColor(engine::Color::black());
            image->SetRaycastTarget(false);
            _windowMask = image;
            FitToScreen();
        }
        // Without a fade time the value applies at once. With one, a window not yet shown starts
        // clear for the fade in Show, and on a shown window the alpha is left as it is.
        if (maskAniTime <= 0) {
            _windowMask->SetAlpha(value);
        } else if (!isShown) {
            _windowMask->SetAlpha(0);
        }
    } else if (_windowMask) {
        _windowMask->SetAlpha(0);
    }
}

void BaseWindow::PlayShowAnimation() {
    auto* rt = transform();
    switch (windowAnimation) {
        case WindowAnimation::None:
            OnShowFinish();
            break;
        case WindowAnimation::Scale:
            rt->SetLocalScale(startVec);
            // Kept in tweener so that PlayHideAnimation can kill a scale still running when the
            // window closes.
            tweener = engine::DOScale(rt, endVec, scaleAniTime);
            tweener->SetEase(scaleEaseType, scaleScope).OnComplete([this] { OnShowFinish(); });
            break;
        case WindowAnimation::MoveFromLeft:
            MoveFromLeft();
            break;
        case WindowAnimation::MoveToRight: {
            engine::GameObject* content = gameObject()->Find("content");
            if (!content) {
                OnShowFinish();
                break;
            }
            auto* crt = content->transform();
            engine::Vector3 lp = crt->localPosition();
            // With the window at x 0 and a screen width of 720, the content starts at -720 and
            // settles at -165, a fixed place, where MoveFromLeft returns to the position it found.
            crt->SetLocalPosition({rt->localPosition().x - engine::Screen::width, lp.y, lp.z});
            engine::DOLocalMoveX(crt, -165, 1.0f)->SetEase(engine::Ease::OutBack).OnComplete([this] {
                OnShowFinish();
            });
            break;
        }
        case WindowAnimation::Fade:
            FadeIn();
            break;
    }
}

// A Fade window fades its group in; then it has finished showing like any other.
void BaseWindow::FadeIn() {
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(0);
    engine::DOFade(group, 1, kFadeTime)->SetEase(engine::Ease::Linear).OnComplete([this] { OnShowFinish(); });
}

// The opening of a MoveFromLeft window: its "content" (or the window itself) slides in from the left.
void BaseWindow::MoveFromLeft() {
    engine::GameObject* content = gameObject()->Find("content");
    auto* target = content ? content->transform() : transform();
    engine::Vector3 home = target->localPosition();
    target->SetLocalPosition({home.x - engine::Screen::width, home.y, home.z});
    engine::DOLocalMoveX(target, home.x, kSlideTime)->SetEase(engine::Ease::OutCubic).OnComplete([this] {
        OnShowFinish();
    });
}

// No closing animation runs here: OnHideFinish follows at once, then the window is either
// deactivated and kept, or destroyed.
void BaseWindow::PlayHideAnimation() {
    if (tweener) {
        tweener->Kill(false);
        tweener.reset();
    }
    engine::Ref<BaseWindow> self(this);
    OnHideFinish();
    if (!self) return;
    if (!autoRelease) {
        gameObject()->SetActive(false);
        return;
    }
    // A Float window is destroyed without this call. For the others it comes first, while the
    // window and its key still exist.
    if (windowType != WindowType::Float) ViewHelper::Instance().RemoveWindow(WindowKey(), this);
    engine::Destroy(gameObject());
}
