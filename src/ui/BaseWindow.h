#pragma once
// Base of every popup window: created from its template on demand, shown with an opening animation
// over a dimming mask and a touch blocker, and released when it closes.
#include <string>

#include "engine/EnumNames.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ProcessState.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweener.h"
#include "ui/ViewComponent.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine
class Empty4Raycast;

class BaseWindow : public ViewComponent {
    BP_TYPE(BaseWindow)
  public:
    enum class TouchMode { None = 0, Window = 1, Screen = 2 };
    enum class WindowAnimation { None = 0, Scale = 1, Fade = 2, MoveFromLeft = 3, MoveToRight = 4 };
    enum class WindowType { Normal = 0, Modal = 1, Float = 2 };

    // The current top normal window, or none.
    static inline engine::ProcessWide<engine::Ref<BaseWindow>> topWindow;

    // Stored per window in its template.
    bool _canCloseBySys = true;
    bool autoRelease = true;
    engine::Vector3 endVec{1, 1, 1};
    bool isDock = false;
    bool isHideOther = false;
    float mask = 0;
    float maskAniTime = 0;
    float scaleAniTime = 0.8f;
    engine::Ease scaleEaseType = engine::Ease::OutElastic;
    float scaleScope = 2;
    engine::Vector3 startVec{0.98f, 0.98f, 1};
    TouchMode touchMode = TouchMode::Screen;
    WindowAnimation windowAnimation = WindowAnimation::Scale;
    WindowType windowType = WindowType::Normal;
    int zorder = 0;

    bool isShown = false;
    bool IsShow() const { return isShown; }
    bool IsInit() const { return _isInit; }
    bool canCloseBySys() const { return _canCloseBySys; }

    void Init(const Payload::Array& objects) override;
    void Show(const Payload::Array& param);
    virtual void Close();
    void ChangeTouchMode(TouchMode mode);
    void ChangeMask(float value);

    virtual void PlayShowAnimation();
    virtual void PlayHideAnimation();
    virtual void OnShow(const Payload::Array& /*param*/) {}
    virtual void OnClose() {}
    virtual void OnShowFinish() {}
    virtual void MoveFromLeft();
    virtual void OnHideFinish() {}
    virtual void OnClickReturnBtn() {}

    // The registry key of this window's class.
    std::string WindowKey() const { return TypeName(); }

    engine::GameObject* touchMaskObject() const { return _touchMask.get(); }
    engine::Image* windowMask() const { return _windowMask.get(); }

  protected:
    engine::TweenerPtr tweener;

    // The dimming mask and a screen-wide touch blocker follow a resize of the window.
    void LateUpdate() override;
    // True while the window reads keys itself (waiting for one to bind): the focus keys stay still.
    virtual bool KeysAreMine() const { return false; }

  private:
    void FadeIn();
    void FitToScreen();
    uint64_t fittedFor_ = 0;  // Screen::epoch the mask and blocker were sized for
    engine::Ref<engine::GameObject> _touchMask;
    engine::Ref<engine::Image> _windowMask;
    bool _isInit = false;
};

namespace engine {
BP_ENUM_NAMES(BaseWindow::TouchMode, {"None", BaseWindow::TouchMode::None},
              {"Window", BaseWindow::TouchMode::Window}, {"Screen", BaseWindow::TouchMode::Screen})
BP_ENUM_NAMES(BaseWindow::WindowAnimation, {"None", BaseWindow::WindowAnimation::None},
              {"Scale", BaseWindow::WindowAnimation::Scale}, {"Fade", BaseWindow::WindowAnimation::Fade},
              {"MoveFromLeft", BaseWindow::WindowAnimation::MoveFromLeft},
              {"MoveToRight", BaseWindow::WindowAnimation::MoveToRight})
BP_ENUM_NAMES(BaseWindow::WindowType, {"Normal", BaseWindow::WindowType::Normal},
              {"Modal", BaseWindow::WindowType::Modal}, {"Float", BaseWindow::WindowType::Float})
}  // namespace engine
