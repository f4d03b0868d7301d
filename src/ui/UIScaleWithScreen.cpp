/*
 * Fits a rectangle to a canvas's width by setting one uniform local scale. Start runs the fit
 * once, and LateUpdate repeats it whenever the screen epoch differs from the one the last fit
 * stored.
 */
#include "ui/UIScaleWithScreen.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"

BP_REGISTER_COMPONENT(UIScaleWithScreen, engine::Component) {
    t.Field("mainCanvas", &UIScaleWithScreen::mainCanvas);
}

void UIScaleWithScreen::Start() {
    Fit();
}

void UIScaleWithScreen::LateUpdate() {
    if (fittedFor_ != engine::Screen::epoch()) Fit();
}

void UIScaleWithScreen::Fit() {
    // Stored before anything can return early, so a rectangle without width waits for the next
    // epoch instead of retrying each frame.
    fittedFor_ = engine::Screen::epoch();
    const engine::RectTransform* canvas = nullptr;
    if (!mainCanvas.empty()) {
        engine::GameObject* g = engine::Engine::Get().scenes().Find(mainCanvas);
        if (!g) throw engine::BindError(gameObject()->name + ": no canvas at \"" + mainCanvas + "\"");
        canvas = g->transform();
    } else {
        engine::GameObject* root = gameObject();
        while (root->parent())
            root = root->parent();
        canvas = root->transform();
    }
    const float own = transform()->size().x;
    if (own <= 0) return;
    // A canvas 1200 wide over an own width of 800 gives 1.5 on all three axes.
    const float k = canvas->size().x / own;
    transform()->SetLocalScale({k, k, k});
}
