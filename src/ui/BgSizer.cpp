/*
 * Start records the template size and finds the camera, and Fit sets the rectangle from that
 * record whenever LateUpdate sees a new Screen::epoch. Without a camera the template size stays.
 * The classification state is static, so all instances share one run per aspect.
 */
#include "ui/BgSizer.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"
#include "ui/CameraHelper.h"

BP_REGISTER_COMPONENT(BgSizer, engine::Component) {}

void BgSizer::Start() {
    _mainCamera = engine::Camera::main();
    if (!_mainCamera)
        if (engine::GameObject* g = engine::Engine::Get().scenes().Find("Main Camera"))
            _mainCamera = g->GetComponent<engine::Camera>();
    _rectTransform = transform();
    size_ = _rectTransform->size();
    if (!_mainCamera) return;
    Fit();
}

void BgSizer::LateUpdate() {
    if (_mainCamera && fittedFor_ != engine::Screen::epoch()) Fit();
}

void BgSizer::Fit() {
    fittedFor_ = engine::Screen::epoch();
    const double aspect = engine::Screen::aspect();
    if (!_isPrepare || preparedAspect_ != aspect) {
        CameraHelper::ClassifyScreen();
        _isPrepare = true;
        preparedAspect_ = aspect;
    }
    // The screen in canvas units: what a canvas of one unit per pixel would measure.
    const engine::Rect screen = engine::Screen::view();
    // One factor serves both axes. A 720 x 1600 view is taller than 9:16, so 1600 / 1280 = 1.25
    // turns a 720 x 1280 background into 900 x 1600.
    const float f = CameraHelper::IsLongerThan16x9 ? screen.height / CameraHelper::BaseHeight
                                                   : screen.width / CameraHelper::BaseWidth;
    // Scaling the recorded size, not the current one, keeps repeated fits from compounding.
    _rectTransform->SetSize({size_.x * f, size_.y * f});
}
